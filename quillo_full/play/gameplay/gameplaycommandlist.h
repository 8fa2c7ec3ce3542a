// The commands of the gameplay command set and what they share: each is a
// console command bound to the gameplay interface it acts on (not owned),
// answers the empty text on success and its usage text when an argument it
// requires is missing, of the wrong type or not a finite number. The world
// and timing commands live in commands_world.cpp, the presentation,
// recording and debug commands in commands_presentation.cpp.
// Main thread only.
#ifndef QUILLO_GAMEPLAY_GAMEPLAYCOMMANDLIST_H
#define QUILLO_GAMEPLAY_GAMEPLAYCOMMANDLIST_H

#include "kest/utils/console/consolecommand.h"

#include <string>

class b2Body;

namespace quillo {

class CGameplayCommandSet;
class IQuilloGameplayInterface;

// "TutorialStart" to "MovieBarsClose".
void AddPresentationCommands(CGameplayCommandSet& set);
// "PhysicsSetProperty" to "ClearEvent", then "SetTimeout", "SetTimeAt" and
// "ClearTimed" for the application console.
void AddWorldCommands(CGameplayCommandSet& set);
// "PlayParticleEffect" to "RecordingPlay".
void AddParticleAndRecordingCommands(CGameplayCommandSet& set);

// The cursors that scripts pushed and did not pop, for the whole program.
int GetPushedCursorCount();
// Pops the mouse cursor once for each pushed cursor; a count of 0 or below
// pops nothing. Level starts call it.
void PopPushedCursors();

namespace commands {

class CGameplayCommand : public kest::CConsoleCommand
{
public:
    CGameplayCommand(IQuilloGameplayInterface* target, const std::string& usage)
        : myTarget(target), myUsage(usage)
    {
    }
    // The usage text (empty for commands that need no arguments).
    std::string ExecuteNoArgs() override { return myUsage; }

protected:
    IQuilloGameplayInterface* myTarget;
    std::string myUsage;
};

bool IsText(const kest::CConsoleArgs& args, int index);
bool IsNumber(const kest::CConsoleArgs& args, int index);
// A number argument that is finite; a text spelling "nan" or "inf" (any
// case, with a sign) is not finite either.
bool IsFiniteNumber(const kest::CConsoleArgs& args, int index);
// A number argument that is not finite, or a text that spells one.
bool IsNonFinite(const kest::CConsoleArgs& args, int index);
// The argument read as a number without a type check: false when it is not
// finite (number is then left alone).
bool ReadFinite(const kest::CConsoleArgs& args, int index, double& number);
// A number truncated toward zero; 0 for values out of the int range.
int Truncate(double number);
// The body of that id in the target's world, or null.
b2Body* FindBody(IQuilloGameplayInterface* target, const std::string& id);
// One log line for a command whose feature this build does not have yet.
void LogMissing(const std::string& command, const std::string& what);

} // namespace commands

} // namespace quillo

#endif
