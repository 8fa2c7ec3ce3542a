// The per-installation user id: every installation of the game has an id of
// its own, kept scrambled in the per-user "userid.txt". The level editor
// writes it into every level it saves as the level's creator; the root task
// makes sure it exists at start.
//
// The file checks itself: its plain text carries its own last-write stamp,
// a hash of its path and a hash of the whole, so an edited or copied file
// is replaced by a new one (a new id). This is a guard against accidents
// and casual copying only: the key and the checks ship in the program.
//
// Main thread only.
#ifndef QUILLO_BASE_USERID_USERID_H
#define QUILLO_BASE_USERID_USERID_H

#include <string>

namespace quillo {

// The id as stored in the file. The first call reads or makes the file;
// the id is then kept for the rest of the program.
std::string GetUserId();

// The scrambling key of the file: a setting of the build.
const std::string& UserIdKey();

// Tests only: the next GetUserId reads the file again.
void ForgetUserIdForTests();

} // namespace quillo

#endif
