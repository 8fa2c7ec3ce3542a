// A user who answers a real zenity dialog through the X server, on a thread
// of its own while the test waits on whatever shows the dialog: it waits for
// the dialog's window, presses the keys and types the text into it, then
// presses Return until the window has gone. A Return that arrives while the
// dialog still completes the typed name is taken by the completion, so
// pressing again is harmless; once the window is gone nothing more is sent.
//
// Needs xdotool on the display of the test.
#ifndef KEST_TESTING_ZENITYUSER_H
#define KEST_TESTING_ZENITYUSER_H

#include "kest/testing/program.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include <sys/types.h>

namespace kest_test {

// The window of that whole title that a child named zenity of the process
// shows (empty when none shows within the time): a dialog of another test on
// the same display is never taken for this one's.
inline std::string FindZenityWindowOf(pid_t parent, const std::string& title, int seconds)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    do
    {
        const std::string zenity = Output("pgrep -P " + std::to_string(parent) + " -x zenity | head -n 1");
        if (!zenity.empty())
        {
            const std::string window = Output("timeout 10 xdotool search --sync --all --onlyvisible --pid " + zenity +
                                              " --name '^" + title + "$' 2>/dev/null | head -n 1");
            if (!window.empty()) return window;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    } while (std::chrono::steady_clock::now() < deadline);
    return std::string();
}

class CZenityUser
{
public:
    // find gives the dialog's window id, or the empty text when it never
    // showed. Neither keys nor text may hold a single quote.
    CZenityUser(std::function<std::string()> find, const std::string& keys, const std::string& text)
        : myThread([this, find, keys, text] { Answer(find, keys, text); })
    {
    }
    // The first window of that whole title on the display.
    CZenityUser(const std::string& title, const std::string& keys, const std::string& text)
        : CZenityUser([title] { return FindWindow(title, 120); }, keys, text)
    {
    }
    ~CZenityUser()
    {
        myDone = true;
        myThread.join();
    }
    CZenityUser(const CZenityUser&) = delete;
    CZenityUser& operator=(const CZenityUser&) = delete;

    bool FoundWindow() const { return myFound; }
    // Waits until the dialog has been answered and its window has gone;
    // false when it never showed or was still there after the time.
    bool WaitUntilAnswered(int seconds)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (!myAnswered && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return myAnswered;
    }

private:
    void Answer(const std::function<std::string()>& find, const std::string& keys, const std::string& text)
    {
        const std::string window = find();
        if (window.empty()) return;
        myFound = true;
        const std::string focus = "xdotool windowfocus --sync " + window;
        if (!keys.empty()) Output(focus + " key --delay 60 " + keys + " 2>/dev/null");
        if (!text.empty()) Output(focus + " type --delay 40 '" + text + "' 2>/dev/null");
        for (int i = 0; i < 240 && !myDone; ++i)
        {
            if (Output("xdotool getwindowname " + window + " >/dev/null 2>&1 && echo shown").empty()) break;
            Output("xdotool key --window " + window + " Return 2>/dev/null");
            for (int wait = 0; wait < 10 && !myDone; ++wait)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        myAnswered = Output("xdotool getwindowname " + window + " >/dev/null 2>&1 && echo shown").empty();
    }

    std::atomic<bool> myDone{false};
    std::atomic<bool> myFound{false};
    std::atomic<bool> myAnswered{false};
    std::thread myThread;
};

} // namespace kest_test

#endif
