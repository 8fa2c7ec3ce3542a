// The login, connecting, register and play-offline boxes in the real root
// task and pop-up handler, typed into with keyboard events and talking to
// the local web service (real HTTP): what each box shows, where the focus
// goes, what a log in, a refused log in, a refused registration and an
// upload asked for while logged out lead to, and what the boxes remember.
#include "quillo_full/online/loginboxes/loginboxes.h"

#include "kest/gfx/core/pixelbuffer.h"
#include "kest/platform/shell/shell.h"
#include "kest/tasks/fakethread.h"
#include "kest/testing/logcapture.h"
#include "kest/ui/event.h"
#include "kest/utils/filesystem/filesystem.h"
#include "quillo_full/base/gameutils/gameutils.h"
#include "quillo_full/base/md5/md5.h"
#include "quillo_full/flow/popups/messagebox.h"
#include "quillo_full/flow/popups/tests/popuptest.h"
#include "quillo_full/flow/popups/uploadbox.h"
#include "quillo_full/online/updater/updatedownloader.h"
#include "quillo_full/online/userinfo/userinfo.h"
#include "quillo_full/online/webapi/tests/servicehelpers.h"
#include "quillo_full/online/webapi/webapi.h"
#include "quillo_full/online/webapi/webtransfer.h"
#include "quillo_full/online/webcache/webfilecache.h"
#include "quillo_full/online/webinterface/webinterface.h"
#include "quillo_full/world/document/levelpicture/levelpicture.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <thread>

namespace {

using namespace quillo;
using quillo_test::Strings;
using Clock = std::chrono::steady_clock;

const char* const kEmail = "ann@example.org";
const char* const kPassword = "secret";

const char* const kBoxSprites[] = {
    "login_box_background",  "login_box_description", "login_box_input_desc",   "login_box_input",
    "login_box_wide_button", "login_box_small_button", "login_box_trouble",     "login_box_remember_me",
    "connecting_to_description", "connecting_to_email", "connecting_to_spiral", "register_background",
    "register_description",  "register_input_desc",   "register_input",         "register_small_button",
    "register_agree_terms",  "register_checkbox",     "offline_background",     "offline_text",
    "offline_small_button",  "offline_wide_button",   "offline_remember_me"};

std::string L(const char* key) { return Localize(key); }
std::string Label(kest::ui::CWidget* widget) { return widget->GetSprite()->GetText(); }

// The sub-task under the boxes: keeps the lines it is sent.
class CLineRecorderSubTask : public kest::CTask
{
public:
    static Strings& Lines()
    {
        static Strings lines;
        return lines;
    }
    bool Init() override { return true; }
    bool InitWithParameters(kest::CConsoleArgs*) override { return true; }
    void Update() override {}
    bool ExecuteCommand(const std::string& line) override
    {
        Lines().push_back(line);
        return true;
    }
};

std::vector<std::string>& OpenedPages()
{
    static std::vector<std::string> pages;
    return pages;
}

bool RecordPage(const std::vector<std::string>& argv)
{
    if (argv.size() == 2) OpenedPages().push_back(argv[1]);
    return true;
}

class LoginBoxesTest : public quillo_test::PopUpTest
{
protected:
    void SetUp() override
    {
        PopUpTest::SetUp();
        if (HasFatalFailure()) return;
        const int port = quillo_test::ServicePort();
        ASSERT_GT(port, 0) << "the web service fixture did not start";
        mySpace.reset(new quillo_test::CServiceSpace(port, quillo_test::TestSpace()));
        ASSERT_TRUE(mySpace->Configure(
            R"({"accounts": [{"email": "ann@example.org", "user": "Ann", "password": "secret"}]})"));
        for (const char* name : kBoxSprites)
            ASSERT_TRUE(kest_test::WriteText(myWork.Path(std::string("data/gfx/ui/") + name + ".xml"),
                                             "<Sprite type=\"sprite_text\"><ImageRect x=\"0\" y=\"0\" w=\"100\" "
                                             "h=\"20\"/><Z>40</Z><Text></Text><FontFile>nothing</FontFile></Sprite>\n"));
        std::filesystem::create_directories(myWork.Path("updates"));
        ASSERT_TRUE(kest_test::WriteText(myWork.Path("updates/server.xml"),
                                         "<Server crypted=\"0\"><ServerAddress>" + mySpace->Base() +
                                             "</ServerAddress><UpdateServer>" + mySpace->Base() +
                                             "update.php</UpdateServer></Server>"));
        ASSERT_TRUE(kest_test::WriteText(myWork.Path("version.xml"),
                                         "<VersionInfo current_version=\"1.0.0\"></VersionInfo>"));
        std::remove(kest::GetUserDataPath(UserInfo::FILE_NAME).c_str());
        STransferLimits limits;
        limits.postTimeoutMs = 30000;
        limits.downloadTimeoutMs = 30000;
        SetTransferLimits(limits);
        Options().automaticUpdates = false;
        Options().playOffline = false;
        CLineRecorderSubTask::Lines().clear();
        // The menu under the boxes keeps the lines it is sent.
        SetSubTaskMaker("Menu", [] { return new CLineRecorderSubTask; });
        root->StartSubTask("Menu", nullptr);
        SetPopUpHandlerMaker([this] { return myHandler = new CPopUpHandler; });
        InstallLoginBoxes();
        // The web interface's lines are kept, and run as the game runs them.
        CWebInterface::SetLineRunner([this](const std::string& line) {
            myWebLines.push_back(line);
            ExecuteCommand(line);
        });
        OpenedPages().clear();
        kest::SetShellLauncher(&RecordPage);
        myLog.reset(new kest_test::CLogCapture);
    }

