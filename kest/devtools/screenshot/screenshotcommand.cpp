/*
 * Turns a console line into one CScreenshots::Request call. Execute checks the name's type, the
 * number of arguments and the optional frame in that order and returns at the first failure, so a
 * bad line queues nothing. The count of drawn frames is held by reference, so each call sees its
 * current value.
 */
#include "kest/devtools/screenshot/screenshotcommand.h"

#include "kest/devtools/screenshot/screenshot.h"
#include "kest/utils/log/log.h"

#include <cmath>

namespace kest {

CCommandSaveScreenshot::CCommandSaveScreenshot(const std::string& who, CScreenshots& shots,
                                               const unsigned& framesDrawn)
    : myWho(who), myShots(shots), myFramesDrawn(framesDrawn)
{
}

std::string CCommandSaveScreenshot::Execute(CConsoleArgs* args)
{
    if (!args || args->Empty() || !args->IsType(0, CVariable::TYPE_STRING)) return ExecuteNoArgs();
    if (args->Size() > 2)
    {
        CLog::GetSingletonPtr()->Error() << myWho << "::SaveScreenshot() - more than two parameters" << std::endl;
        return "Error: SaveScreenshot( name [, frame] ) takes one or two parameters.";
    }
    unsigned frame = 0;
    if (args->Size() > 1)
    {
        const double number = args->IsType(1, CVariable::TYPE_NUMBER) ? args->GetNumber(1) : -1;
        // A second argument that is no number became -1 and fails here. The negated range test
        // also catches NaN, 2.5 fails against its floor, and the upper bound keeps the cast below
        // within 32 bits.
        if (!(number >= 1 && number <= 4294967295.0) || number != std::floor(number))
        {
            CLog::GetSingletonPtr()->Error() << myWho << "::SaveScreenshot() - not a frame number" << std::endl;
            return "Error: SaveScreenshot() - the frame is a whole number from 1 on";
        }
        frame = static_cast<unsigned>(number);
    }
    // After 9 drawn frames the next one is 10. A frame left at 0 asks Request for exactly that
    // one.
    return myShots.Request(args->GetString(0), frame, myFramesDrawn + 1);
}

std::string CCommandSaveScreenshot::ExecuteNoArgs()
{
    return "Error: SaveScreenshot( name [, frame] ) requires atleast one parameter.";
}

} // namespace kest
