// How the level world tells its owner that the level changed: after every
// change it can be undone from (a stroke, a pin, an erase, an object added
// or removed), the world hands the level, as a document tree, to the
// listener it was given (CPhysicsTask::myUndoHistory; the level editor's undo
// history). The world owns no listener and knows nothing of what one does.
// Main thread only, never during a world step.
#ifndef QUILLO_WORLD_CORE_LEVELCHANGES_H
#define QUILLO_WORLD_CORE_LEVELCHANGES_H

namespace kest {
class CXmlNode;
}

namespace quillo {

class ILevelChangeListener
{
public:
    // False while it takes no snapshots (the editor's test play): the world
    // then builds none.
    virtual bool WantsLevelChanges() const = 0;
    // The level after a change (root "Level"); the listener owns the tree.
    virtual void OnLevelChanged(kest::CXmlNode* level) = 0;

protected:
    ~ILevelChangeListener() {}
};

} // namespace quillo

#endif
