// Helpers of the platform task tests: the shared log capture, fresh HOME
// for the log file and hand-set global clock (kest/testing), and a recorder
// of what reaches the event bridge.
#ifndef KEST_BACKENDS_SDL_TESTS_TESTSUPPORT_H
#define KEST_BACKENDS_SDL_TESTS_TESTSUPPORT_H

#include "kest/testing/fakeclock.h"
#include "kest/testing/logcapture.h"
#include "kest/testing/temphome.h"
#include "kest/utils/eventbridge/eventbridge.h"

#include <string>
#include <vector>

namespace kest_test {

// Everything the bridge hands on, as text lines.
class CBridgeRecorder : public kest::IKeyboardListener,
                        public kest::IMouseListener,
                        public kest::IWindowListener
{
public:
    CBridgeRecorder()
    {
        kest::CEventBridge* bridge = kest::CEventBridge::GetSingletonPtr();
        bridge->AddKeyboardListener(this);
        bridge->AddMouseListener(this);
        bridge->AddWindowListener(this);
    }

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
