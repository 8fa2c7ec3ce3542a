// Signals and slots: an object announces something (a click, a drag, a new
// value) to any number of receivers without knowing them.
//
// - A CSignal owns its CConnections; each connection owns one event that
//   binds a target's member function (or a free function). Emit calls them in
//   the order they were connected, with no, one or two int arguments.
// - Every receiver keeps a CSignal as its incoming list (CSlotTarget, or the
//   ICCSSObject base) that only records connections; destroying the target
//   or the signal unhooks the other side.
// - Classes derived from CCSSObject<T> can be bound by class and slot name
//   and their connections stored in XML as "Slot" elements (cssobject.h).
//
// Main thread only. Emission is synchronous; a slot may disconnect, connect
// or destroy anything, the emitting signal included.
#ifndef KEST_UTILS_SIGNALSLOT_SIGNALSLOT_H
#define KEST_UTILS_SIGNALSLOT_SIGNALSLOT_H

#include "kest/utils/signalslot/cssobject.h"
#include "kest/utils/signalslot/event.h"
#include "kest/utils/signalslot/signal.h"

namespace kest {
namespace signalslot {

// Names of the XML form of a signal.
inline const char* const SLOT_ELEMENT = "Slot";
inline const char* const SLOT_TARGET = "target";
inline const char* const SLOT_FUNCTION = "function";

} // namespace signalslot
} // namespace kest

#endif
