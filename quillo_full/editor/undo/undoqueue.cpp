/*
 * Keeps the current state between two lists. A push moves the old current state to the undo list
 * and clears the redo list; undo and redo shift the current state to the opposite list and take
 * their neighbour in its place.
 */
#include "quillo_full/editor/undo/undoqueue.h"

#include "kest/utils/log/log.h"
#include "quillo_full/base/options/globaloptions.h"

namespace quillo {

void UndoQueue::Push(const Snapshot& snapshot)
{
    if (!myEnabled || snapshot.IsNull()) return;
    if (!myCurrent.IsNull()) myUndo.push_back(myCurrent);
    myCurrent = snapshot;
    kest::CLog::GetSingletonPtr()->Debug() << "UndoQueue size: " << myUndo.size() << std::endl;
    const int limit = CGlobalOptions::GetSingletonPtr()->myGameplay->editorUndoHistorySize;
    // Drops the oldest entry, one a push at most; the empty check matters when the limit is
    // negative.
    if (static_cast<long long>(myUndo.size()) > limit && !myUndo.empty()) myUndo.pop_front();
    ClearRedo();
}

UndoQueue::Snapshot UndoQueue::Undo()
{
    if (!myEnabled || myUndo.empty()) return Snapshot();
    Snapshot back = myUndo.back();
    myUndo.pop_back();
    if (!myCurrent.IsNull()) {
        myRedo.push_back(myCurrent);
        myCurrent = back;
        return myCurrent;
    }
    myRedo.push_back(back);
    return back;
}

UndoQueue::Snapshot UndoQueue::Redo()
{
    if (!myEnabled || myRedo.empty()) return Snapshot();
    // After an undo that had no current state there is nothing to put back.
    if (!myCurrent.IsNull()) myUndo.push_back(myCurrent);
    myCurrent = myRedo.back();
    myRedo.pop_back();
    return myCurrent;
}

void UndoQueue::ClearRedo()
{
    if (myEnabled) myRedo.clear();
}

} // namespace quillo
