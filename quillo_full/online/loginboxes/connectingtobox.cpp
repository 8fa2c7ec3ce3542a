/*
 * Builds the box shown while a request runs, from three labels and no input of its own.
 */
#include "quillo_full/online/loginboxes/loginboxes.h"

namespace quillo {

// It slides straight down: both positions have x 251, and at y -300 the 171 high box ends at -129,
// above the screen.
const SPopUpBoxLayout CConnectingToBox::LAYOUT = {"connecting_to", "data/gfx/ui/connecting_to_background.xml", 521,
                                                  171, CVector2<float>(251, -300), CVector2<float>(251, 250)};

CConnectingToBox::CConnectingToBox(kest::ui::CWidget* parent, const std::string& first, const std::string& second)
    : CPopUpWidgetBox(parent, LAYOUT)
{
    using kest::ui::Rect;
    // The caller's text goes in directly, where other boxes pass "LOL_" keys.
    myDecorations.push_back(
        AddLabel("login_decoration", "data/gfx/ui/connecting_to_description.xml", Rect(116, 51, 344, 30), first));
    myDecorations.push_back(
        AddLabel("login_decoration", "data/gfx/ui/connecting_to_email.xml", Rect(116, 84, 344, 30), second));
    // The sprite file turns the spiral by itself.
    myDecorations.push_back(AddLabel("login_decoration", "data/gfx/ui/connecting_to_spiral.xml",
                                     Rect(75, 51, 300, 32), std::string()));
}

} // namespace quillo
