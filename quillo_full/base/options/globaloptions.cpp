/*
 * Builds the three option records in layers and writes them back as XML. The constructor fills
 * each record from its default file, then Reload lays the user files on top and keeps the
 * resulting gameplay record as an XML node, from which RestoreGameplayOptions can bring it back.
 * Saving goes only to the per-user path, so the default files are written just when one is
 * missing. ShutDown has to save before it deletes, because the destructor only frees.
 */
#include "quillo_full/base/options/globaloptions.h"

#include "kest/utils/filesystem/filesystem.h"
#include "kest/utils/log/log.h"
#include "kest/utils/xml/xmlplayerfile.h"
#include "kest/utils/xml/xmlserialize.h"

namespace quillo {

// These hold nothing but literal pointers, so they are constant-initialised and usable before any
// constructor runs.
const COptionFiles DEBUG_OPTION_FILES = {"DebugOptions", "data/dev/default_debugoptions.xml",
                                         "data/dev/debugoptions.xml"};
const COptionFiles GAMEPLAY_OPTION_FILES = {"GameplayOptions",
                                            "data/dev/default_gameplayoptions.xml",
                                            "data/dev/gameplayoptions.xml"};
const COptionFiles GAME_OPTION_FILES = {"GameOptions", "data/dev/default_gameoptions.xml",
                                        "data/dev/gameoptions.xml"};

namespace {

bool CanOpenForReading(const std::string& fileName) { return kest::IsReadableRegularFile(fileName); }

// The shipped default file over the built-in values; a missing one is made
// from them. A folder that is not there means nothing can be made: quietly
// so, as for any default file that cannot be written.
template <typename T>
void LoadDefaultFile(T& record, const COptionFiles& files)
{
    if (CanOpenForReading(files.defaultFile)) {
        kest::XmlFileToValue(record, files.defaultFile, files.rootName);
        return;
    }
    const std::string folder = kest::GetFolder(files.defaultFile);
    if (!folder.empty() && !kest::PathExists(folder)) return;
    kest::XmlValueToFile(record, files.defaultFile, files.rootName);
}

// The player's own copy is set aside rather than lost when it cannot be read.
template <typename T>
void LoadUserFile(T& record, const COptionFiles& files)
{
    const std::string file = kest::FindUserFile(files.userFile);
    // A result other than the plain relative name is the player's own copy and takes the
    // player-file reader; the same name means the file is looked for relative to the working
    // folder.
    if (file != files.userFile)
        kest::XmlPlayerFileToValue(record, file);
    else if (CanOpenForReading(file))
        kest::XmlFileToValue(record, file, files.rootName);
    else
        // The first start: the player has none yet, and gets it at exit.
        kest::CLog::GetSingletonPtr()->Debug() << "CGlobalOptions::Reload() - no " << files.userFile
                                               << " of the player yet, the defaults hold" << std::endl;
}

template <typename T>
void SaveUserFile(const T& record, const COptionFiles& files)
{
    const std::string path = kest::GetUserDataPath(files.userFile);
    // With no per-user path the save is skipped, without a message.
    if (path.empty()) return;
    kest::XmlValueToFile(record, path, files.rootName);
}

} // namespace

CGlobalOptions::CGlobalOptions()
    : myDebug(new DebugOptions), myGameplay(new GameplayOptions), myGame(new GameOptions),
      myGameplaySnapshot()
{
    // The defaults must be read before Reload, or they would overwrite the player's values.
    LoadDefaultFile(*myDebug, DEBUG_OPTION_FILES);
    LoadDefaultFile(*myGameplay, GAMEPLAY_OPTION_FILES);
    LoadDefaultFile(*myGame, GAME_OPTION_FILES);
    Reload();
}

CGlobalOptions::~CGlobalOptions()
{
    delete myDebug;
    delete myGameplay;
    delete myGame;
    myDebug = nullptr;
    myGameplay = nullptr;
    myGame = nullptr;
    myGameplaySnapshot = nullptr;
}

// Keys absent from a user file keep their current value, so a reload does not return them to the
// defaults.
void CGlobalOptions::Reload()
{
    kest::CLog* log = kest::CLog::GetSingletonPtr();
    log->Debug() << "Reloading CGlobalOptions" << std::endl;
    log->Debug() << "  game fullscreen: " << myGame->fullscreen << std::endl;
    LoadUserFile(*myDebug, DEBUG_OPTION_FILES);
    LoadUserFile(*myGameplay, GAMEPLAY_OPTION_FILES);
    LoadUserFile(*myGame, GAME_OPTION_FILES);
    log->Debug() << "  game fullscreen: " << myGame->fullscreen << std::endl;
    log->Debug() << "Reloading CGlobalOptions done" << std::endl;
    // Taken after the user file is read, so a restore brings back the player's values and not
    // merely the defaults.
    myGameplaySnapshot = kest::XmlValueToNode(*myGameplay, GAMEPLAY_OPTION_FILES.rootName);
}

void CGlobalOptions::RestoreGameplayOptions()
{
    if (myGameplaySnapshot.IsNull()) return;
    // Fills the existing record in place, so pointers to it stay valid.
    kest::XmlNodeToValue(myGameplaySnapshot.Get(), *myGameplay);
}

void CGlobalOptions::SaveGameOptions() { SaveUserFile(*myGame, GAME_OPTION_FILES); }

void CGlobalOptions::SaveAll()
{
    SaveUserFile(*myDebug, DEBUG_OPTION_FILES);
    SaveUserFile(*myGameplay, GAMEPLAY_OPTION_FILES);
    SaveUserFile(*myGame, GAME_OPTION_FILES);
}

void CGlobalOptions::ShutDown()
{
    // Asked first because the accessor makes the store on first use; without this, a shutdown
    // could build one just to save it.
    if (!Exists()) return;
    GetSingletonPtr()->SaveAll();
    Delete();
}

} // namespace quillo