    void TearDown() override
    {
        // The boxes go with the root task; their closing work still reaches
        // the web interface.
        PopUpTest::TearDown();
        CWebInterface::Delete();
        kest::RunFakeThreads(0);
        CWebApiData::ShutDown();
        ShutDownUpdateWorkers();
        CWebFileCache::Delete();
        CWebInterface::SetLineRunner(nullptr);
        SetTransferLimits(STransferLimits());
        kest::SetShellLauncher(nullptr);
        Options().playOffline = false;
        myLog.reset();
        if (mySpace) mySpace->Reset();
    }

    static GameOptions& Options() { return *CGlobalOptions::GetSingletonPtr()->myGame; }
    static CWebInterface* Web() { return CWebInterface::GetSingletonPtr(); }
    static bool LoggedIn() { return CWebApiData::GetSingletonPtr()->GetWebUser().loggedIn; }

    IPopUpWindow* Current() const { return root->HasPopUp() ? myHandler->GetCurrent() : nullptr; }
    template <class TBox>
    TBox* CurrentAs() const
    {
        return dynamic_cast<TBox*>(Current());
    }

    // Frames of the root task (17 ms each) with poller steps between them,
    // until done (false after a minute of real time).
    bool PumpUntil(const std::function<bool()>& done)
    {
        const Clock::time_point start = Clock::now();
        while (!done())
        {
            if (Clock::now() - start > std::chrono::seconds(60)) return false;
            Frame();
            kest::RunFakeThreads(0);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }
    // Until the current box is one of TBox and rests.
    template <class TBox>
    TBox* RestingBox()
    {
        if (!PumpUntil([this] { return CurrentAs<TBox>() && !Current()->IsMoving(); })) return nullptr;
        return CurrentAs<TBox>();
    }
    bool PumpUntilAnswered()
    {
        return PumpUntil([] { return Web()->GetPendingOperation() == CWebInterface::PENDING_NONE; });
    }

    static void Key(int key, unsigned char character = 0)
    {
        kest::ui::CKeyboardEvent down(kest::ui::EVENT_KEY_DOWN, key, character);
        Desktop()->HandleEvent(down);
        kest::ui::CKeyboardEvent up(kest::ui::EVENT_KEY_UP, key, character);
        Desktop()->HandleEvent(up);
    }
    static void Type(const std::string& text)
    {
        for (char c : text) Key(0, static_cast<unsigned char>(c));
    }

    Strings TakeWebLines()
    {
        Strings taken;
        taken.swap(myWebLines);
        return taken;
    }
    static std::string UserInfoFile() { return kest_test::ReadText(kest::GetUserDataPath(UserInfo::FILE_NAME)); }

    // The login box opened by its console line, e-mail and password typed,
    // remember-me as asked, Return in the password field.
    void LogInThroughTheBox(const std::string& email, const std::string& password, bool rememberMe)
    {
        Run("Game::OpenPopUp(popup_login)");
        CLoginBox* box = RestingBox<CLoginBox>();
        ASSERT_NE(box, nullptr);
        if (box->GetEmailInput()->GetText().empty())
        {
            ASSERT_EQ(kest::ui::GetFocusWidget(), box->GetEmailInput());
            Type(email);
            Key(kest::ui::TEXT_KEY_TAB);
        }
        ASSERT_EQ(kest::ui::GetFocusWidget(), box->GetPasswordInput());
        Type(password);
        box->GetRememberMe()->SetChecked(rememberMe);
        TakeWebLines();
        Key(kest::ui::TEXT_KEY_RETURN);
    }

    std::string MakeLevelPicture(const std::string& name)
    {
        kest::CPixelBuffer buffer(LEVEL_PICTURE_WIDTH, LEVEL_PICTURE_HEIGHT);
        for (int y = 0; y < buffer.height; ++y)
            for (int x = 0; x < buffer.width; ++x) buffer.At(x, y) = 0xff000000u | (x * 5u & 255u) << 8;
        const std::string path = myWork.Path(name);
        EXPECT_TRUE(WriteLevelPicture(path, "<Level version=\"1.8.0\"><LevelData><Name>Hill</Name></LevelData></Level>",
                                      {&buffer, buffer.width, buffer.height}));
        return path;
    }

    std::unique_ptr<quillo_test::CServiceSpace> mySpace;
    CPopUpHandler* myHandler = nullptr;
    Strings myWebLines;
    std::unique_ptr<kest_test::CLogCapture> myLog;
};

TEST_F(LoginBoxesTest, TheLoginBoxShowsItsPartsFillsInTheRememberedLoginAndTabsBetweenItsFields)
{
    Run("Game::OpenPopUp(popup_login)");
    CLoginBox* box = CurrentAs<CLoginBox>();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->GetName(), "login_box");
    EXPECT_EQ(box->GetRect().y, -300);
    ASSERT_EQ(box->GetDecorations().size(), 4u);
    EXPECT_EQ(Label(box->GetDecorations()[1]), L("LOL_YOU_MUST_BE"));
    EXPECT_EQ(Label(box->GetDecorations()[2]), L("LOL_EMAIL"));
    EXPECT_EQ(Label(box->GetLoginButton()), L("LOL_LOGIN"));
    EXPECT_EQ(Label(box->GetRememberMe()), L("LOL_REMEMBER_ME"));
    EXPECT_EQ(box->GetPasswordInput()->GetRect().x - box->GetRect().x, 250);
    // Nothing remembered: an empty form, the focus in the e-mail field.
    EXPECT_EQ(box->GetEmailInput()->GetText(), "");
    EXPECT_FALSE(box->GetRememberMe()->IsChecked());
    EXPECT_EQ(kest::ui::GetFocusWidget(), box->GetEmailInput());
    Type("ann");
    Key(kest::ui::TEXT_KEY_TAB);
    EXPECT_EQ(kest::ui::GetFocusWidget(), box->GetPasswordInput());
    Type("hidden");
    // The password shows as stars and never as itself.
    EXPECT_EQ(Label(box->GetPasswordInput()), "******");
    Key(kest::ui::TEXT_KEY_TAB);
    EXPECT_EQ(kest::ui::GetFocusWidget(), box->GetEmailInput());
    // With neither field in focus Tab does nothing.
    box->SetFocus(box->GetLoginButton());
    box->FocusOther();
    EXPECT_EQ(kest::ui::GetFocusWidget(), box->GetLoginButton());

