// The event bridge: the one hub through which window, keyboard and mouse
// events reach the program. The event task pumps the platform's events into
// the dispatch operations; listeners registered here are called at once, on
// the caller's thread, each listener set in address order, the resize records
// in order of registration. Cursor requests go to the mouse hardware that the
// running event task hands in.
//
// Ownership: the bridge owns its resize notifiers, nothing else. Listeners
// register explicitly and leave the bridge in their destructors. A dispatch
// works on the listeners registered when it began: a listener removed (or
// destroyed) by a handler is not called afterwards, one added is called from
// the next event on.
//
// Main thread only.
#ifndef KEST_UTILS_EVENTBRIDGE_EVENTBRIDGE_H
#define KEST_UTILS_EVENTBRIDGE_EVENTBRIDGE_H

#include "kest/designpatterns/singleton.h"
#include "kest/utils/math/rect.h"

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <string>

namespace kest {

// Mouse buttons as the event task delivers them, one bit each, so a listener
// can keep the held buttons as a mask. Other platform buttons arrive as 0.
enum EMouseButton : int
{
    MOUSE_BUTTON_LEFT = 1,
    MOUSE_BUTTON_MIDDLE = 2,
    MOUSE_BUTTON_RIGHT = 4,
    MOUSE_BUTTON_WHEEL_UP = 8,
    MOUSE_BUTTON_WHEEL_DOWN = 16
};

class IWindowListener
{
public:
    virtual ~IWindowListener();  // leaves the bridge
    virtual void OnResize(int width, int height) = 0;
    virtual void OnFocusChange(bool gained) = 0;
    virtual void OnDropFile(const std::string& path);
};

class IKeyboardListener
{
public:
    virtual ~IKeyboardListener();  // leaves the bridge
    virtual void OnKeyDown(int key) = 0;  // SDL 1.2 key symbol
    virtual void OnKeyUp(int key) = 0;
    // Set by the bridge before every key notification: the key's text value
    // (1..127), else 0.
    virtual void SetKeyChar(char c);
    virtual char GetKeyChar() const;

private:
    char myKeyChar = 0;
};

class IMouseListener
{
public:
    virtual ~IMouseListener();  // leaves the bridge
    virtual void OnMouseMove(int x, int y) = 0;  // internal screen coordinates
    virtual void OnMouseMoveRelative(int dx, int dy);
    virtual void OnMouseButtonDown(int button) = 0;  // an EMouseButton bit or 0
    virtual void OnMouseButtonUp(int button) = 0;
};

// The cursor and input grab, provided by the running event task.
class IMouseHardware
{
public:
    virtual ~IMouseHardware();  // withdraws itself from the bridge if still set
    virtual void ShowCursor() = 0;
    virtual void HideCursor() = 0;
    virtual void SetCursor(int cursor) = 0;
    virtual void SetInputGrab(bool grab) = 0;
};

class CEventBridge : public CStaticSingleton<CEventBridge>
{
public:
    class CEventResizeBase
    {
    public:
        virtual ~CEventResizeBase() {}
        virtual void OnResize(int width, int height) = 0;
    };

    // Notifies one object (not owned) of window resizes. The general form
    // calls the object's OnResize(width, height); CRect<int> takes w and h.
    template <typename T>
    class CEventResize : public CEventResizeBase
    {
    public:
        explicit CEventResize(T* object) : myObject(object) {}
        void OnResize(int width, int height) override { myObject->OnResize(width, height); }

    private:
        T* myObject;
    };

    ~CEventBridge() override;

    // A window listener also gets a resize record; adding it twice keeps it
    // once in the set but makes two records. Removing drops all its records.
    void AddWindowListener(IWindowListener* listener);
    void RemoveWindowListener(IWindowListener* listener);
    void AddKeyboardListener(IKeyboardListener* listener);
    void RemoveKeyboardListener(IKeyboardListener* listener);
    void AddMouseListener(IMouseListener* listener);
    void RemoveMouseListener(IMouseListener* listener);

    // Appends a record notifying object (not owned) on every Resize().
    template <typename T>
    void AddResizeListener(T* object)
    {
        AddResizeRecord(object, std::unique_ptr<CEventResizeBase>(new CEventResize<T>(object)));
    }

    // Drops every record keyed by object's address, whatever its kind.
    template <typename T>
    void RemoveResizeListener(T* object)
    {
        RemoveResizeRecords(object);
    }

    // Not owned; the event task sets itself when it starts and clears it when it stops.
    void SetMouseHardware(IMouseHardware* hardware);
    void ClearMouseHardware();
    IMouseHardware* GetMouseHardware() const { return myMouseHardware; }

    // Dispatch.
    void KeyDown(int key, char c);
    void KeyUp(int key, char c);
    void MouseMove(int x, int y, int dx, int dy);
    void MouseButtonDown(int button);
    void MouseButtonUp(int button);
    void FocusChange(bool gained);
    // While held, the window counts as focused whatever the window system
    // says: a loss already passed on is taken back (listeners hear a gain)
    // and later changes are kept back. Released, the window's last reported
    // state is passed on when it differs.
    void HoldFocus(bool hold);
    bool IsFocusHeld() const { return myFocusHeld; }
    void DropFile(const std::string& path);
    void Resize(int width, int height);  // window pixels

    // Cursor requests; nothing happens while no mouse hardware is set.
    void ShowCursor();
    void HideCursor();
    void SetCursor(int cursor);
    void SetInputGrab(bool grab);

private:
    friend class CStaticSingleton<CEventBridge>;
    CEventBridge();

    // Each registration gets a fresh serial, so a dispatch can tell a
    // listener that is still registered from one removed (and perhaps
    // replaced at the same address) during the dispatch.
    template <typename L>
    using TListenerMap = std::map<L*, std::uint64_t>;

    struct SResizeRecord
    {
        const void* key;
        std::unique_ptr<CEventResizeBase> notifier;
        bool removed;
    };

    template <typename L>
    void AddListener(TListenerMap<L>& listeners, L* listener);
    template <typename L, typename F>
    void Dispatch(TListenerMap<L>& listeners, F call);

    void AddResizeRecord(const void* key, std::unique_ptr<CEventResizeBase> notifier);
    void RemoveResizeRecords(const void* key);
    void PurgeResizeRecords();

    std::list<SResizeRecord> myResizeRecords;
    TListenerMap<IWindowListener> myWindowListeners;
    TListenerMap<IKeyboardListener> myKeyboardListeners;
    TListenerMap<IMouseListener> myMouseListeners;
    IMouseHardware* myMouseHardware = nullptr;

    std::uint64_t myNextSerial = 1;
    int myResizeDepth = 0;  // Resize() calls under way; records are then only marked
    bool myFocusHeld = false;
    bool myWindowFocus = true;     // as the window system last reported it
    bool myListenersFocus = true;  // as the listeners last heard it
};

template <>
inline void CEventBridge::CEventResize<CRect<int>>::OnResize(int width, int height)
{
    myObject->w = width;
    myObject->h = height;
}

} // namespace kest

#endif
