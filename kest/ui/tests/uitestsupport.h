// Small scenes for the widget tests: a sprite that records what is asked of
// it, a widget that records the events it receives, and event makers.
#ifndef KEST_UI_TESTS_UITESTSUPPORT_H
#define KEST_UI_TESTS_UITESTSUPPORT_H

#include "kest/ui/desktop.h"
#include "kest/ui/widget.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kest_ui_test {

using kest::ui::CMouseEvent;
using kest::ui::Point;
using kest::ui::Rect;

class CRecordingSprite : public kest::CSprite
{
public:
    void PlayAnimation(const std::string& name) override { animations.push_back(name); }
    void SetText(const std::string& text) override { this->text = text; }
    std::string GetText() const override { return text; }

    std::vector<std::string> animations;
    std::string text;
};

// Hands a new recording sprite to the widget and returns it (owned by the
// widget's handle).
inline CRecordingSprite* GiveSprite(kest::ui::CWidget* widget)
{
    CRecordingSprite* sprite = new CRecordingSprite;
    widget->SetSprite(kest::CSpritePtr(sprite));
    return sprite;
}

// Records "<name>:<type>" for every event that reaches OnMouseEvent,
// OnKeyboardEvent or OnFocusEvent.
class CRecorder : public kest::ui::CWidget
{
public:
    CRecorder(kest::ui::CWidget* parent, const Rect& rect, const std::string& name,
              std::vector<std::string>* log)
        : CWidget(parent, rect, false, name, ""), myLog(log)
    {
    }
    void OnMouseEvent(const CMouseEvent& event) override { Note(event.GetType()); }
    void OnKeyboardEvent(const kest::ui::CKeyboardEvent& event) override
    {
        Note(event.GetType());
        lastKey = event.GetKey();
    }
    void OnFocusEvent(kest::ui::CFocusEvent& event) override { Note(event.GetType()); }

    int lastKey = 0;

private:
    void Note(int type) { myLog->push_back(GetName() + ":" + std::to_string(type)); }
    std::vector<std::string>* myLog;
};

inline CMouseEvent Mouse(int type, int x, int y, int buttons = kest::ui::BUTTON_LEFT)
{
    return CMouseEvent(type, x, y, buttons, nullptr);
}

// Leaves no desktop, focus, capture or mouse-over behind.
class CUiTest : public ::testing::Test
{
protected:
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }

    static void Reset()
    {
        kest::CStaticSingleton<kest::ui::CDesktopWidget>::Delete();
        kest::ui::SetFocusWidget(nullptr);
        kest::ui::SetMouseOverWidget(nullptr);
        kest::ui::impl::StoreScreenSpace(true);
    }

    // The desktop, sized as the UI task sizes it.
    static kest::ui::CDesktopWidget* Desktop(int w = 1024, int h = 768)
    {
        kest::ui::CDesktopWidget* desktop =
            kest::CStaticSingleton<kest::ui::CDesktopWidget>::GetSingletonPtr();
        desktop->Resize(w, h);
        return desktop;
    }

    static void Send(kest::ui::CWidget* root, int type, int x, int y,
                     int buttons = kest::ui::BUTTON_LEFT)
    {
        CMouseEvent event = Mouse(type, x, y, buttons);
        root->HandleEvent(event);
    }

    // Press and release at a point.
    static void Click(kest::ui::CWidget* root, int x, int y, int buttons = kest::ui::BUTTON_LEFT)
    {
        Send(root, kest::ui::EVENT_MOUSE_DOWN, x, y, buttons);
        Send(root, kest::ui::EVENT_MOUSE_UP, x, y, buttons);
    }
};

} // namespace kest_ui_test

#endif
