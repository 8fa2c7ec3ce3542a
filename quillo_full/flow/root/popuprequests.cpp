/*
 * Turns pop-up names into box types and makes the handler that shows the boxes. A maker set by
 * SetPopUpHandlerMaker is asked first; without one, MakePopUpHandler gives a new handler that only
 * logs.
 */
#include "quillo_full/flow/root/popuprequests.h"

#include "kest/utils/log/log.h"

namespace quillo {

namespace {

struct SPopUpName
{
    const char* name;
    int type;
};

// Name and type are paired because the types have a gap: popup_offline is the ninth entry, at
// index 8, but its type is 10.
const SPopUpName POPUP_NAMES[] = {
    {"popup_login", POPUP_LOGIN},         {"popup_connecting", POPUP_CONNECTING},
    {"popup_messagebox", POPUP_MESSAGEBOX}, {"popup_upload", POPUP_UPLOAD},
    {"popup_timeplayed", POPUP_TIMEPLAYED}, {"popup_slideshow", POPUP_SLIDESHOW},
    {"popup_options", POPUP_OPTIONS},     {"popup_register", POPUP_REGISTER},
    {"popup_offline", POPUP_OFFLINE},     {"popup_levelsolutions", POPUP_LEVELSOLUTIONS},
    {"popup_newstarbox", POPUP_NEWSTARBOX},
};

// No boxes yet: each request is logged, and the handler is done at once so
// a hard request's pause ends in the next frame.
class CLoggingPopUpHandler : public IPopUpHandler
{
public:
    void OpenPopUp(int type, const std::vector<std::string>& args) override
    {
        kest::CLog& log = kest::CLog::GetSingletonPtr()->Warning();
        log << "CPopUpHandler::OpenPopUp() - no pop-up boxes in this build, box " << type
            << " not shown";
        for (const std::string& text : args) log << " | " << text;
        log << std::endl;
    }
    void ClosePopUp() override {}
    void AcceptPopUp() override {}
    void Update() override {}
    bool IsFinished() const override { return true; }
};

// The static is built at the first call, so a maker can be set even while other files' statics are
// still being built.
PopUpHandlerMaker& Maker()
{
    static PopUpHandlerMaker maker;
    return maker;
}

} // namespace

int PopUpTypeFromName(const std::string& name)
{
    for (const SPopUpName& entry : POPUP_NAMES)
        if (name == entry.name) return entry.type;
    return POPUP_LOGIN;
}

void SetPopUpHandlerMaker(PopUpHandlerMaker maker) { Maker() = std::move(maker); }

IPopUpHandler* MakePopUpHandler()
{
    // Calling an empty std::function would throw, hence the test.
    if (Maker()) return Maker()();
    return new CLoggingPopUpHandler;
}

} // namespace quillo