    // The trouble page of the configured service; the box stays.
    box->GetTroubleButton()->myClicked.Emit();
    EXPECT_EQ(OpenedPages(), (Strings{mySpace->Base() + "lost_password.php"}));

    // Escape while sliding is dropped; once the box rests it closes it.
    box->SetFocus(box->GetEmailInput());
    Key(kest::ui::TEXT_KEY_ESCAPE);
    EXPECT_FALSE(box->IsClosed());
    ASSERT_EQ(RestingBox<CLoginBox>(), box);
    Key(kest::ui::TEXT_KEY_ESCAPE);
    ASSERT_TRUE(FramesUntilNoPopUp());
    // The box remembered what was typed, but no password without remember-me.
    EXPECT_EQ(Web()->GetUserInfo().email, "ann");
    EXPECT_EQ(Web()->GetUserInfo().password, "");
    EXPECT_EQ(UserInfoFile().find("hidden"), std::string::npos);

    // Opened again: the address filled in, the focus in the password field.
    Run("Game::OpenPopUp(popup_login)");
    box = CurrentAs<CLoginBox>();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->GetEmailInput()->GetText(), "ann");
    EXPECT_EQ(kest::ui::GetFocusWidget(), box->GetPasswordInput());
    EXPECT_TRUE(myWebLines.empty());
    EXPECT_TRUE(mySpace->Requests().empty());
}

