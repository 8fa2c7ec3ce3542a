/*
 * Passes window, keyboard and mouse events on to registered listeners, and cursor requests to the
 * one mouse hardware object currently set. Listeners are kept by address with a serial number, and
 * Dispatch walks a snapshot of them, so handlers may add, remove or destroy listeners while an
 * event is under way. Resize notifications use a separate list of records, which are only marked
 * as removed during a dispatch and erased when the outermost one ends. The bridge does not own
 * listeners or hardware, whose destructors unregister them, but it does own the resize notifiers.
 */
#include "kest/utils/eventbridge/eventbridge.h"

#include <utility>
#include <vector>

namespace kest {

// --- listener interfaces ----------------------------------------------------

// The destructors only reach a bridge that exists: making one just to leave
// it would be pointless.

IWindowListener::~IWindowListener()
{
    if (CEventBridge::Exists()) CEventBridge::GetSingletonPtr()->RemoveWindowListener(this);
}

void IWindowListener::OnDropFile(const std::string&) {}

IKeyboardListener::~IKeyboardListener()
{
    if (CEventBridge::Exists()) CEventBridge::GetSingletonPtr()->RemoveKeyboardListener(this);
}

// KeyDown and KeyUp store the character here just before calling the handler, which can read it
// with GetKeyChar.
void IKeyboardListener::SetKeyChar(char c) { myKeyChar = c; }

char IKeyboardListener::GetKeyChar() const { return myKeyChar; }

IMouseListener::~IMouseListener()
{
    if (CEventBridge::Exists()) CEventBridge::GetSingletonPtr()->RemoveMouseListener(this);
}

void IMouseListener::OnMouseMoveRelative(int, int) {}

// An event task destroyed without stopping must not leave the bridge
// pointing at it.
IMouseHardware::~IMouseHardware()
{
    if (!CEventBridge::Exists()) return;
    CEventBridge* bridge = CEventBridge::GetSingletonPtr();
    // Only the object currently set may clear the pointer; one that was already replaced must not
    // disconnect its successor.
    if (bridge->GetMouseHardware() == this) bridge->ClearMouseHardware();
}

// --- registration -----------------------------------------------------------

CEventBridge::CEventBridge() {}

CEventBridge::~CEventBridge() {}

// Adding a listener again keeps its first serial. One that was removed and then added gets a new
// serial, which is how Dispatch tells the two registrations apart.
template <typename L>
void CEventBridge::AddListener(TListenerMap<L>& listeners, L* listener)
{
    if (!listener) return;
    listeners.emplace(listener, myNextSerial++);  // no effect when present
}

void CEventBridge::AddWindowListener(IWindowListener* listener)
{
    // Tested here as well as in AddListener, because the resize registration comes first and would
    // otherwise be handed the null.
    if (!listener) return;
    AddResizeListener<IWindowListener>(listener);
    AddListener(myWindowListeners, listener);
}

void CEventBridge::RemoveWindowListener(IWindowListener* listener)
{
    RemoveResizeListener<IWindowListener>(listener);
    myWindowListeners.erase(listener);
}

void CEventBridge::AddKeyboardListener(IKeyboardListener* listener)
{
    AddListener(myKeyboardListeners, listener);
}

void CEventBridge::RemoveKeyboardListener(IKeyboardListener* listener)
{
    myKeyboardListeners.erase(listener);
}

void CEventBridge::AddMouseListener(IMouseListener* listener)
{
    AddListener(myMouseListeners, listener);
}

void CEventBridge::RemoveMouseListener(IMouseListener* listener)
{
    myMouseListeners.erase(listener);
}

// Takes over the notifier. The key serves only for comparison and is never dereferenced here;
// several records may have the same key, and RemoveResizeRecords drops them all.
void CEventBridge::AddResizeRecord(const void* key, std::unique_ptr<CEventResizeBase> notifier)
{
    if (!key) return;
    myResizeRecords.push_back(SResizeRecord{key, std::move(notifier), false});
}

void CEventBridge::RemoveResizeRecords(const void* key)
{
    for (auto it = myResizeRecords.begin(); it != myResizeRecords.end();)
    {
        if (it->key != key)
        {
            ++it;
        }
        else if (myResizeDepth > 0)
        {
            // A notifier may be running right now: drop it after the dispatch.
            it->removed = true;
            ++it;
        }
        else
        {
            it = myResizeRecords.erase(it);
        }
    }
}

// Call only when no resize dispatch is running, since Resize holds pointers to the records.
void CEventBridge::PurgeResizeRecords()
{
    myResizeRecords.remove_if([](const SResizeRecord& record) { return record.removed; });
}

void CEventBridge::SetMouseHardware(IMouseHardware* hardware) { myMouseHardware = hardware; }

void CEventBridge::ClearMouseHardware() { myMouseHardware = nullptr; }

// --- dispatch ---------------------------------------------------------------

// Walks the listeners registered when the dispatch began, in address order.
// 'call' gets the listener and a test telling whether it is still registered,
// for calls made in two steps.
template <typename L, typename F>
void CEventBridge::Dispatch(TListenerMap<L>& listeners, F call)
{
    if (listeners.empty()) return;
    const std::vector<std::pair<L*, std::uint64_t>> snapshot(listeners.begin(), listeners.end());
    for (const auto& entry : snapshot)
    {
        // The address alone is not enough: if a handler destroys a listener with serial 4 and a
        // new one is registered at the same address with serial 9, the snapshot entry no longer
        // matches, and the newcomer waits for the next event. The pointer is not dereferenced
        // before this test passes.
        auto registered = [&listeners, &entry]() {
            auto it = listeners.find(entry.first);
            return it != listeners.end() && it->second == entry.second;
        };
        if (registered()) call(entry.first, registered);
    }
}

void CEventBridge::KeyDown(int key, char c)
{
    Dispatch(myKeyboardListeners, [key, c](IKeyboardListener* listener, auto registered) {
        listener->SetKeyChar(c);
        if (registered()) listener->OnKeyDown(key);
    });
}

void CEventBridge::KeyUp(int key, char c)
{
    Dispatch(myKeyboardListeners, [key, c](IKeyboardListener* listener, auto registered) {
        listener->SetKeyChar(c);
        if (registered()) listener->OnKeyUp(key);
    });
}

void CEventBridge::MouseMove(int x, int y, int dx, int dy)
{
    Dispatch(myMouseListeners, [x, y, dx, dy](IMouseListener* listener, auto registered) {
        listener->OnMouseMove(x, y);
        // OnMouseMove may have unregistered or destroyed the listener, so the registration is
        // tested again before the second call.
        if (registered()) listener->OnMouseMoveRelative(dx, dy);
    });
}

void CEventBridge::MouseButtonDown(int button)
{
    Dispatch(myMouseListeners,
             [button](IMouseListener* listener, auto) { listener->OnMouseButtonDown(button); });
}

void CEventBridge::MouseButtonUp(int button)
{
    Dispatch(myMouseListeners,
             [button](IMouseListener* listener, auto) { listener->OnMouseButtonUp(button); });
}

void CEventBridge::FocusChange(bool gained)
{
    // The window's real state is recorded even while focus is held, so that HoldFocus can catch up
    // on release.
    myWindowFocus = gained;
    if (myFocusHeld) return;
    myListenersFocus = gained;
    Dispatch(myWindowListeners,
             [gained](IWindowListener* listener, auto) { listener->OnFocusChange(gained); });
}

void CEventBridge::HoldFocus(bool hold)
{
    myFocusHeld = hold;
    // While held, listeners are to believe they have focus. If the window loses focus during the
    // hold, nothing is sent then; the release computes false, finds that listeners were last told
    // true, and reports the loss. If focus came back in the meantime, nothing is sent.
    const bool focus = hold || myWindowFocus;
    if (focus == myListenersFocus) return;
    myListenersFocus = focus;
    Dispatch(myWindowListeners,
             [focus](IWindowListener* listener, auto) { listener->OnFocusChange(focus); });
}

void CEventBridge::DropFile(const std::string& path)
{
    // A copy: a handler may free the caller's text.
    const std::string file = path;
    Dispatch(myWindowListeners,
             [&file](IWindowListener* listener, auto) { listener->OnDropFile(file); });
}

void CEventBridge::Resize(int width, int height)
{
    if (myResizeRecords.empty()) return;
    // Records are only marked while a dispatch runs, so these stay valid;
    // records added meanwhile are left for the next resize.
    std::vector<SResizeRecord*> snapshot;
    snapshot.reserve(myResizeRecords.size());
    for (SResizeRecord& record : myResizeRecords) snapshot.push_back(&record);

    // A counter, not a flag, because a notifier may trigger another Resize. The inner call ends at
    // depth 1 and must leave the marked records alone, as the outer snapshot still points to them.
    ++myResizeDepth;
    for (SResizeRecord* record : snapshot)
    {
        // Tested right before each call, since an earlier notifier in this same walk may have
        // removed the record.
        if (!record->removed) record->notifier->OnResize(width, height);
    }
    if (--myResizeDepth == 0) PurgeResizeRecords();
}

// --- cursor requests --------------------------------------------------------

void CEventBridge::ShowCursor()
{
    // Without hardware a cursor request is dropped, not stored, so hardware set later does not
    // learn of it. The same goes for the three requests below.
    if (myMouseHardware) myMouseHardware->ShowCursor();
}

void CEventBridge::HideCursor()
{
    if (myMouseHardware) myMouseHardware->HideCursor();
}

void CEventBridge::SetCursor(int cursor)
{
    if (myMouseHardware) myMouseHardware->SetCursor(cursor);
}

void CEventBridge::SetInputGrab(bool grab)
{
    if (myMouseHardware) myMouseHardware->SetInputGrab(grab);
}

} // namespace kest
