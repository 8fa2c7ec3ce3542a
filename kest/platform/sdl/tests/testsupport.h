// Helpers of the platform task tests: a log capture, a fresh HOME for the
// log file, a hand-set global clock and a recorder of what reaches the event
// bridge.
#ifndef KEST_PLATFORM_SDL_TESTS_TESTSUPPORT_H
#define KEST_PLATFORM_SDL_TESTS_TESTSUPPORT_H

#include "kest/utils/eventbridge/eventbridge.h"
#include "kest/utils/log/log.h"
#include "kest/utils/timer/timer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace kest_test {

// Listens from construction to destruction, so a test has to create it before the code whose lines
// it wants to see.
class CLogCapture : public kest::ILogListener
{
public:
    CLogCapture() { kest::CLog::GetSingletonPtr()->AddListener(this); }
    ~CLogCapture() override { kest::CLog::GetSingletonPtr()->RemoveListener(this); }

    void Write(const std::string& text, int kind) override
    {
        // Kinds below LOG_DEBUG are dropped here and can never be counted.
        if (kind >= kest::LOG_DEBUG) lines.push_back({text, kind});
    }
    // Lines of the kind (any kind: -10) that contain the text.
    int Count(const std::string& text, int kind = -10) const
    {
        // Counts matching lines, not occurrences. The default -10 switches the kind test off.
        int n = 0;
        for (const SLine& line : lines)
            if (line.text.find(text) != std::string::npos && (kind == -10 || kind == line.kind)) ++n;
        return n;
    }
    void Clear() { lines.clear(); }

    struct SLine
    {
        std::string text;
        int kind;
    };
    std::vector<SLine> lines;
};

// HOME and XDG_DATA_HOME point at a fresh folder for the whole program.
class CTempHome : public ::testing::Environment
{
public:
    void SetUp() override
    {
        char pattern[] = "/tmp/kest_platform_test_XXXXXX";
        // mkdtemp writes the final name into pattern, which is then copied to root.
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        // Googletest sets up a registered environment before the first test, so the variables are
        // in place when the tests run.
        setenv("HOME", root.c_str(), 1);
        setenv("XDG_DATA_HOME", root.c_str(), 1);
    }
    void TearDown() override
    {
        if (std::system(("rm -rf '" + root + "'").c_str()) != 0) {}
    }
    std::string root;
};

// Time stands still until a test assigns a new value through Now().
class CFakeClock : public kest::IGlobalTimerImpl
{
public:
    unsigned GetTime() override { return Now(); }
    static unsigned& Now()
    {
        // A static inside the function needs no definition in a source file, and all clocks share
        // the one value.
        static unsigned now = 0;
        return now;
    }
    static void Install(unsigned now)
    {
        // Set before the clock is installed, so its first reading is already the wanted time.
        Now() = now;
        kest::SetGlobalTimerImpl(new CFakeClock);
    }
};

// Everything the bridge hands on, as text lines.
class CBridgeRecorder : public kest::IKeyboardListener,
                        public kest::IMouseListener,
                        public kest::IWindowListener
{
public:
    // One recorder listens to all three sources, so the order between key, mouse and window events
    // is kept in a single list.
    CBridgeRecorder()
    {
        kest::CEventBridge* bridge = kest::CEventBridge::GetSingletonPtr();
        bridge->AddKeyboardListener(this);
        bridge->AddMouseListener(this);
        bridge->AddWindowListener(this);
    }

    // The character follows the key number: key 97 with the character 'a' is recorded as "down 97
    // a", and a key without one as "down 97 0".
    void OnKeyDown(int key) override { Add("down " + std::to_string(key) + " " + Char()); }
    void OnKeyUp(int key) override { Add("up " + std::to_string(key) + " " + Char()); }
    void OnMouseMove(int x, int y) override
    {
        Add("move " + std::to_string(x) + "," + std::to_string(y));
    }
    void OnMouseMoveRelative(int dx, int dy) override
    {
        Add("rel " + std::to_string(dx) + "," + std::to_string(dy));
    }
    void OnMouseButtonDown(int button) override { Add("press " + std::to_string(button)); }
    void OnMouseButtonUp(int button) override { Add("release " + std::to_string(button)); }
    void OnResize(int w, int h) override
    {
        Add("resize " + std::to_string(w) + "x" + std::to_string(h));
    }
    void OnFocusChange(bool gained) override { Add(gained ? "focus on" : "focus off"); }

    std::vector<std::string> Take()
    {
        // The swap leaves the list empty, so each call returns only what arrived since the
        // previous one.
        std::vector<std::string> taken;
        taken.swap(events);
        return taken;
    }

private:
    std::string Char() const
    {
        const char c = GetKeyChar();
        return c ? std::string(1, c) : std::string("0");
    }
    void Add(const std::string& text) { events.push_back(text); }

    std::vector<std::string> events;
};

} // namespace kest_test

#endif
