// After the program set a video mode itself: the size reports that X sends
// back for this and the earlier modes of a quick series are the program's
// own, not the user's; left in the queue, a late one would set an earlier
// size again. DropOwnResizeEvents waits until the X server has handled
// every request so far, takes its reports into SDL's queue and drops the
// resize events there (a user's resize from before is superseded by the
// mode just set). Other events stay queued, in order.
//
// Main thread only, with the video system started.
#ifndef KEST_BACKENDS_SDL_OWNRESIZE_H
#define KEST_BACKENDS_SDL_OWNRESIZE_H

namespace kest {

void DropOwnResizeEvents();

} // namespace kest

#endif
