/*
 * Takes a dying key event out of every live keyboard's hook list, and decides whether a multi-key
 * event's keys are all held.
 */
#include "kest/input/keyevent.h"

#include "kest/input/keyboard.h"

namespace kest {

IKeyEvent::~IKeyEvent()
{
    CKeyboard::ForgetKeyEvent(this);
}

void CMultiKeyEvent::Execute(int /*key*/)
{
    AreAllKeysDown();
}

bool CMultiKeyEvent::AreAllKeysDown() const
{
    if (!myKeyStates) return false;
    for (int key : myKeys)
        if (key < 0 || key >= KEY_CODE_COUNT || !myKeyStates[key]) return false;
    return true;
}

} // namespace kest
