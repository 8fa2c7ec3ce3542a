/*
 * Shows choice, file and text dialogs through a replaceable handler. The free Show functions
 * correct the request, call the current handler and check its answer, so callers get a usable
 * result whichever handler is installed. The built-in handler tries zenity when there is a
 * display, then the terminal, and otherwise logs a warning and gives the neutral or cancelled
 * answer. Its zenity helpers tell "the user closed the dialog", which is final, from "zenity did
 * not work", which moves on to the terminal.
 */
#include "kest/platform/dialogs/dialogs.h"
#include "kest/platform/dialogs/system_dialogs.h"

#include "kest/utils/log/log.h"
#include "kest/utils/string/string.h"

#include <cstdlib>
#include <sstream>

#include <sys/stat.h>

namespace kest {

namespace {

// Null stands for the system handler. Not owned: nothing here deletes it.
IDialogHandler* gDialogHandler = nullptr;

IDialogHandler* SystemDialogHandler()
{
    // Never destroyed: a dialog may still be asked for while statics go away.
    static CPosixDialogSystem* system = new CPosixDialogSystem;
    // Keeps a reference to the system object, which therefore has to be created first.
    static CSystemDialogHandler* handler = new CSystemDialogHandler(*system);
    return handler;
}

bool IsValidChoice(const CChoiceBox& box, int choice)
{
    return choice >= 0 && choice < static_cast<int>(box.myButtons.size());
}

} // namespace

// Returns the handler that was in effect, so the result is not null even when none was installed.
// Passing it back later restores the earlier behaviour.
IDialogHandler* SetDialogHandler(IDialogHandler* handler)
{
    IDialogHandler* previous = GetDialogHandler();
    gDialogHandler = handler;
    return previous;
}

IDialogHandler* GetDialogHandler()
{
    return gDialogHandler ? gDialogHandler : SystemDialogHandler();
}

// Returns a valid button index, or -1 for a box without buttons, in which case the handler is not
// called.
int ShowChoiceBox(const CChoiceBox& box)
{
    if (box.myButtons.empty())
    {
        CLog::GetSingletonPtr()->Error() << "ShowChoiceBox() - no buttons in dialog: "
                                         << box.myTitle << std::endl;
        return -1;
    }
    // Handlers index myButtons with myNeutral unchecked, so it is put right in a copy first: 7
    // with three buttons becomes 0.
    CChoiceBox checked = box;
    if (!IsValidChoice(checked, checked.myNeutral)) checked.myNeutral = 0;

    const int choice = GetDialogHandler()->Choose(checked);
    // A handler's answer is not taken on faith: 9 with three buttons gives the neutral one.
    return IsValidChoice(checked, choice) ? choice : checked.myNeutral;
}

// An empty path means cancelled. The file is checked here too, since an installed handler may
// return anything; stat follows symbolic links, so a link to a regular file passes.
std::string ShowOpenFileBox(const COpenFileBox& box)
{
    const std::string path = GetDialogHandler()->OpenFile(box);
    if (path.empty()) return path;
    struct stat info;
    if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
    {
        CLog::GetSingletonPtr()->Warning() << "ShowOpenFileBox() - not an existing file: " << path << std::endl;
        return std::string();
    }
    return path;
}

std::string ShowSaveFileBox(const CSaveFileBox& box)
{
    const std::string path = GetDialogHandler()->SaveFile(box);
    if (path.empty()) return path;
    const size_t slash = path.rfind('/');
    // The slash is kept so that "/a.txt" gives the folder "/" and not an empty name.
    const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    struct stat info;
    // Has to be settled before the condition below, which reuses info for the folder.
    const bool isFolder = stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
    // The path must be absolute, must not end in a slash and must not name a folder, and its
    // folder must exist. "/tmp/a.txt" passes if /tmp is there; "a.txt" and "/tmp/" are refused.
    // The target itself need not exist yet. The last test reads st_mode from the stat call just
    // before it, so their order matters.
    if (path[0] != '/' || slash + 1 == path.size() || isFolder || stat(folder.c_str(), &info) != 0 ||
        !S_ISDIR(info.st_mode))
    {
        CLog::GetSingletonPtr()->Warning() << "ShowSaveFileBox() - not a file in an existing folder: " << path
                                           << std::endl;
        return std::string();
    }
    return path;
}

// The caller's text changes only on success. Each line end character becomes a space, so "a\r\nb"
// comes out with two spaces between the letters.
bool ShowTextBox(const CTextBox& box, std::string& text)
{
    std::string typed = box.myText;
    if (!GetDialogHandler()->EnterText(box, typed)) return false;
    for (char& c : typed)
        if (c == '\n' || c == '\r') c = ' ';
    text = typed;
    return true;
}

void ShowMessageBox(const std::string& title, const std::string& message)
{
    ShowChoiceBox(CChoiceBox(title, message, {"OK"}, 0));
}

// ---------------------------------------------------------------------------

CSystemDialogHandler::CSystemDialogHandler(IDialogSystem& system) : mySystem(system)
{
}

// Expects a box with at least one button and a valid myNeutral, as ShowChoiceBox passes on. A
// zenity that is not found or fails does not end the request; the terminal is tried next.
int CSystemDialogHandler::Choose(const CChoiceBox& box)
{
    if (mySystem.HasDisplay())
    {
        const std::string zenity = mySystem.FindProgram("zenity");
        int choice = box.myNeutral;
        if (!zenity.empty() && ChooseWithZenity(zenity, box, choice)) return choice;
    }
    if (mySystem.IsInputTerminal()) return ChooseOnTerminal(box);
    return Neutral(box, "no dialog can be shown");
}

std::vector<std::string> CSystemDialogHandler::MakeZenityArguments(const std::string& zenityPath,
                                                                   const CChoiceBox& box)
{
    // "--switch" drops zenity's own OK and Cancel; every button is an extra
    // button, which zenity answers by printing its label. "--no-markup" keeps
    // texts such as "a < b" as they are.
    std::vector<std::string> argv = {zenityPath, "--question", "--switch", "--no-markup",
                                     "--title=" + box.myTitle, "--text=" + box.myMessage};
    // The label is joined to its option with "=", so one that begins with dashes is still read as
    // a value.
    for (const std::string& button : box.myButtons) argv.push_back("--extra-button=" + button);
    return argv;
}

// True means the user was asked and choice is set, possibly to the neutral button. False means the
// caller should try another way.
bool CSystemDialogHandler::ChooseWithZenity(const std::string& zenityPath, const CChoiceBox& box,
                                            int& choice)
{
    std::string output;
    int status = -1;
    if (!mySystem.RunProgram(MakeZenityArguments(zenityPath, box), output, status))
    {
        CLog::GetSingletonPtr()->Warning()
            << "CSystemDialogHandler::Choose() - could not start " << zenityPath << std::endl;
        return false;
    }

    // zenity ends the label with a line end.
    while (!output.empty() && (output.back() == '\n' || output.back() == '\r')) output.pop_back();
    // The printed label is compared before the status is looked at, because a status such as 1 is
    // also what a closed dialog gives. Of two equal labels the first wins, and an empty output
    // matches no button.
    for (size_t i = 0; i < box.myButtons.size(); ++i)
    {
        if (!output.empty() && output == box.myButtons[i])
        {
            choice = static_cast<int>(i);
            return true;
        }
    }

    // 0, 1 and 5 are zenity's answers for a dialog that was shown and closed
    // without a button; anything else means it could not show one.
    if (status == 0 || status == 1 || status == 5)
    {
        choice = Neutral(box, "dialog closed without a choice");
        return true;
    }
    CLog::GetSingletonPtr()->Warning() << "CSystemDialogHandler::Choose() - zenity failed with status "
                                       << status << std::endl;
    return false;
}

namespace {

// Serves both open and save, which differ only in "--save". A folder "/home" is passed as
// "/home/", and a filter named Images with *.png as "Images | *.png".
std::vector<std::string> FileSelectionArguments(const std::string& zenityPath, const COpenFileBox& box,
                                                bool save)
{
    std::vector<std::string> argv = {zenityPath, "--file-selection"};
    if (save) argv.push_back("--save");
    if (!box.myTitle.empty()) argv.push_back("--title=" + box.myTitle);
    // A trailing "/" opens the folder itself rather than picking it.
    if (!box.myFolder.empty())
        argv.push_back("--filename=" + box.myFolder + (box.myFolder.back() == '/' ? "" : "/"));
    for (const COpenFileBox::CFilter& filter : box.myFilters)
        argv.push_back("--file-filter=" + filter.myName + " | " + filter.myPattern);
    return argv;
}

// Zenity ends its answer with a line end, which would otherwise become part of the path or text.
// Line ends further inside stay.
void DropLineEnds(std::string& text)
{
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
}

const char* FileCaller(bool save)
{
    return save ? "CSystemDialogHandler::SaveFile()" : "CSystemDialogHandler::OpenFile()";
}

bool IsRegularFile(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

} // namespace

std::vector<std::string> CSystemDialogHandler::MakeZenityArguments(const std::string& zenityPath,
                                                                   const COpenFileBox& box)
{
    return FileSelectionArguments(zenityPath, box, false);
}

std::vector<std::string> CSystemDialogHandler::MakeZenityArguments(const std::string& zenityPath,
                                                                   const CSaveFileBox& box)
{
    return FileSelectionArguments(zenityPath, box, true);
}

std::string CSystemDialogHandler::OpenFile(const COpenFileBox& box)
{
    return PickFile(box, false);
}

std::string CSystemDialogHandler::SaveFile(const CSaveFileBox& box)
{
    return PickFile(box, true);
}

// Empty means cancelled. A zenity dialog the user closed ends the request here with an empty path
// instead of asking again on the terminal.
std::string CSystemDialogHandler::PickFile(const COpenFileBox& box, bool save)
{
    if (mySystem.HasDisplay())
    {
        const std::string zenity = mySystem.FindProgram("zenity");
        std::string path;
        if (!zenity.empty() && PickFileWithZenity(FileSelectionArguments(zenity, box, save), box.myTitle,
                                                  FileCaller(save), path))
            return path;
    }
    if (mySystem.IsInputTerminal()) return PickFileOnTerminal(box, save);
    CLog::GetSingletonPtr()->Warning() << FileCaller(save) << " - no file dialog can be shown, cancelled: "
                                       << box.myTitle << std::endl;
    return std::string();
}

// The result says whether zenity did its work, not whether a file was picked: true with an empty
// path is a cancel, false lets the caller go on to the terminal.
bool CSystemDialogHandler::PickFileWithZenity(const std::vector<std::string>& argv, const std::string& title,
                                              const char* caller, std::string& path)
{
    std::string output;
    int status = -1;
    if (!mySystem.RunProgram(argv, output, status))
    {
        CLog::GetSingletonPtr()->Warning() << caller << " - could not start " << argv[0] << std::endl;
        return false;
    }
    if (status == 0)
    {
        DropLineEnds(output);
        path = output;
        return true;
    }
    // 1 and 5: shown and closed (or timed out) without a file.
    if (status == 1 || status == 5)
    {
        *CLog::GetSingletonPtr() << caller << " - cancelled: " << title << std::endl;
        path.clear();
        return true;
    }
    CLog::GetSingletonPtr()->Warning() << caller << " - zenity failed with status " << status << std::endl;
    return false;
}

// An empty line or the end of input cancels at once; a missing file when opening uses up one of
// TERMINAL_ATTEMPTS tries.
std::string CSystemDialogHandler::PickFileOnTerminal(const COpenFileBox& box, bool save)
{
    mySystem.WriteTerminal("\n" + box.myTitle + "\nFolder: " + box.myFolder + "\n");
    for (int attempt = 0; attempt < TERMINAL_ATTEMPTS; ++attempt)
    {
        mySystem.WriteTerminal("File name (Enter: cancel): ");
        std::string line;
        if (!mySystem.ReadTerminalLine(line)) break;
        const std::string answer = Trim(line);
        if (answer.empty()) break;

        std::string path = answer;
        // A relative answer is taken from the box's folder: "a.xml" in "/data" gives
        // "/data/a.xml". An absolute one stays as typed, as does any answer when the box has no
        // folder.
        if (path[0] != '/' && !box.myFolder.empty())
            path = box.myFolder + (box.myFolder.back() == '/' ? "" : "/") + answer;
        // A file to save may be new, so its path is returned unchecked; ShowSaveFileBox examines
        // it afterwards.
        if (save || IsRegularFile(path)) return path;
        mySystem.WriteTerminal("No such file: " + path + "\n");
    }
    *CLog::GetSingletonPtr() << FileCaller(save) << " - cancelled on the terminal: " << box.myTitle << std::endl;
    return std::string();
}

// Accepts the shown number, the label in any case, or Enter for the neutral button. The prompt
// reads myButtons[myNeutral] directly, so the index must already be valid.
int CSystemDialogHandler::ChooseOnTerminal(const CChoiceBox& box)
{
    std::ostringstream prompt;
    prompt << "\n" << box.myTitle << "\n" << box.myMessage << "\n";
    for (size_t i = 0; i < box.myButtons.size(); ++i)
        prompt << "  [" << (i + 1) << "] " << box.myButtons[i];
    prompt << "\n";
    mySystem.WriteTerminal(prompt.str());

    for (int attempt = 0; attempt < TERMINAL_ATTEMPTS; ++attempt)
    {
        mySystem.WriteTerminal("Choose 1-" + std::to_string(box.myButtons.size()) +
                               " (Enter: " + box.myButtons[box.myNeutral] + "): ");
        std::string line;
        if (!mySystem.ReadTerminalLine(line)) return Neutral(box, "end of terminal input");

        const std::string answer = Trim(line);
        // Enter is a deliberate answer and returns without the warning that Neutral logs.
        if (answer.empty()) return box.myNeutral;
        // At most five digits, so atoi cannot overflow. With three buttons "2" gives index 1,
        // while "0" and "7" are out of range and go on to the label comparison, where a button
        // named by a number can still match.
        if (answer.size() < 6 && answer.find_first_not_of("0123456789") == std::string::npos)
        {
            const int number = std::atoi(answer.c_str());
            if (number >= 1 && number <= static_cast<int>(box.myButtons.size())) return number - 1;
        }
        for (size_t i = 0; i < box.myButtons.size(); ++i)
            if (ToLower(answer) == ToLower(box.myButtons[i])) return static_cast<int>(i);
    }
    return Neutral(box, "no valid answer on the terminal");
}

std::vector<std::string> CSystemDialogHandler::MakeZenityArguments(const std::string& zenityPath,
                                                                   const CTextBox& box)
{
    return {zenityPath, "--entry", "--title=" + box.myTitle, "--text=" + box.myMessage, "--entry-text=" + box.myText};
}

// Returns false for a cancel. Only a negative zenity result leads on to the terminal; a dialog the
// user closed is final.
bool CSystemDialogHandler::EnterText(const CTextBox& box, std::string& text)
{
    if (mySystem.HasDisplay())
    {
        const std::string zenity = mySystem.FindProgram("zenity");
        const int typed = zenity.empty() ? -1 : EnterTextWithZenity(zenity, box, text);
        if (typed >= 0) return typed == 1;
    }
    if (mySystem.IsInputTerminal()) return EnterTextOnTerminal(box, text);
    CLog::GetSingletonPtr()->Warning() << "CSystemDialogHandler::EnterText() - no dialog can be shown, cancelled: "
                                       << box.myTitle << std::endl;
    return false;
}

// Returns 1 for an entered text, 0 for a cancel and -1 when zenity could not show the dialog. text
// is written only for 1.
int CSystemDialogHandler::EnterTextWithZenity(const std::string& zenityPath, const CTextBox& box, std::string& text)
{
    std::string output;
    int status = -1;
    if (!mySystem.RunProgram(MakeZenityArguments(zenityPath, box), output, status))
    {
        CLog::GetSingletonPtr()->Warning()
            << "CSystemDialogHandler::EnterText() - could not start " << zenityPath << std::endl;
        return -1;
    }
    if (status == 0)
    {
        // An empty entry that was confirmed still counts as a text, unlike in the file dialog,
        // where empty means cancelled.
        DropLineEnds(output);
        text = output;
        return 1;
    }
    // 1 and 5: shown and closed (or timed out) without a text.
    if (status == 1 || status == 5) return 0;
    CLog::GetSingletonPtr()->Warning() << "CSystemDialogHandler::EnterText() - zenity failed with status " << status
                                       << std::endl;
    return -1;
}

bool CSystemDialogHandler::EnterTextOnTerminal(const CTextBox& box, std::string& text)
{
    mySystem.WriteTerminal("\n" + box.myTitle + "\n" + box.myMessage + "\n");
    mySystem.WriteTerminal("Text (Enter: keep \"" + box.myText + "\"): ");
    std::string line;
    if (!mySystem.ReadTerminalLine(line)) return false;
    // The line is not trimmed, so typed spaces are kept, and a line of blanks replaces the
    // suggested text. Only a wholly empty line keeps it.
    text = line.empty() ? box.myText : line;
    return true;
}

// Logs why the user's own choice is missing, so an answer given on their behalf can be traced.
// Needs a valid myNeutral.
int CSystemDialogHandler::Neutral(const CChoiceBox& box, const std::string& why)
{
    CLog::GetSingletonPtr()->Warning() << "CSystemDialogHandler::Choose() - " << why
                                       << ", answering \"" << box.myButtons[box.myNeutral]
                                       << "\" to: " << box.myTitle << std::endl;
    return box.myNeutral;
}

} // namespace kest
