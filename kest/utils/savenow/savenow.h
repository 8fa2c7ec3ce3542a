// Writing the files that must outlive any end of the program (the player's
// settings and progress) at once. A program registers its writers here; the
// kernel runs them all as the program begins to shut down, before the first
// task's Stop (a task's teardown can crash), and the X layer when the display
// is lost (Xlib ends the process then). The usual saves at the end still
// run: a writer may be called more than once, so it writes whole files.
//
// Main thread only; a writer that ends up here again (an X error while it
// writes) is not run twice at once.
#ifndef KEST_UTILS_SAVENOW_SAVENOW_H
#define KEST_UTILS_SAVENOW_SAVENOW_H

#include <functional>
#include <string>

namespace kest {

// Returns the writer's id for RemoveSaveNowWriter. The name shows in the log.
int AddSaveNowWriter(const std::string& name, std::function<void()> writer);
void RemoveSaveNowWriter(int id);

// Runs every writer in the order they were added, with a log line naming the
// reason; how many ran (0 while a run is already under way).
int SaveNow(const std::string& reason);

} // namespace kest

#endif
