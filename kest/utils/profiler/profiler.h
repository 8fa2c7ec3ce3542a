// Profiler: measures how long named blocks of code take. A CProfileScope lives
// while its block runs; it reports the block's start and, at its end, the
// elapsed milliseconds to the current IProfileHandler. CProfileHandler is the
// collecting handler: per-block statistics along the nesting of blocks (a
// call tree) and flat by block. No handler is installed in normal running, and
// then the scopes only run their timers.
//
// Ownership: the current handler is not owned by anyone here; a handler's
// records belong to it and live as long as it does.
// Time: every reading comes from kest::CTimer, so the global time source
// decides (a test installs a fake one).
// Main thread only: the current handler and block name are plain globals.
#ifndef KEST_UTILS_PROFILER_PROFILER_H
#define KEST_UTILS_PROFILER_PROFILER_H

#include "kest/utils/timer/timer.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace kest {

class IProfileHandler
{
public:
    virtual ~IProfileHandler() {}
    // Returns an identifier of the block, handed back to End.
    virtual int Begin(const std::string& text, int number, const std::string& name,
                      const std::string& extra) = 0;
    virtual void End(int block, int number, unsigned elapsedMs) = 0;
};

// handler is not owned; null switches profiling off. A handler that installs
// itself keeps the previous one and puts it back when it goes.
void SetProfileHandler(IProfileHandler* handler);
IProfileHandler* GetProfileHandler();

class CProfileScope
{
public:
    // Keeps the current block name.
    CProfileScope();
    // Sets the current block name first.
    explicit CProfileScope(const std::string& name);
    CProfileScope(const std::string& name, const std::string& extra);
    ~CProfileScope();

    CProfileScope(const CProfileScope&) = delete;
    CProfileScope& operator=(const CProfileScope&) = delete;

private:
    void Start(const std::string& extra);

    int myBlock;
    // The handler that got Begin; End goes to it only while it is installed.
    IProfileHandler* myHandler;
    CTimer myTimer;
};

// Count, time and child time (time spent in nested blocks), in milliseconds.
class CProfileValues
{
public:
    unsigned myCount = 0;
    unsigned myTime = 0;
    unsigned myChildTime = 0;
};

// Statistics of one block key (name, text, number): at one place of the call
// tree, or in the flat view.
class CProfileRecord
{
public:
    const std::string& GetName() const { return myName; }
    const std::string& GetText() const { return myText; }
    int GetNumber() const { return myNumber; }

    // Totals, minimums and maximums cover finished frames; the current frame
    // is folded in when a sample of a later frame starts.
    const CProfileValues& GetTotal() const { return myTotal; }
    const CProfileValues& GetThisFrame() const { return myThisFrame; }
    const CProfileValues& GetMinimum() const { return myMinimum; }
    const CProfileValues& GetMaximum() const { return myMaximum; }
    int GetLastFrame() const { return myLastFrame; }

    // The enclosing record in the tree (null for a root).
    const CProfileRecord* GetPrevious() const { return myPrevious; }
    const std::vector<CProfileRecord*>& GetChildren() const { return myChildren; }

    int GetIndex() const { return myIndex; }

private:
    friend class CProfileHandler;
    explicit CProfileRecord(int index);

    bool HasKey(const std::string& name, const std::string& text, int number) const;
    void StartSample(int frame);
    void EndSample(unsigned elapsedMs);

    int myIndex;
    std::string myName;
    std::string myText;
    int myNumber = 0;
    CProfileValues myTotal;
    CProfileValues myThisFrame;
    CProfileValues myMinimum;
    CProfileValues myMaximum;
    int myLastFrame = 0;
    // Runs while this block runs and none of its children does.
    CTimer myOwnTimer;
    CProfileRecord* myPrevious = nullptr;
    std::vector<CProfileRecord*> myChildren;
};

class CProfileHandler : public IProfileHandler
{
public:
    CProfileHandler();
    // Uninstalls itself when it is still the current handler.
    ~CProfileHandler() override;

    CProfileHandler(const CProfileHandler&) = delete;
    CProfileHandler& operator=(const CProfileHandler&) = delete;

    // The identifier is the index of the block's tree record.
    int Begin(const std::string& text, int number, const std::string& name,
              const std::string& extra) override;
    // Follows the handler's own nesting; block and number are not used.
    void End(int block, int number, unsigned elapsedMs) override;

    // Nothing in the engine advances the frame; a main loop that wants
    // per-frame minimums and maximums calls NextFrame once per pass.
    void NextFrame() { ++myFrame; }
    int GetFrame() const { return myFrame; }

    const std::vector<CProfileRecord*>& GetTreeRoots() const { return myTreeRoots; }
    const std::vector<CProfileRecord*>& GetFlatRecords() const { return myFlatRecords; }
    // Null for an identifier that was never handed out.
    const CProfileRecord* GetRecord(int block) const;
    const CProfileRecord* GetCurrentTreeRecord() const { return myCurrentTree; }
    const CProfileRecord* GetCurrentFlatRecord() const;

    std::size_t GetPoolSize() const { return myPool.size(); }

    enum { POOL_STEP = 200 };

private:
    CProfileRecord* NewRecord(const std::string& name, const std::string& text, int number);
    CProfileRecord* Find(std::vector<CProfileRecord*>& list, const std::string& name,
                         const std::string& text, int number);

    int myRecordCounter;
    int myFrame;
    std::vector<CProfileRecord*> myFlatRecords;
    // The open flat records, innermost last: a block may be open twice in the
    // flat view (recursion), which one previous pointer cannot unwind.
    std::vector<CProfileRecord*> myFlatStack;
    std::vector<CProfileRecord*> myTreeRoots;
    CProfileRecord* myCurrentTree;
    // Index 0 is never handed out; records never move once made.
    std::vector<std::unique_ptr<CProfileRecord>> myPool;
};

} // namespace kest

#endif