TEST_F(LoginBoxesTest, AGoodPasswordLogsInAndRemembersOnlyItsDigest)
{
    LogInThroughTheBox(kEmail, kPassword, true);
    // The connecting box replaces the login box while the service answers.
    CConnectingToBox* connecting = CurrentAs<CConnectingToBox>();
    ASSERT_NE(connecting, nullptr);
    ASSERT_EQ(connecting->GetDecorations().size(), 3u);
    EXPECT_EQ(Label(connecting->GetDecorations()[0]), L("LOL_CONNECTING_TO..."));
    EXPECT_EQ(Label(connecting->GetDecorations()[1]), kEmail);
    ASSERT_TRUE(PumpUntilAnswered());
    EXPECT_EQ(TakeWebLines(),
              (Strings{"Game::OpenPopUp(\"popup_connecting\", \"" + L("LOL_CONNECTING_TO...") + "\", \"" + kEmail + "\")",
                       "Game::ClosePopUp();Game::RefreshLogin()", "Game::RefreshLogin()"}));
    EXPECT_TRUE(LoggedIn());
    EXPECT_EQ(CLineRecorderSubTask::Lines(), (Strings{"RefreshLogin()", "RefreshLogin()"}));
    ASSERT_TRUE(FramesUntilNoPopUp());

    // The login box is gone and wrote the login: the digest, scrambled,
    // under the password element; the password itself nowhere.
    const std::string file = UserInfoFile();
    EXPECT_NE(file.find("<" + UserInfoPasswordElement() + ">"), std::string::npos) << file;
    EXPECT_EQ(file.find(kPassword), std::string::npos);
    EXPECT_EQ(file.find(Md5Hex(kPassword)), std::string::npos);
    const UserInfo read = LoadUserInfo();
    EXPECT_TRUE(read.rememberMe);
    EXPECT_EQ(read.email, kEmail);
    EXPECT_EQ(read.password, Md5Hex(kPassword));
    for (const std::string& line : myLog->Texts()) EXPECT_EQ(line.find(kPassword), std::string::npos) << line;
}

TEST_F(LoginBoxesTest, AWrongPasswordShowsTheMessageAndItsOkOpensTheBoxAgain)
{
    LogInThroughTheBox(kEmail, "wrong", false);
    ASSERT_TRUE(PumpUntilAnswered());
    EXPECT_FALSE(LoggedIn());
    CMessageBox* message = RestingBox<CMessageBox>();
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(Label(message->GetMessageLabel()), L("LOL_SORRY,_EMAIL_ADDRESS"));
    EXPECT_TRUE(myLog->Has("Login failed :("));
    // Without remember-me the file holds no password element.
    EXPECT_EQ(UserInfoFile().find("<" + UserInfoPasswordElement() + ">"), std::string::npos) << UserInfoFile();

    Run("Game::EnterPressed()");
    CLoginBox* box = RestingBox<CLoginBox>();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->GetEmailInput()->GetText(), kEmail);
    EXPECT_EQ(box->GetPasswordInput()->GetText(), "");
    EXPECT_EQ(kest::ui::GetFocusWidget(), box->GetPasswordInput());

    // Empty fields are the web interface's to refuse: its message, no request.
    box->GetEmailInput()->SetText("");
    const int requests = static_cast<int>(mySpace->Requests().size());
    box->GetLoginButton()->myClicked.Emit();
    message = RestingBox<CMessageBox>();
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(Label(message->GetMessageLabel()), L("LOL_PLEASE_ENTER_A"));
    EXPECT_EQ(static_cast<int>(mySpace->Requests().size()), requests);
}

