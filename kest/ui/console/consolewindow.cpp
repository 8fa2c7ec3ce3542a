#include "kest/ui/console/consolewindow.h"

#include "kest/application/application.h"
#include "kest/gfx/font/font.h"
#include "kest/gfx/font/fontloader.h"
#include "kest/gfx/sprites/spritelayer.h"
#include "kest/ui/console/consolelog.h"
#include "kest/ui/desktop.h"
#include "kest/ui/textinput.h"
#include "kest/ui/window.h"
#include "kest/utils/console/console.h"

namespace kest {
namespace ui {

CConsoleWidget::CConsoleWidget() : myFont(nullptr) {}

CConsoleWidget::CConsoleWidget(CWidget* parent, const std::string& name)
    : CWidget(parent, Rect(0, 0, 400, 180), false, name, std::string()), myFont(new CFont)
{
    CSystemFontLoader loader(myFont, std::string());
    // Long lines wrap at the view's width.
    myFont->SetAlign(FONT_ALIGN_LEFT);
    CLogListenerForConsole* listener = CLogListenerForConsole::GetInstance();
    if (listener) listener->SetFont(myFont);

    CLotsATextSprite* sprite = new CLotsATextSprite(400, 180);
    // The font's glyphs are white: ink on the window's paper.
    sprite->SetTextColor(CColor<unsigned char>(40, 44, 70, 255));
    sprite->SetDrawer(listener);
    sprite->SetParent(CScreenLayer::GetSingletonPtr());
    SetSprite(CSpritePtr(sprite));
    // A small margin keeps the first letters clear of the window's frame.
    SetRectExpressions("parent.x + 4", "parent.y", "parent.w - 8", "parent.h - 20");
}

CConsoleWidget::~CConsoleWidget()
{
    // The sprite goes with the widget base; the listener must not keep the font.
    CLogListenerForConsole* listener = CLogListenerForConsole::GetInstance();
    if (myFont && listener && listener->GetFont() == myFont) listener->SetFont(nullptr);
    delete myFont;
}

} // namespace ui

CConsoleWindow::CConsoleWindow() : myWindow(nullptr), myInput(nullptr), myPosition(0) {}

CConsoleWindow::~CConsoleWindow()
{
    DeleteWindow();
    myHistory.clear();
    myConnections.DisconnectAll();
}

void CConsoleWindow::DeleteWindow()
{
    if (IsOpen()) delete myWindow;
    myWindow = nullptr;
    myWindowLife.reset();
    myInput = nullptr;
}

void CConsoleWindow::Toggle()
{
    if (myWindow)
    {
        const bool wasOpen = IsOpen();
        DeleteWindow();
        // A window that went with its desktop counts as closed: open anew.
        if (wasOpen) return;
    }
    ui::CDesktopWidget* desktop = CStaticSingleton<ui::CDesktopWidget>::GetSingletonPtr();
    myWindow = new ui::CWindowWidget(desktop, ui::Rect(10, 10, 400, 200), false, "Dev-tool",
                                     "data/gui/background.png");
    myWindowLife = myWindow->GetLifeMark();
    ui::CWidget* client = myWindow->GetClientWidget();
    if (!client) client = myWindow;
    new ui::CConsoleWidget(client, "Dev-tool: console");
    myInput = new ui::CTextInputWidget(client, ui::Rect(10, 190, 400, 20), false, "Dev-tool: input",
                                       "data/gui/text_input.xml", "data/gui/text_cursor.png", false);
    myInput->SetRectExpressions("parent.x", "parent.y + parent.h - 20", "parent.w", "20");
    myInput->myReturnKey.Connect(this, &CConsoleWindow::ExecuteInput);
    myInput->myUpKey.Connect(this, &CConsoleWindow::HistoryBack);
    myInput->myDownKey.Connect(this, &CConsoleWindow::HistoryForward);
    // Typing goes straight into the console.
    myInput->SetFocus(myInput);
    myPosition = 0;
}

void CConsoleWindow::Show(int position)
{
    const int size = static_cast<int>(myHistory.size());
    if (!GetInput() || position < 1 || position > size) return;
    myInput->SetText(myHistory[static_cast<size_t>(size - position)]);
}

void CConsoleWindow::ExecuteInput()
{
    if (!GetInput()) return;
    const std::string line = myInput->GetText();
    myInput->SetText(std::string());
    myHistory.push_back(line);
    myPosition = 0;
    if (CConsole* console = CApplicationFactory::GetSingletonPtr()->GetConsole())
        console->Execute(line, true);
}

// Position p shows the p-th newest entry; 0 is the line being typed.
void CConsoleWindow::HistoryBack()
{
    if (!GetInput()) return;
    int next = myPosition + 1;
    if (myPosition == 0)
    {
        const std::string typed = myInput->GetText();
        // A typed line is kept so that Down brings it back; the same line
        // twice in a row is kept once.
        if (!typed.empty() && (myHistory.empty() || myHistory.back() != typed))
        {
            myHistory.push_back(typed);
            next = 2;
        }
        else if (!typed.empty())
            next = 2;
    }
    const int size = static_cast<int>(myHistory.size());
    if (size == 0) return;
    if (next > size) next = size;
    myPosition = next;
    Show(myPosition);
}

void CConsoleWindow::HistoryForward()
{
    if (!GetInput() || myPosition == 0) return;
    --myPosition;
    if (myPosition == 0) myInput->SetText(std::string());
    else Show(myPosition);
}

} // namespace kest
