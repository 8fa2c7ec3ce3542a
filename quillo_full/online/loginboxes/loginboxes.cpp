/*
 * Connects the login boxes to the pop-up handler by registering one maker for each of four pop-up
 * types, and opens service pages in the system's shell. InstallLoginBoxes has to run before one of
 * these types is asked for.
 */
#include "quillo_full/online/loginboxes/loginboxes.h"

#include "quillo_full/base/gameutils/gameutils.h"
#include "quillo_full/flow/popups/popuphandler.h"
#include "quillo_full/online/loginboxes/servicepage.h"
#include "quillo_full/online/webapi/webapi.h"

namespace quillo {

void OpenServicePage(ServicePageUrl page)
{
    // The server address is read at each call, so a page follows a change of server.
    OpenInShell(page(CWebApiData::GetSingletonPtr()->GetServerAddress().serverAddress));
}

void InstallLoginBoxes()
{
    SetPopUpBoxMaker(POPUP_LOGIN, [](kest::ui::CWidget* desktop, const std::vector<std::string>&) -> IPopUpWindow* {
        return new CLoginBox(desktop);
    });
    SetPopUpBoxMaker(POPUP_CONNECTING,
                     [](kest::ui::CWidget* desktop, const std::vector<std::string>& texts) -> IPopUpWindow* {
                         // The lines are optional: with one text the second line is empty, with
                         // none both are.
                         return new CConnectingToBox(desktop, texts.size() > 0 ? texts[0] : std::string(),
                                                     texts.size() > 1 ? texts[1] : std::string());
                     });
    SetPopUpBoxMaker(POPUP_REGISTER,
                     [](kest::ui::CWidget* desktop, const std::vector<std::string>& texts) -> IPopUpWindow* {
                         // The pop-up's texts carry the position and the skip choice, which are
                         // decoded before the box is built.
                         const SRegisterPlacement placement = RegisterPlacementFor(texts);
                         return new CRegisterBox(desktop, placement.shown, placement.skip);
                     });
    SetPopUpBoxMaker(POPUP_OFFLINE, [](kest::ui::CWidget* desktop, const std::vector<std::string>&) -> IPopUpWindow* {
        return new COfflineBox(desktop);
    });
}

} // namespace quillo
