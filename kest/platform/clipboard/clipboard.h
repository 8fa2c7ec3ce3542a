// The system clipboard, as far as the engine reads it: the text a user
// pastes into a text field ("UI::PasteText()"). SDL 1.2 has no clipboard, so
// the system one reads the X11 CLIPBOARD selection of the program's SDL
// window with Xlib (UTF8_STRING, then STRING), waiting at most about half a
// second for the owner's answer. No window, no X11, no owner or no answer
// all give the empty text.
//
// Tests install a fake with SetClipboard. Main thread only (it uses the SDL
// window's X connection).
#ifndef KEST_PLATFORM_CLIPBOARD_CLIPBOARD_H
#define KEST_PLATFORM_CLIPBOARD_CLIPBOARD_H

#include <string>

namespace kest {

class IClipboard
{
public:
    virtual ~IClipboard() {}
    // The clipboard's text as the owner hands it (bytes unchanged); empty
    // when there is none.
    virtual std::string GetText() = 0;
};

// The installed clipboard, else the system one. Never null.
IClipboard* GetClipboard();
// Not owned; null goes back to the system clipboard.
void SetClipboard(IClipboard* clipboard);

// The system clipboard's text now.
std::string ReadSystemClipboardText();

} // namespace kest

#endif
