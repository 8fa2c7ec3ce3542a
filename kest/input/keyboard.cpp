#include "kest/input/keyboard.h"

#include "kest/utils/eventbridge/eventbridge.h"

#include <cstdint>
#include <cstring>
#include <deque>
#include <list>
#include <map>
#include <memory>
#include <set>

namespace kest {

namespace {

bool IsKeyCode(int key) { return key >= 0 && key < KEY_CODE_COUNT; }

} // namespace

class CKeyboard::CKeyboardImpl : public IKeyboardListener
{
public:
    CKeyboardImpl();
    ~CKeyboardImpl() override;

    void OnKeyDown(int key) override
    {
        if (IsKeyCode(key)) myKeyDownQueue.push_back(key);
    }
    void OnKeyUp(int key) override
    {
        if (IsKeyCode(key)) myKeyUpQueue.push_back(key);
    }

    void Insert(int key, const CKeyEventPtr& event);
    void AddHook(IKeyEvent* hook, int priority);
    void RemoveHook(IKeyEvent* hook);
    void Update();

    // Every keyboard alive, for hooks that are deleted. Never freed, so
    // hooks destroyed during static destruction still find it.
    static std::set<CKeyboardImpl*>& Live()
    {
        static std::set<CKeyboardImpl*>* live = new std::set<CKeyboardImpl*>;
        return *live;
    }

    unsigned char myKeyStates[KEY_CODE_COUNT];

private:
    // A hook registration; the serial tells a hook still registered from one
    // removed (and perhaps another made at its address) during a dispatch.
    struct SHook
    {
        IKeyEvent* event;
        std::uint64_t serial;
    };

    // Calls the event if it reacts to this kind of change; false when it
    // does not.
    static bool Call(IKeyEvent* event, int key, bool down);
    bool IsRegistered(const SHook& hook) const;
    // False when the keyboard was destroyed during the key's events.
    bool Process(int key, bool down, const std::shared_ptr<bool>& alive);

