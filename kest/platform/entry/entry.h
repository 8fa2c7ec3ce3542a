// The process entry. SDL 1.2 renames main only on Windows and Mac OS, where
// its wrapper prepares the process and then calls SDL_main; on Linux there
// is no wrapper. kest_entry supplies main, which does here what the wrapper
// does there (SDL_Init with SDL_INIT_NOPARACHUTE, SDL_Quit at exit), installs
// the assertion dialog as the assertion handler and, on X, the handler that
// writes the save-now files when the X server is lost, then calls the
// program's SDL_main and returns its result.
//
// A program links kest_entry and defines SDL_main, never main.
#ifndef KEST_PLATFORM_ENTRY_ENTRY_H
#define KEST_PLATFORM_ENTRY_ENTRY_H

extern "C" int SDL_main(int argc, char* argv[]);

#endif
