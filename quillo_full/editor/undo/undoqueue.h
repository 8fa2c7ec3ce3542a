// Undo and redo history of whole-level snapshots. The editor owns the queue
// and gives it to the level world as its change listener: the world hands it
// a snapshot after every change.
// The depth is the gameplay option editorUndoHistorySize, read at each push.
// While disabled (test play) every operation does nothing. Main thread only.
#ifndef QUILLO_EDITOR_UNDO_UNDOQUEUE_H
#define QUILLO_EDITOR_UNDO_UNDOQUEUE_H

#include "quillo_full/base/utils/xmlnodeptr.h"
#include "quillo_full/world/core/levelchanges.h"

#include <deque>

namespace quillo {

class UndoQueue : public ILevelChangeListener
{
public:
    typedef types::CXmlNodePtr Snapshot;

    UndoQueue() : myEnabled(true) {}

    // A null snapshot is ignored.
    void Push(const Snapshot& snapshot);
    // The state to go back to, or a null handle.
    Snapshot Undo();
    // The state to go forward to, or a null handle.
    Snapshot Redo();
    void ClearRedo();

    size_t GetUndoCount() const { return myUndo.size(); }
    size_t GetRedoCount() const { return myRedo.size(); }
    const Snapshot& GetCurrent() const { return myCurrent; }

    // The world's changes become snapshots while the queue is enabled.
    bool WantsLevelChanges() const override { return myEnabled; }
    void OnLevelChanged(kest::CXmlNode* level) override { Push(Snapshot(level)); }

    bool myEnabled;

private:
    std::deque<Snapshot> myUndo;   // oldest first
    std::deque<Snapshot> myRedo;   // the most recently undone last
    Snapshot myCurrent;
};

} // namespace quillo

#endif
