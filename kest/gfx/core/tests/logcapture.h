// Collects log lines for the gfx tests.
#ifndef KEST_GFX_TESTS_LOGCAPTURE_H
#define KEST_GFX_TESTS_LOGCAPTURE_H

#include "kest/utils/log/log.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>
#include <unistd.h>

namespace kest {
namespace test {

class CLogCapture : public ILogListener
{
public:
    CLogCapture() { CLog::GetSingletonPtr()->AddListener(this); }
    ~CLogCapture() override { CLog::GetSingletonPtr()->RemoveListener(this); }

    void Write(const std::string& text, int kind) override { lines.emplace_back(text, kind); }

    // Lines that contain the text.
    int Count(const std::string& text) const
    {
        int n = 0;
        for (const auto& line : lines)
            if (line.first.find(text) != std::string::npos) ++n;
        return n;
    }
    void Clear() { lines.clear(); }

    std::vector<std::pair<std::string, int> > lines;
};

// Points HOME and XDG_DATA_HOME at a fresh folder for the whole test program,
// so the log file lands there; removed at the end.
class CTempHomeEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        char pattern[] = "/tmp/kest_gfx_test_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        myRoot = pattern;
        setenv("HOME", myRoot.c_str(), 1);
        setenv("XDG_DATA_HOME", myRoot.c_str(), 1);
    }
    void TearDown() override
    {
        std::error_code ignored;
        std::filesystem::remove_all(myRoot, ignored);
    }
    const std::string& GetRoot() const { return myRoot; }

private:
    std::string myRoot;
};

inline CTempHomeEnvironment* GetTempHome()
{
    static CTempHomeEnvironment* environment = static_cast<CTempHomeEnvironment*>(
        ::testing::AddGlobalTestEnvironment(new CTempHomeEnvironment));
    return environment;
}

} // namespace test
} // namespace kest

#endif
