/*
 * Erases strokes across the whole level at once. BeginEraseAll gathers the sprites and strokes of
 * the background and of every body that has drawings into one temporary group and aims myEraser at
 * it; ApplyAndClear carries out the erasing and lets the group go. The group only borrows its
 * strokes.
 */
#include "quillo_full/editor/mouse/editoreraser.h"

#include "quillo_full/look/background/levelbackground.h"
#include "quillo_full/look/drawing/drawingdata.h"
#include "quillo_full/world/bridge/graphicsbridge.h"
#include "quillo_full/world/core/editfront.h"

namespace quillo {

CEditorEraser::CEditorEraser() {}

CEditorEraser::~CEditorEraser() { DropGroup(); }

void CEditorEraser::DropGroup()
{
    // The members belong to the background and the bodies.
    if (myGroup) myGroup->myDrawings.clear();
    // Comes after the clearing, so the collection has no strokes left when it is destroyed.
    myGroup.reset();
}

void CEditorEraser::BeginEraseAll(IEditFront& world)
{
    DropGroup();
    myGroup.reset(new CQuilloDrawingDataCollection);
    std::vector<kest::CSpritePtr> sprites;
    CLevelBackground& background = world.GetBackground();
    if (background.myDrawing) {
        for (const kest::CSpritePtr& sprite : background.myExtraSprites) sprites.push_back(sprite);
        sprites.push_back(background.myDrawingSprite);
        for (CQuilloDrawingData* drawing : background.myDrawing->myDrawings) myGroup->myDrawings.push_back(drawing);
    }
    for (b2Body* body : world.GetBodies()) {
        CQuilloGraphicsBridge* bridge = GetBridge(body);
        CQuilloDrawingDataCollection* drawings = bridge ? bridge->GetDrawingData() : nullptr;
        // Bodies without a bridge or drawings add nothing.
        if (!drawings) continue;
        for (const kest::CSpritePtr& sprite : bridge->GetSprites()) sprites.push_back(sprite);
        const DrawingTransform* placement = drawings->GetTransform();
        for (CQuilloDrawingData* drawing : drawings->myDrawings) {
            // Each stroke is erased where the body shows it now.
            if (placement) drawing->SetTransform(new DrawingTransform(*placement));
            myGroup->myDrawings.push_back(drawing);
        }
    }
    myEraser.mySprites = sprites;
    // A plain pointer into myGroup, so the group must live until ApplyAndClear has used it.
    myEraser.myTarget = myGroup.get();
}

void CEditorEraser::ApplyAndClear()
{
    myEraser.ApplyToDrawing();
    myEraser.Clear();
    // Last, because the eraser works on this group until then.
    DropGroup();
}

} // namespace quillo