    std::deque<int> myKeyDownQueue;
    std::deque<int> myKeyUpQueue;
    std::map<int, std::list<CKeyEventPtr>> myKeyEvents;
    std::list<SHook> myHooks;
    std::uint64_t myNextSerial;
    bool myUpdating;
    // Cleared by the destructor: an event may destroy the keyboard.
    std::shared_ptr<bool> myAlive;
};

CKeyboard::CKeyboardImpl::CKeyboardImpl()
    : myNextSerial(1), myUpdating(false), myAlive(std::make_shared<bool>(true))
{
    std::memset(myKeyStates, 0, sizeof(myKeyStates));
    Live().insert(this);
    CEventBridge::GetSingletonPtr()->AddKeyboardListener(this);
}

CKeyboard::CKeyboardImpl::~CKeyboardImpl()
{
    *myAlive = false;
    Live().erase(this);
    if (CEventBridge* bridge = CEventBridge::GetSingletonPtr()) bridge->RemoveKeyboardListener(this);
    // Events that outlive the keyboard (other handles hold them) must not
    // read its table afterwards.
    std::map<int, std::list<CKeyEventPtr>> bindings;
    bindings.swap(myKeyEvents);
    for (auto& entry : bindings)
        for (CKeyEventPtr& event : entry.second) event->SetKeyStates(nullptr);
    bindings.clear();
}

void CKeyboard::CKeyboardImpl::Insert(int key, const CKeyEventPtr& event)
{
    std::list<CKeyEventPtr>& list = myKeyEvents[key];
    const int priority = event->GetPriority();
    // Directly after the last event of lower priority, else at the front:
    // the newest of equal priority comes first.
    std::list<CKeyEventPtr>::iterator where = list.end();
    while (where != list.begin())
    {
        std::list<CKeyEventPtr>::iterator before = std::prev(where);
        if ((*before)->GetPriority() < priority) break;
        where = before;
    }
    list.insert(where, event);
}

void CKeyboard::CKeyboardImpl::AddHook(IKeyEvent* hook, int priority)
{
    hook->SetPriority(priority);
    // Stable: after every hook of equal or smaller priority.
    std::list<SHook>::iterator where = myHooks.begin();
    while (where != myHooks.end() && where->event->GetPriority() <= priority) ++where;
    myHooks.insert(where, SHook{hook, myNextSerial++});
}

void CKeyboard::CKeyboardImpl::RemoveHook(IKeyEvent* hook)
{
    myHooks.remove_if([hook](const SHook& entry) { return entry.event == hook; });
}

bool CKeyboard::CKeyboardImpl::IsRegistered(const SHook& hook) const
{
    for (const SHook& entry : myHooks)
        if (entry.serial == hook.serial) return true;
    return false;
}

bool CKeyboard::CKeyboardImpl::Call(IKeyEvent* event, int key, bool down)
{
    if (down)
    {
        if (!event->HandlesKeyDown()) return false;
        event->OnKeyDown(key);
    }
    else
    {
        if (!event->HandlesKeyUp()) return false;
        event->OnKeyUp(key);
    }
    return true;
}

bool CKeyboard::CKeyboardImpl::Process(int key, bool down, const std::shared_ptr<bool>& alive)
{
    myKeyStates[key] = down ? 1 : 0;
    std::map<int, std::list<CKeyEventPtr>>::const_iterator found = myKeyEvents.find(key);
    if (found == myKeyEvents.end()) return true;

    // Copies: the handles keep the bindings alive while they run, and events
    // may bind further keys or hooks meanwhile (those join from the next key).
    const std::vector<CKeyEventPtr> bindings(found->second.begin(), found->second.end());
    const std::vector<SHook> hooks(myHooks.begin(), myHooks.end());
    std::size_t next = 0;

    // Runs the hooks not yet run up to the priority; false when one consumed
    // the key or the keyboard went away.
    auto runHooks = [&](bool all, int priority) {
        for (; next < hooks.size(); ++next)
        {
            if (!IsRegistered(hooks[next])) continue;
            IKeyEvent* hook = hooks[next].event;
            if (!all && hook->GetPriority() > priority) return true;
            const bool called = Call(hook, key, down);
            if (!*alive) return false;
            // A hook deleted by its own call is not asked anything more.
            if (called && IsRegistered(hooks[next]) && hook->ConsumesKey())
            {
                ++next;
                return false;
            }
        }
        return true;
    };

    for (const CKeyEventPtr& binding : bindings)
    {
        if (!runHooks(false, binding->GetPriority())) return *alive;
        const bool called = Call(binding.Get(), key, down);
        if (!*alive) return false;
        if (called && binding->ConsumesKey()) break;
    }
    runHooks(true, 0);
    return *alive;
}

void CKeyboard::CKeyboardImpl::Update()
{
    if (myUpdating) return;
    myUpdating = true;
    const std::shared_ptr<bool> alive = myAlive;
    std::deque<int> presses;
    std::deque<int> releases;
    presses.swap(myKeyDownQueue);
    releases.swap(myKeyUpQueue);
    for (int key : presses)
        if (!Process(key, true, alive)) return;
    for (int key : releases)
        if (!Process(key, false, alive)) return;
    myUpdating = false;
}

// --- CKeyboard --------------------------------------------------------------

CKeyboard::CKeyboard() : myImpl(new CKeyboardImpl) {}

CKeyboard::~CKeyboard()
{
    CKeyboardImpl* impl = myImpl;
    myImpl = nullptr;  // released events may reach the keyboard while it goes
    delete impl;
}

void CKeyboard::AddKeyEvent(int key, const CKeyEventPtr& event, int priority)
{
    if (!myImpl || event.IsNull() || !IsKeyCode(key)) return;
    event->SetPriority(priority);
    myImpl->Insert(key, event);
}

void CKeyboard::AddKeyEvent(const std::vector<int>& keys, const CKeyEventPtr& event, int priority)
{
    if (!myImpl || event.IsNull()) return;
    event->SetPriority(priority);
    event->SetKeyStates(myImpl->myKeyStates);
    for (int key : keys)
        if (IsKeyCode(key)) myImpl->Insert(key, event);
}

void CKeyboard::AddKeyHook(IKeyEvent* hook, int priority)
{
    if (!myImpl || !hook) return;
    myImpl->AddHook(hook, priority);
}

void CKeyboard::RemoveKeyHook(IKeyEvent* hook)
{
    if (myImpl) myImpl->RemoveHook(hook);
}

void CKeyboard::Update()
{
    if (myImpl) myImpl->Update();
}

bool CKeyboard::IsKeyDown(int key) const
{
    return myImpl && IsKeyCode(key) && myImpl->myKeyStates[key] != 0;
}

const unsigned char* CKeyboard::GetKeyStates() const
{
    return myImpl ? myImpl->myKeyStates : nullptr;
}

void CKeyboard::ForgetKeyEvent(IKeyEvent* event)
{
    for (CKeyboardImpl* keyboard : CKeyboardImpl::Live()) keyboard->RemoveHook(event);
}

} // namespace kest