TEST_F(LoginBoxesTest, ARememberedLoginThatFailsAtTheMenuOpensTheBoxThroughItsMessage)
{
    UserInfo remembered;
    remembered.email = kEmail;
    remembered.password = Md5Hex("an old password");
    remembered.rememberMe = true;
    ASSERT_TRUE(SaveUserInfo(remembered));
    Web()->AutoLogin();
    // Silent: no connecting box while it runs.
    EXPECT_FALSE(root->HasPopUp());
    ASSERT_TRUE(PumpUntilAnswered());
    CMessageBox* message = RestingBox<CMessageBox>();
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(Label(message->GetMessageLabel()), L("LOL_SORRY,_EMAIL_ADDRESS"));
    message->GetOkButton()->myClicked.Emit();
    CLoginBox* box = RestingBox<CLoginBox>();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->GetEmailInput()->GetText(), kEmail);
    EXPECT_TRUE(box->GetRememberMe()->IsChecked());

    // Nothing remembered: the menu's automatic log in opens the box at once.
    Run("Game::ClosePopUp()");
    ASSERT_TRUE(FramesUntilNoPopUp());
    ASSERT_TRUE(SaveUserInfo(UserInfo()));
    CWebInterface::Delete();
    Web()->AutoLogin();
    EXPECT_NE(CurrentAs<CLoginBox>(), nullptr);
}

TEST_F(LoginBoxesTest, RegisteringATakenAddressShowsTheServicesErrorAndTheBoxKeepsTheForm)
{
    Run("Game::OpenPopUp(popup_login)");
    CLoginBox* login = RestingBox<CLoginBox>();
    ASSERT_NE(login, nullptr);
    login->GetRegisterButton()->myClicked.Emit();
    CRegisterBox* box = RestingBox<CRegisterBox>();
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(box->IsSkipMode());
    EXPECT_EQ(box->GetRect().x, 265);
    EXPECT_EQ(box->GetRect().y, 249);
    ASSERT_EQ(box->GetDecorations().size(), 6u);
    EXPECT_EQ(Label(box->GetDecorations()[5]), L("LOL_RE-TYPE_PASSWORD"));
    EXPECT_EQ(Label(box->GetSubmitButton()), L("LOL_SUBMIT"));

    // Typed field by field; Tab from the last field goes back to the first.
    const std::pair<kest::ui::CTextInputWidget*, const char*> fields[] = {
        {box->GetEmailInput(), kEmail},
        {box->GetUserNameInput(), "Ann2"},
        {box->GetPasswordInput(), "pw"},
        {box->GetPasswordAgainInput(), "pw"}};
    for (const auto& field : fields)
    {
        EXPECT_EQ(kest::ui::GetFocusWidget(), field.first);
        Type(field.second);
        Key(kest::ui::TEXT_KEY_TAB);
    }
    EXPECT_EQ(kest::ui::GetFocusWidget(), box->GetEmailInput());
    EXPECT_EQ(Label(box->GetPasswordAgainInput()), "**");
    box->GetAgreeCheckbox()->SetChecked(true);
    box->GetTermsButton()->myClicked.Emit();
    EXPECT_EQ(OpenedPages(), (Strings{mySpace->Base() + "terms_of_use.php"}));

    // Return in any field submits.
    box->SetFocus(box->GetUserNameInput());
    TakeWebLines();
    Key(kest::ui::TEXT_KEY_RETURN);
    EXPECT_NE(CurrentAs<CConnectingToBox>(), nullptr);
    ASSERT_TRUE(PumpUntilAnswered());
    CMessageBox* message = RestingBox<CMessageBox>();
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(Label(message->GetMessageLabel()), "* already in use\n* try another\n");
    EXPECT_EQ(mySpace->PartValue("user"), "Ann2");
    EXPECT_EQ(mySpace->PartValue("pass"), Md5Hex("pw"));

    // OK: the register box again, with what was typed.
    message->Accept();
    box = RestingBox<CRegisterBox>();
    ASSERT_NE(box, nullptr);
    for (std::size_t i = 0; i < 4; ++i)
    {
        kest::ui::CTextInputWidget* const now[] = {box->GetEmailInput(), box->GetUserNameInput(),
                                                   box->GetPasswordInput(), box->GetPasswordAgainInput()};
        EXPECT_EQ(now[i]->GetText(), fields[i].second) << i;
    }
    EXPECT_TRUE(box->GetAgreeCheckbox()->IsChecked());
    // Skip, outside skip mode, goes back to the login box.
    box->GetSkipButton()->myClicked.Emit();
    EXPECT_NE(RestingBox<CLoginBox>(), nullptr);
    EXPECT_TRUE(CLineRecorderSubTask::Lines().empty());
}

