// CGlobalOptions: the one store of the game's settings. It owns the three
// option records (optionrecords.h); every subsystem reads and writes their
// fields directly through the public pointers.
//
// Layers, later over earlier: built-in values, the shipped default files
// ("data/dev/default_*.xml", relative to the working folder; a missing one is
// written from the built-in values), the per-user files ("data/dev/*.xml",
// the per-user copy when there is one). The user files are written into the
// per-user folder by SaveAll, which the program calls once at shutdown
// (ShutDown), and for the game record alone by SaveGameOptions. Nothing is
// written from a destructor.
//
// Made on first use of the accessor; main thread only.
#ifndef QUILLO_OPTIONS_GLOBALOPTIONS_H
#define QUILLO_OPTIONS_GLOBALOPTIONS_H

#include "kest/designpatterns/singleton.h"
#include "quillo_full/base/options/optionrecords.h"
#include "quillo_full/base/utils/xmlnodeptr.h"

#include <string>

namespace quillo {

// Where each record lives.
struct COptionFiles
{
    const char* rootName;
    const char* defaultFile;
    const char* userFile;
};
extern const COptionFiles DEBUG_OPTION_FILES;
extern const COptionFiles GAMEPLAY_OPTION_FILES;
extern const COptionFiles GAME_OPTION_FILES;

class CGlobalOptions : public kest::CStaticSingleton<CGlobalOptions>
{
public:
    // Frees the records; writes nothing.
    ~CGlobalOptions() override;

    // Reads the three user files over the current values and retakes the
    // gameplay snapshot.
    void Reload();
    // The gameplay record as it was after the last Reload; nothing before one.
    void RestoreGameplayOptions();
    // The game record alone to its user file.
    void SaveGameOptions();
    // All three records to their user files (debug, gameplay, game).
    void SaveAll();

    // Program teardown: saves every record and deletes the store, when there
    // is one. Call it while the log still stands.
    static void ShutDown();

    DebugOptions* myDebug;
    GameplayOptions* myGameplay;
    GameOptions* myGame;

private:
    friend class kest::CStaticSingleton<CGlobalOptions>;
    CGlobalOptions();
    CGlobalOptions(const CGlobalOptions&) = delete;
    CGlobalOptions& operator=(const CGlobalOptions&) = delete;

    types::CXmlNodePtr myGameplaySnapshot;
};

} // namespace quillo

#endif
