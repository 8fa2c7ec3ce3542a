// What the editor's toolbars and stop window ask of the editor. The editor's
// command set implements it; tests record the calls.
#ifndef QUILLO_EDITOR_FACADE_TOOLBARCOMMANDS_H
#define QUILLO_EDITOR_FACADE_TOOLBARCOMMANDS_H

#include <string>

namespace quillo {

class IEditorToolbarCommands
{
public:
    virtual ~IEditorToolbarCommands() {}

    // Points are world pixels. The adding operations start a drag of the new
    // object (and put the toolbars' focus on the level).
    virtual void AddBallOnDrag(int x, int y) = 0;
    virtual void AddCollectableOnDrag(int x, int y) = 0;
    virtual void AddWallPinOnDrag(int x, int y, int pin) = 0;
    virtual void AddGamePinOnDrag(int x, int y, int pin) = 0;
    virtual void ImportObjectOnDrag(const std::string& file, int x, int y) = 0;

    virtual void SetDrawingTool(bool on) = 0;
    virtual void SetMovingObjects(bool on) = 0;
    virtual void SetDrawingRope(bool on) = 0;

    virtual void StartSimulation() = 0;
    virtual void StopSimulation() = 0;
};

} // namespace quillo

#endif