TEST_F(LoginBoxesTest, TheWelcomesRegisterBoxSkipsOnEveryCloseRequestAndOnSkip)
{
    Run("Game::OpenPopUpSoft(popup_register, 543, 371)");
    CRegisterBox* box = CurrentAs<CRegisterBox>();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->IsSkipMode());
    EXPECT_EQ(box->GetRect().x, 543);
    EXPECT_EQ(box->GetRect().y, -400);
    // Still sliding: the box stays, the skip line runs all the same, and
    // the box goes once it rests (the welcome closes it when its own fade
    // ends, however far the slide is).
    Run("Game::ClosePopUp()");
    Run("Game::ClosePopUp()");
    EXPECT_EQ(CurrentAs<CRegisterBox>(), box);
    EXPECT_EQ(CLineRecorderSubTask::Lines(), (Strings{"SkipRegisteration()", "SkipRegisteration()"}));
    ASSERT_TRUE(FramesUntilNoPopUp());
    EXPECT_EQ(CLineRecorderSubTask::Lines().size(), 3u);

    // At rest, Skip runs the line and leaves the closing to the welcome.
    Run("Game::OpenPopUpSoft(popup_register, 543, 371)");
    box = RestingBox<CRegisterBox>();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->GetRect().y, 370);
    CLineRecorderSubTask::Lines().clear();
    box->GetSkipButton()->myClicked.Emit();
    EXPECT_EQ(CLineRecorderSubTask::Lines(), (Strings{"SkipRegisteration()"}));
    EXPECT_EQ(CurrentAs<CRegisterBox>(), box);
    // Outside skip mode a close while sliding is dropped, as for the login box.
    Run("Game::OpenPopUp(popup_register)");
    CRegisterBox* plain = CurrentAs<CRegisterBox>();
    ASSERT_NE(plain, nullptr);
    Run("Game::ClosePopUp()");
    EXPECT_EQ(RestingBox<CRegisterBox>(), plain);
}

TEST_F(LoginBoxesTest, PlayingOfflineTakesThePermanentChoiceAndTheMenuThenAsksNothing)
{
    for (const bool permanently : {false, true})
    {
        SCOPED_TRACE(permanently);
        Options().playOffline = !permanently;
        Run("Game::OpenPopUp(popup_login)");
        CLoginBox* login = RestingBox<CLoginBox>();
        ASSERT_NE(login, nullptr);
        login->GetPlayOfflineButton()->myClicked.Emit();
        COfflineBox* box = RestingBox<COfflineBox>();
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(Label(box->GetPermanentlyOffline()), L("LOL_PERMANENTLY_OFFLINE"));
        EXPECT_FALSE(box->GetPermanentlyOffline()->IsChecked());
        // Cancel goes back to the login box, once.
        box->GetCancelButton()->myClicked.Emit();
        login = RestingBox<CLoginBox>();
        ASSERT_NE(login, nullptr);
        login->GetPlayOfflineButton()->myClicked.Emit();
        box = RestingBox<COfflineBox>();
        ASSERT_NE(box, nullptr);
        box->GetPermanentlyOffline()->SetChecked(permanently);
        box->GetPlayOfflineButton()->myClicked.Emit();
        EXPECT_EQ(Options().playOffline, permanently);
        ASSERT_TRUE(FramesUntilNoPopUp());
    }
    // The next start's automatic log in: no box, no request.
    TakeWebLines();
    CWebInterface::Delete();
    Web()->AutoLogin();
    EXPECT_TRUE(TakeWebLines().empty());
    EXPECT_FALSE(root->HasPopUp());
    EXPECT_TRUE(mySpace->Requests().empty());
}

