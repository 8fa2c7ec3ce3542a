/*
 * Turns the lifetimes of nested scope objects into timing statistics. A scope notes the current
 * handler, announces its block and, on destruction, hands over the elapsed time. The collecting
 * handler books each sample twice: in a record at the block's place in the call tree and in a flat
 * record for its key. Both kinds come from one pool. Begin and End must nest, because End closes
 * whatever block is innermost.
 */
#include "kest/utils/profiler/profiler.h"

#include <limits>

namespace kest {

namespace {

IProfileHandler* gProfileHandler = nullptr;

// Built on first use, so a scope in another unit's static initialiser finds a live string. The
// name is not put back when a scope ends: a nameless scope that follows an inner "B" reports "B"
// too.
std::string& CurrentBlockName()
{
    static std::string name;
    return name;
}

} // namespace

void SetProfileHandler(IProfileHandler* handler)
{
    gProfileHandler = handler;
}

IProfileHandler* GetProfileHandler()
{
    return gProfileHandler;
}

// --- CProfileScope ----------------------------------------------------------

CProfileScope::CProfileScope() : myBlock(0), myHandler(nullptr)
{
    Start(std::string());
}

CProfileScope::CProfileScope(const std::string& name) : myBlock(0), myHandler(nullptr)
{
    // Must come before Start, which passes the stored name to the handler.
    CurrentBlockName() = name;
    Start(std::string());
}

CProfileScope::CProfileScope(const std::string& name, const std::string& extra)
    : myBlock(0), myHandler(nullptr)
{
    CurrentBlockName() = name;
    Start(extra);
}

void CProfileScope::Start(const std::string& extra)
{
    myHandler = GetProfileHandler();
    // Text and number are fixed here, so blocks reported by scopes differ by name alone. Without a
    // handler myBlock stays 0.
    if (myHandler) myBlock = myHandler->Begin(std::string(), 0, CurrentBlockName(), extra);
}

CProfileScope::~CProfileScope()
{
    // A handler installed or swapped while the block ran never saw its Begin.
    if (myHandler && myHandler == GetProfileHandler()) myHandler->End(myBlock, 0, myTimer.GetTime());
}

// --- CProfileRecord -----------------------------------------------------------

CProfileRecord::CProfileRecord(int index) : myIndex(index)
{
    // Starting at the largest value lets the first folded frame set the minimums; the maximums
    // start at 0.
    const unsigned largest = std::numeric_limits<unsigned>::max();
    myMinimum.myCount = largest;
    myMinimum.myTime = largest;
    myMinimum.myChildTime = largest;
}

bool CProfileRecord::HasKey(const std::string& name, const std::string& text, int number) const
{
    return myNumber == number && myName == name && myText == text;
}

// Folding is lazy: a sample in frame 4 after one in frame 2 folds frame 2, and the idle frame 3
// adds no zero to the minimums.
void CProfileRecord::StartSample(int frame)
{
    if (frame != myLastFrame)
    {
        myLastFrame = frame;
        unsigned CProfileValues::*const fields[] = {&CProfileValues::myCount, &CProfileValues::myTime,
                                                    &CProfileValues::myChildTime};
        for (auto field : fields)
        {
            const unsigned value = myThisFrame.*field;
            if (value < myMinimum.*field) myMinimum.*field = value;
            if (value > myMaximum.*field) myMaximum.*field = value;
            myTotal.*field += value;
        }
        myThisFrame = CProfileValues();
    }
    ++myThisFrame.myCount;
    myOwnTimer.Reset();
    myOwnTimer.Resume();
}

void CProfileRecord::EndSample(unsigned elapsedMs)
{
    myThisFrame.myTime += elapsedMs;
    // The scope's timer started a moment before the own timer; a tick between
    // the two readings must not turn into a wrapped, huge child time.
    const unsigned own = myOwnTimer.GetTime();
    // With 20 ms elapsed and 12 ms on the own timer, 8 ms went to nested blocks.
    if (elapsedMs > own) myThisFrame.myChildTime += elapsedMs - own;
}

// --- CProfileHandler ----------------------------------------------------------

CProfileHandler::CProfileHandler() : myRecordCounter(0), myFrame(0), myCurrentTree(nullptr)
{
    for (int i = 0; i < POOL_STEP; ++i) myPool.emplace_back(new CProfileRecord(i));
}

CProfileHandler::~CProfileHandler()
{
    if (GetProfileHandler() == this) SetProfileHandler(nullptr);
}

CProfileRecord* CProfileHandler::NewRecord(const std::string& name, const std::string& text,
                                           int number)
{
    // Counting up first leaves index 0 unused. When index 200 meets a pool of 200, the pool grows
    // to 400; only the unique_ptrs move, so raw record pointers held in the lists stay valid.
    const int index = ++myRecordCounter;
    if (index >= static_cast<int>(myPool.size()))
    {
        const int size = index + POOL_STEP;
        for (int i = static_cast<int>(myPool.size()); i < size; ++i)
            myPool.emplace_back(new CProfileRecord(i));
    }
    CProfileRecord* record = myPool[index].get();
    record->myName = name;
    record->myText = text;
    record->myNumber = number;
    // A record made in a later frame has no earlier frame to fold in.
    record->myLastFrame = myFrame;
    return record;
}

// The list sets where a key must be unique: among siblings in the tree, or among all flat records.
// The search is linear, and new records are appended in order of first use.
CProfileRecord* CProfileHandler::Find(std::vector<CProfileRecord*>& list, const std::string& name,
                                      const std::string& text, int number)
{
    for (CProfileRecord* record : list)
        if (record->HasKey(name, text, number)) return record;
    CProfileRecord* record = NewRecord(name, text, number);
    list.push_back(record);
    return record;
}

int CProfileHandler::Begin(const std::string& text, int number, const std::string& name,
                           const std::string&)
{
    CProfileRecord* tree =
        Find(myCurrentTree ? myCurrentTree->myChildren : myTreeRoots, name, text, number);
    tree->myPrevious = myCurrentTree;
    tree->StartSample(myFrame);
    // The parent's own timer stands still while the child runs and End resumes it; that gap
    // becomes the parent's child time.
    if (myCurrentTree) myCurrentTree->myOwnTimer.Pause();
    myCurrentTree = tree;

    CProfileRecord* flat = Find(myFlatRecords, name, text, number);
    CProfileRecord* enclosing = myFlatStack.empty() ? nullptr : myFlatStack.back();
    flat->StartSample(myFrame);
    if (enclosing) enclosing->myOwnTimer.Pause();
    myFlatStack.push_back(flat);

    return myCurrentTree->myIndex;
}

void CProfileHandler::End(int, int, unsigned elapsedMs)
{
    if (myCurrentTree)
    {
        myCurrentTree->EndSample(elapsedMs);
        myCurrentTree = myCurrentTree->myPrevious;
        if (myCurrentTree) myCurrentTree->myOwnTimer.Resume();
    }
    if (!myFlatStack.empty())
    {
        myFlatStack.back()->EndSample(elapsedMs);
        myFlatStack.pop_back();
        if (!myFlatStack.empty()) myFlatStack.back()->myOwnTimer.Resume();
    }
}

const CProfileRecord* CProfileHandler::GetRecord(int block) const
{
    // The pool is filled ahead of the counter, so its size would be the wrong bound: it would let
    // through records that belong to no block yet.
    if (block <= 0 || block > myRecordCounter) return nullptr;
    return myPool[block].get();
}

const CProfileRecord* CProfileHandler::GetCurrentFlatRecord() const
{
    return myFlatStack.empty() ? nullptr : myFlatStack.back();
}

} // namespace kest
