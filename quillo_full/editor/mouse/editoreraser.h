// The editor's right-button eraser in draw-to-background mode: the drawing
// eraser over every drawing of the level, the background's and those the
// bodies carry. BeginEraseAll gathers them (and the sprites that show them)
// into a group that only points at them; the group goes once the erase has
// been applied. Main thread only.
#ifndef QUILLO_EDITOR_MOUSE_EDITORERASER_H
#define QUILLO_EDITOR_MOUSE_EDITORERASER_H

#include "quillo_full/editor/mouse/editormousecontroller.h"
#include "quillo_full/map/eraser/drawingeraser.h"

#include <memory>

namespace quillo {

class CQuilloDrawingDataCollection;

class CEditorEraser : public IEditorEraser
{
public:
    CEditorEraser();
    ~CEditorEraser() override;

    void BeginEraseAll(IEditFront& world) override;
    void EraseTo(const CVector2<float>& position) override { myEraser.EraseTo(position); }
    void ApplyAndClear() override;

    const CDrawingEraser& GetEraser() const { return myEraser; }

private:
    void DropGroup();

    CDrawingEraser myEraser;
    // Points at drawings it does not own.
    std::unique_ptr<CQuilloDrawingDataCollection> myGroup;
};

} // namespace quillo

#endif