TEST_F(LoginBoxesTest, AnUploadAskedForWhileLoggedOutLogsInFirstAndThenUploads)
{
    const std::string picture = MakeLevelPicture("hill.png");
    SetUploadService([](const SUploadRequest& request) {
        Web()->Upload(request.levelFile, request.levelName, request.description, request.tags);
    });
    Web()->UploadLevel(picture);
    EXPECT_EQ(Web()->GetPendingCommand(), "Game::OpenPopUp(\"popup_upload\", \"" + picture + "\")");
    CLoginBox* login = RestingBox<CLoginBox>();
    ASSERT_NE(login, nullptr);
    Type(kEmail);
    Key(kest::ui::TEXT_KEY_TAB);
    Type(kPassword);
    login->GetLoginButton()->myClicked.Emit();
    ASSERT_TRUE(PumpUntilAnswered());
    ASSERT_TRUE(LoggedIn());

    // Right after the log in: the upload box for the same file.
    CUpload* upload = RestingBox<CUpload>();
    ASSERT_NE(upload, nullptr);
    EXPECT_EQ(Web()->GetPendingCommand(), "");
    Type("Hill");
    upload->GetTagsInput()->SetText("green");
    upload->GetUploadButton()->myClicked.Emit();
    CConnectingToBox* connecting = CurrentAs<CConnectingToBox>();
    ASSERT_NE(connecting, nullptr);
    EXPECT_EQ(Label(connecting->GetDecorations()[0]), L("LOL_UPLOADING_LEVEL..."));
    EXPECT_EQ(Label(connecting->GetDecorations()[1]), "Hill");
    ASSERT_TRUE(PumpUntilAnswered());
    CMessageBox* shared = RestingBox<CMessageBox>();
    ASSERT_NE(shared, nullptr);
    // The message ends with the id the service keeps the level under.
    const std::string told = L("LOL_YOUR_LEVEL_HAS") + "\n" + L("LOL_ITS_ID_IS") + " ";
    EXPECT_EQ(Label(shared->GetMessageLabel()).rfind(told, 0), 0u) << Label(shared->GetMessageLabel());
    EXPECT_GT(Label(shared->GetMessageLabel()).size(), told.size());
    int withFile = 0;
    for (const Strings& parts : mySpace->PartsOf("/api_brelvox.php"))
        withFile += std::find(parts.begin(), parts.end(), "file<") != parts.end();
    EXPECT_EQ(withFile, 1);
    EXPECT_EQ(mySpace->PartValue("levelname"), "Hill");
    EXPECT_EQ(mySpace->PartValue("tags"), "green");
    SetUploadService(nullptr);
}

TEST_F(LoginBoxesTest, AConnectingBoxClosedWhileItSlidesInGoesOnceItRests)
{
    Run("Game::OpenPopUp(\"popup_connecting\", \"Connecting\", \"ann\")");
    CConnectingToBox* box = CurrentAs<CConnectingToBox>();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->GetName(), "connecting_to");
    Frame();
    ASSERT_TRUE(box->IsMoving());
    // The service answered at once: the web interface's close comes now.
    Run("Game::ClosePopUp()");
    EXPECT_EQ(CurrentAs<CConnectingToBox>(), box);
    ASSERT_TRUE(FramesUntilNoPopUp());
}

TEST_F(LoginBoxesTest, ABoxTakenAwayWithTheDesktopDoesItsClosingWorkOnce)
{
    // The UI task stops before the game: the desktop goes with every box
    // on it while the handler still holds them.
    Run("Game::OpenPopUp(popup_login)");
    ASSERT_NE(RestingBox<CLoginBox>(), nullptr);
    Type("ann");
    Run("Game::OpenPopUp(popup_offline)");
    ASSERT_NE(myHandler->GetLeaving(), nullptr);
    kest::CStaticSingleton<kest::ui::CDesktopWidget>::Delete();
    EXPECT_EQ(Web()->GetUserInfo().email, "ann");
    EXPECT_EQ(myHandler->GetCurrent(), nullptr);
    EXPECT_EQ(myHandler->GetLeaving(), nullptr);
    ASSERT_TRUE(root->HasPopUp());
    // The root task's end (TearDown) deletes the handler: nothing is
    // deleted twice.
}

} // namespace
