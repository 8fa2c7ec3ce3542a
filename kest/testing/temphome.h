// Temporary folders for tests. CTempFolder is a fresh folder under /tmp made
// with mkdtemp and removed, with everything in it, at the end. CTempHome is
// such a folder that HOME and XDG_DATA_HOME point at, so the log and every
// per-user file of the run land there: register it as a gtest Environment
// (TempHome() keeps one per program; it sets the variables when the tests
// start, not before) or keep one in a fixture and Make() it in SetUp.
//
// The variables are not put back when a home is removed: the next test sets
// its own. Each object owns its folder; main thread only.
#ifndef KEST_TESTING_TEMPHOME_H
#define KEST_TESTING_TEMPHOME_H

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace kest_test {

class CTempFolder
{
public:
    explicit CTempFolder(const std::string& prefix = "kest_test") : myPrefix(prefix) {}
    ~CTempFolder() { Remove(); }
    CTempFolder(const CTempFolder&) = delete;
    CTempFolder& operator=(const CTempFolder&) = delete;

    // A new folder "/tmp/<prefix>_XXXXXX" in place of the old one; false when
    // none could be made.
    bool Make()
    {
        Remove();
        std::string pattern = "/tmp/" + myPrefix + "_XXXXXX";
        if (!mkdtemp(&pattern[0])) return false;
        myPath = pattern;
        return true;
    }

    void Remove()
    {
        if (myPath.empty()) return;
        std::error_code ignored;
        std::filesystem::remove_all(myPath, ignored);
        myPath.clear();
    }

    // Empty until made.
    const std::string& GetPath() const { return myPath; }
    std::string Path(const std::string& name) const { return myPath + "/" + name; }

private:
    std::string myPrefix;
    std::string myPath;
};

class CTempHome : public ::testing::Environment
{
public:
    explicit CTempHome(const std::string& prefix = "kest_test") : myFolder(prefix) {}

    void SetUp() override
    {
        // A death test's child (the "threadsafe" style runs the program again)
        // inherits the parent's HOME and dies without tearing down: it makes
        // no folder of its own, and GetPath() stays empty there.
        if (!GTEST_FLAG_GET(internal_run_death_test).empty()) return;
        ASSERT_TRUE(Make()) << "CTempHome::SetUp() - no temporary folder";
    }
    void TearDown() override { Remove(); }

    // A fresh folder that HOME and XDG_DATA_HOME point at.
    bool Make()
    {
        if (!myFolder.Make()) return false;
        setenv("HOME", myFolder.GetPath().c_str(), 1);
        setenv("XDG_DATA_HOME", myFolder.GetPath().c_str(), 1);
        return true;
    }

    // Runs the tear-down actions, last added first, then removes the folder.
    void Remove()
    {
        while (!myActions.empty())
        {
            const std::function<void()> action = myActions.back();
            myActions.pop_back();
            action();
        }
        myFolder.Remove();
    }

    // An action for the end, while the folder still stands, e.g. closing the
    // log whose file lies in it.
    CTempHome* AtTearDown(const std::function<void()>& action)
    {
        myActions.push_back(action);
        return this;
    }

    const std::string& GetPath() const { return myFolder.GetPath(); }
    std::string Path(const std::string& name) const { return myFolder.Path(name); }

private:
    CTempFolder myFolder;
    std::vector<std::function<void()> > myActions;
};

// The one home of the test program, registered on the first call (gtest owns
// it). Every source of a program may call it; they share the folder.
inline CTempHome* TempHome()
{
    static CTempHome* const home =
        static_cast<CTempHome*>(::testing::AddGlobalTestEnvironment(new CTempHome));
    return home;
}

// Makes a folder the working folder for its lifetime; the one before comes
// back at the end, also when an assertion left the test early.
class CWorkingFolder
{
public:
    explicit CWorkingFolder(const std::string& path)
    {
        char previous[4096];
        if (!getcwd(previous, sizeof(previous))) return;
        if (chdir(path.c_str()) != 0) return;
        myPrevious = previous;
    }
    ~CWorkingFolder()
    {
        if (!myPrevious.empty() && chdir(myPrevious.c_str()) != 0) {}
    }
    CWorkingFolder(const CWorkingFolder&) = delete;
    CWorkingFolder& operator=(const CWorkingFolder&) = delete;

    // False when the folder could not be entered.
    bool IsEntered() const { return !myPrevious.empty(); }

private:
    std::string myPrevious;
};

} // namespace kest_test

#endif
