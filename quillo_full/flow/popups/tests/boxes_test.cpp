// The boxes: the options box (languages, volumes, screen size, what it
// stores and applies when it goes), the message box's link, the upload box's
// fields and service, and the slide show's timing and its line at the end.
#include "quillo_full/flow/popups/tests/popuptest.h"

#include "kest/utils/filesystem/filesystem.h"
#include "kest/utils/xml/xmlnode.h"
#include "kest/utils/xml/xmlparser.h"
#include "kest/utils/xml/xmlserialize.h"
#include "quillo_full/flow/popups/messagebox.h"
#include "quillo_full/flow/popups/optionsbox.h"
#include "quillo_full/flow/popups/slideshow.h"
#include "quillo_full/flow/popups/uploadbox.h"


using namespace quillo;
using quillo_test::LinesTo;
using quillo_test::PopUpTest;
using quillo_test::Strings;

namespace {

GameOptions& Options() { return *CGlobalOptions::GetSingletonPtr()->myGame; }

std::string Label(kest::ui::CWidget* widget) { return widget->GetSprite()->GetText(); }

// Gives each options test the same start, which its expected values rest on: sound at 1.0, music
// at 0.5, a width of 640, and automatic updates off so that closing the box starts no download.
class OptionsBoxTest : public PopUpTest
{
protected:
    void SetUp() override
    {
        PopUpTest::SetUp();
        GameOptions& options = Options();
        options.soundFxVolume = 1.0f;
        options.musicVolume = 0.5f;
        options.resolution = 640;
        // The height is 0 on purpose of the label check: "640 x 480" has to come from the slider's
        // preset, not from this value.
        options.resolutionY = 0;
        options.fullscreen = 0;
        options.automaticUpdates = false;
        options.touchpadControlsInUse = true;
    }
};

// Checks that building the box fills its widgets from the stored options, and that of the two
// volumes just the music, at 0.5, sends a line while the sound at 1.0 stays silent.
TEST_F(OptionsBoxTest, LoadsTheOptionsAndSendsOnlyTheVolumesThatDiffer)
{
    CPopUpWindowPtr handle(new COptionsBox(Desktop()));
    COptionsBox* box = dynamic_cast<COptionsBox*>(handle.Get());
    // No MoveIn has been asked for, so the box still rests at its hidden place above the screen.
    EXPECT_EQ(box->GetRect().y, -600);
    EXPECT_EQ(LinesTo()["Audio"], (Strings{"SetMusicVolume(0.5)"}));
    // The slider does not hold the width itself but one value for each preset; 640 gives 0.17.
    EXPECT_EQ(box->GetResolutionSlider()->GetValue(), 0.17f);
    EXPECT_EQ(Label(box->GetResolutionText()), "640 x 480");
    EXPECT_FALSE(box->GetFullscreenCheckbox()->IsChecked());
    EXPECT_FALSE(box->GetUpdatesCheckbox()->IsChecked());
    EXPECT_TRUE(box->GetTabletCheckbox()->IsChecked());
    EXPECT_EQ(Label(box->GetLanguageButton()), "English");

    // The sliders speak to the audio task at once.
    LinesTo().clear();
    box->GetSoundSlider()->SetValue(0.25f);
    box->GetMusicSlider()->SetValue(0.75f);
    EXPECT_EQ(LinesTo()["Audio"], (Strings{"SetEffectVolume(0.25)", "SetMusicVolume(0.75)"}));
    LinesTo().clear();
    // Releasing the last handle runs the box's closing work here, while the desktop and the
    // options are still in place.
    handle = nullptr;
}

// Checks the two mappings between width and slider. A width goes up to the next preset, so 641
// already gives 0.5 and 800 x 600; beyond 1024 the slider goes to 1.0, whose text is still 1024 x
// 768.
TEST_F(OptionsBoxTest, ResolutionStepsBothWays)
{
    const struct
    {
        int width;
        float slider;
        std::string text;
    } cases[] = {{320, 0.17f, "640 x 480"},  {640, 0.17f, "640 x 480"},   {641, 0.5f, "800 x 600"},
                 {800, 0.5f, "800 x 600"},  {801, 0.83f, "1024 x 768"}, {1024, 0.83f, "1024 x 768"},
                 {1280, 1.0f, "1024 x 768"}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(COptionsBox::SliderForResolution(c.width), c.slider) << c.width;
        EXPECT_EQ(COptionsBox::ResolutionText(c.slider), c.text) << c.width;
    }
    // The way back splits the slider near its thirds: 0.33 is still 640 and 0.34 is 800, then 0.67
    // is still 800 and 0.68 is 1024.
    EXPECT_EQ(COptionsBox::WidthForSlider(0.33f), 640);
    EXPECT_EQ(COptionsBox::WidthForSlider(0.34f), 800);
    EXPECT_EQ(COptionsBox::WidthForSlider(0.67f), 800);
    EXPECT_EQ(COptionsBox::WidthForSlider(0.68f), 1024);

    // 1280 leaves the slider at 1.0 without a change; closing stores 1024.
    Options().resolution = 1280;
    {
        CPopUpWindowPtr handle(new COptionsBox(Desktop()));
        EXPECT_EQ(Label(dynamic_cast<COptionsBox*>(handle.Get())->GetResolutionText()), "");
    }
    EXPECT_EQ(Options().resolution, 1024);
}

// Checks the language order and the relabelling of an open box. Steps wrap at both ends, so with
// two languages a step either way from "en" gives "fi"; a code that is not in the list comes back
// unchanged.
TEST_F(OptionsBoxTest, LanguagesCycleAndTheBoxRelabelsItself)
{
    Localize("LOL_OK");
    // The wrapping checks below hold for exactly two languages, so a third one must stop the test
    // here.
    ASSERT_EQ(GetLocaleNames().size(), 2u);
    EXPECT_EQ(COptionsBox::StepLanguage("en", 1), "fi");
    EXPECT_EQ(COptionsBox::StepLanguage("fi", 1), "en");
    EXPECT_EQ(COptionsBox::StepLanguage("en", -1), "fi");
    EXPECT_EQ(COptionsBox::StepLanguage("xx", 1), "xx");

    CPopUpWindowPtr handle(new COptionsBox(Desktop()));
    COptionsBox* box = dynamic_cast<COptionsBox*>(handle.Get());
    // Emitting the signal stands for a click. The language changes at once, and the texts already
    // on the box's sprites have to be set anew.
    box->GetNextLanguageButton()->myClicked.Emit();
    EXPECT_EQ(GetLanguage(), "fi");
    EXPECT_EQ(Label(box->GetLanguageButton()), "Suomi");
    EXPECT_EQ(Label(box->GetCloseButton()), "Sulje");
    EXPECT_EQ(Label(box->GetFullscreenCheckbox()), Localize("LOL_FULLSCREEN"));
    // Changed and changed back: no notice when the box goes.
    box->GetPreviousLanguageButton()->myClicked.Emit();
    EXPECT_EQ(GetLanguage(), "en");
    EXPECT_EQ(Label(box->GetCloseButton()), "Close");
    // The box compares the language at its end with the one it began with; both are "en" here, so
    // its destructor asks the root task for no message.
    handle = nullptr;
    EXPECT_FALSE(root->HasPopUp());
}

// Runs the options box through the root task twice: first closed with Esc and without a change,
// then with changed widgets, whose values must reach the options, the window task and the file.
TEST_F(OptionsBoxTest, WhenItGoesTheOptionsAreStoredWrittenAndApplied)
{
    Run("Game::OpenPopUp(popup_options)");
    // The frames let the box slide in and come to rest; a close asked for during the slide would
    // be ignored.
    for (int i = 0; i < 30; ++i) Frame();
    // The close button, like Esc, waits for the box to rest.
    LinesTo().clear();
    root->ExecuteCommand("EscPressed()");
    Frame();
    COptionsBox* box = nullptr;
    // Find the box on the desktop: it is still there while it slides out.
    for (kest::ui::CWidget* child : Desktop()->GetChildren())
        if ((box = dynamic_cast<COptionsBox*>(child))) break;
    ASSERT_NE(box, nullptr);
    // Nothing was changed, so no language notice may follow and the pop-ups have to run out.
    EXPECT_TRUE(FramesUntilNoPopUp());

    Run("Game::OpenPopUp(popup_options)");
    for (int i = 0; i < 30; ++i) Frame();
    // The first box is deleted by now and its pointer is dead. The loop overwrites it with the
    // cast of each child it tries, so a child that is no options box leaves null behind.
    for (kest::ui::CWidget* child : Desktop()->GetChildren())
        if ((box = dynamic_cast<COptionsBox*>(child))) break;
    ASSERT_NE(box, nullptr);
    box->GetLanguageButton()->myClicked.Emit();
    box->GetMusicSlider()->SetValue(0.25f);
    // 0.5 stands for the middle preset, which is why 800 is expected in the options and 800,600 in
    // the window line.
    box->GetResolutionSlider()->SetValue(0.5f);
    box->GetFullscreenCheckbox()->SetChecked(true);
    box->GetTabletCheckbox()->SetChecked(false);
    // Drops the lines the widgets sent while they were changed, so that what is compared below
    // comes from the closing.
    LinesTo().clear();
    box->GetCloseButton()->myClicked.Emit();
    // The closing work runs when the box has slid out and its last handle goes, so frames are
    // needed first. The notice on the desktop ends the wait, and the limit of 40 keeps a missing
    // notice from hanging the test.
    for (int i = 0; i < 40 && !DesktopHas("connecting_to"); ++i) Frame();

    GameOptions& options = Options();
    EXPECT_EQ(options.language, "fi");
    EXPECT_EQ(options.musicVolume, 0.25f);
    EXPECT_EQ(options.resolution, 800);
    // A checked box is stored as 2, not 1, and the same number goes to the window task.
    EXPECT_EQ(options.fullscreen, 2);
    EXPECT_FALSE(options.touchpadControlsInUse);
    // The order counts in this comparison: the size is sent before the fullscreen mode.
    EXPECT_EQ(LinesTo()["Window"], (Strings{"Resize(800,600)", "SetFullscreen(2)"}));
    // Updates are off: nothing is started.
    EXPECT_FALSE(kest::CTaskFactory::GetSingletonPtr()->FindTask("UpdateDownloader"));
    // The file is written now, and reads back.
    GameOptions written;
    ASSERT_TRUE(kest::XmlFileToValue(written, kest::FindUserFile(GAME_OPTION_FILES.userFile)));
    EXPECT_EQ(written.language, "fi");
    EXPECT_EQ(written.resolution, 800);
    // The language changed: its notice follows in the new language.
    EXPECT_TRUE(DesktopHas("connecting_to"));
    // The notice has to rest before it is asked to close.
    for (int i = 0; i < 30; ++i) Frame();
    Run("Game::ClosePopUp()");
    EXPECT_TRUE(FramesUntilNoPopUp());
}

// Deletes a handler while its options box is still up and the language has changed. The box must
// store its values as usual, but the notice that would normally follow is held back because the
// handler is closing all its boxes.
TEST_F(OptionsBoxTest, ABoxDeletedWithItsHandlerStoresButOpensNoNotice)
{
    {
        CPopUpHandler handler;
        handler.OpenPopUp(POPUP_OPTIONS, {});
        // The box can be reached right after OpenPopUp, without a step. NextLanguage turns "en"
        // into "fi", which gives the closing work a reason for a notice.
        dynamic_cast<COptionsBox*>(handler.GetCurrent())->NextLanguage();
    }
    EXPECT_EQ(Options().language, "fi");
    EXPECT_FALSE(root->HasPopUp());
}

// Checks a message box without and with a link. Without one a click on the text does nothing, and
// OK closes the box without sending a line.
TEST_F(PopUpTest, TheMessageLinkOpensOnlyWhenGivenAndOkRunsItsLineOnce)
{
    CPopUpWindowPtr plain(new CMessageBox(Desktop(), "text", "", "", ""));
    CMessageBox* box = dynamic_cast<CMessageBox*>(plain.Get());
    box->GetMessageLabel()->myClicked.Emit();
    EXPECT_FALSE(box->IsClosed());
    box->GetOkButton()->myClicked.Emit();
    EXPECT_TRUE(box->IsClosed());
    EXPECT_TRUE(LinesTo()["Audio"].empty());

    CPopUpWindowPtr linked(new CMessageBox(Desktop(), "text", "Audio::SetMusicVolume(0)", "", "ftp://x/"));
    box = dynamic_cast<CMessageBox*>(linked.Get());
    box->GetMessageLabel()->myClicked.Emit();  // a refused scheme: closes, opens nothing
    EXPECT_TRUE(box->IsClosed());
    box->Accept();
    // Exactly one line is expected, so the click on the link, which had already closed the box,
    // must not have run the line as well.
    EXPECT_EQ(LinesTo()["Audio"], (Strings{"SetMusicVolume(0)"}));
}

// Checks the keys of the upload form and what it hands over. Tab goes from the name to the
// description, to the tags and back to the name; Return sends from the tags field but not from the
// description.
TEST_F(PopUpTest, TheUploadBoxMovesTheFocusAndHandsTheFormToTheService)
{
    std::vector<SUploadRequest> sent;
    // The service keeps a reference to the local list, so it must be taken away again before this
    // test returns.
    SetUploadService([&sent](const SUploadRequest& request) { sent.push_back(request); });
    {
        CPopUpWindowPtr handle(new CUpload(Desktop(), "data/levels/mine.xml"));
        CUpload* box = dynamic_cast<CUpload*>(handle.Get());
        EXPECT_EQ(kest::ui::GetFocusWidget(), box->GetLevelNameInput());
        box->GetLevelNameInput()->myTabKey.Emit();
        EXPECT_EQ(kest::ui::GetFocusWidget(), box->GetDescriptionInput());
        box->GetDescriptionInput()->myTabKey.Emit();
        box->GetTagsInput()->myTabKey.Emit();
        EXPECT_EQ(kest::ui::GetFocusWidget(), box->GetLevelNameInput());
        box->GetLevelNameInput()->SetText("Tower");
        box->GetDescriptionInput()->SetText("Tall, and \"hard\"");
        box->GetTagsInput()->SetText("tall hard");
        box->GetDescriptionInput()->myReturnKey.Emit();
        EXPECT_TRUE(sent.empty());
        box->GetTagsInput()->myReturnKey.Emit();
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].levelFile, "data/levels/mine.xml");
        EXPECT_EQ(sent[0].levelName, "Tower");
        // The comma and the quotes must arrive unchanged, as the text goes to the service as a
        // plain string and not as part of a console line.
        EXPECT_EQ(sent[0].description, "Tall, and \"hard\"");
        EXPECT_EQ(sent[0].tags, "tall hard");
        // Closes at any time, sliding or not.
        box->MoveIn();
        // MoveIn has just given the box a target away from its current place, so it counts as
        // moving; Escape closes it all the same, unlike boxes that use CloseWhenResting.
        box->GetTagsInput()->myEscapeKey.Emit();
        EXPECT_TRUE(box->IsClosed());
    }
    // Without this a later upload would call a lambda whose list no longer exists.
    SetUploadService(nullptr);
}

class SlideShowTest : public PopUpTest
{
protected:
    // Wraps the body in the root element and creates the folders on the way, so each test writes
    // just the children of its show.
    void WriteShow(const std::string& path, const std::string& body)
    {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        ASSERT_TRUE(kest_test::WriteText(path, "<SlideShow>\n" + body + "</SlideShow>\n"));
    }
    static const int STEP = 17;
};

// Moves a fake clock by hand to check the switch to the next slide to the millisecond, then the
// line at the end and the template file.
TEST_F(SlideShowTest, SlidesRunTheirTimeAndTheLastRunsTheLine)
{
    myFactory->images["data/gfx/one.png"] = {1024, 768};
    myFactory->images["data/gfx/two.png"] = {1024, 768};
    WriteShow(myWork.Path("data/gfx/show.xml"),
              "<CommandAtEnd>Audio::SetMusicVolume(1)</CommandAtEnd>\n"
              "<Slide filename=\"data/gfx/one.png\" wait_time=\"1000\"/>\n"
              "<Slide filename=\"data/gfx/two.png\" wait_time=\"1000\"/>\n");
    // The relative path lies under the data folder, so the show keeps its CommandAtEnd.
    CSlideShow show("data/gfx/show.xml");
    ASSERT_EQ(show.GetSlides().size(), 2u);
    // No time has passed, so this step just loads the sprite of the first slide.
    show.Update();
    ASSERT_FALSE(show.GetSlides().front()->mySlideSprite.IsNull());
    EXPECT_FALSE(show.GetSlides().front()->mySlideSprite->GetUseCamera());
    // Exactly the wait time: still shown; a millisecond more: the next.
    kest_test::CFakeClock::Now() += 1000;
    show.Update();
    EXPECT_EQ(show.GetSlides().size(), 2u);
    kest_test::CFakeClock::Now() += 1;
    show.Update();
    ASSERT_EQ(show.GetSlides().size(), 1u);
    EXPECT_EQ(show.GetSlides().front()->myFilename, "data/gfx/two.png");
    // The second slide counts from the step that removed the first, so 1001 ms from there is just
    // past its time.
    kest_test::CFakeClock::Now() += 1001;
    // Time alone runs nothing; the line waits for the next step.
    EXPECT_TRUE(LinesTo()["Audio"].empty());
    show.Update();
    EXPECT_TRUE(show.IsClosed());
    EXPECT_EQ(LinesTo()["Audio"], (Strings{"SetMusicVolume(1)"}));

    // The template of the format, in the per-user folder.
    kest::CXmlNode* written = kest::XmlReadFile(kest::GetUserDataPath(CSlideShow::TEMPLATE_FILE));
    ASSERT_NE(written, nullptr);
    EXPECT_EQ(written->GetName(), "SlideShow");
    // The two children are the CommandAtEnd, written even though it is empty at that point, and
    // the one default slide.
    EXPECT_EQ(written->GetChildCount(), 2);
    // The tree that XmlReadFile returned belongs to the caller and has to be freed here.
    kest::CXmlNode::FreeNode(written);
    EXPECT_FALSE(std::filesystem::exists(myWork.Path(CSlideShow::TEMPLATE_FILE)));
}

// Checks three shows that end without a line: one outside the data folder, one without slides and
// one whose file does not exist.
TEST_F(SlideShowTest, ShowsOutsideTheDataFolderAndEmptyOnesRunNoLine)
{
    const std::string outside = myWork.Path("downloads/show.xml");
    WriteShow(outside, "<CommandAtEnd>Audio::SetMusicVolume(1)</CommandAtEnd>\n<Slide wait_time=\"0\"/>\n");
    CSlideShow foreign(outside);
    // The line was read from the file and then cleared in the constructor, before any step could
    // run it.
    EXPECT_EQ(foreign.GetCommandAtEnd(), "");
    // Even a wait time of 0 needs one millisecond, since the time must be greater than the wait.
    kest_test::CFakeClock::Now() += 1;
    foreign.Update();
    EXPECT_TRUE(foreign.IsClosed());

    WriteShow(myWork.Path("data/gfx/empty.xml"), "<CommandAtEnd>Audio::SetMusicVolume(1)</CommandAtEnd>\n");
    CSlideShow empty("data/gfx/empty.xml");
    // No clock step is needed: with no slides the first Update ends the show, and it returns
    // before the place where the line is run.
    empty.Update();
    EXPECT_TRUE(empty.IsClosed());
    EXPECT_TRUE(LinesTo()["Audio"].empty());

    // A file that cannot be read leaves the template slide: it ends at the
    // first step a millisecond on.
    CSlideShow missing("data/gfx/missing.xml");
    ASSERT_EQ(missing.GetSlides().size(), 1u);
    kest_test::CFakeClock::Now() += 1;
    missing.Update();
    EXPECT_TRUE(missing.IsClosed());
}

// Opens the credits over a resting options box. The box slides out while the show is already the
// current pop-up, so HasPopUp must stay true after the box has left the desktop.
TEST_F(SlideShowTest, TheCreditsOpenFromTheOptionsBoxAndEscEndsThem)
{
    // The long wait keeps the slide from running out during the frames below, so that Escape is
    // what ends the show.
    WriteShow(myWork.Path("data/gfx/credits.xml"), "<Slide wait_time=\"100000\"/>\n");
    Run("Game::OpenPopUp(popup_options)");
    for (int i = 0; i < 30; ++i) Frame();
    Run(COptionsBox::OPEN_CREDITS);
    EXPECT_TRUE(root->HasPopUp());
    for (int i = 0; i < 40 && DesktopHas("options_box"); ++i) Frame();
    EXPECT_FALSE(DesktopHas("options_box"));
    EXPECT_TRUE(root->HasPopUp());
    Run("Game::EscPressed()");
    // Five frames are enough because a show reports that it is not moving and has no way out to
    // slide.
    EXPECT_TRUE(FramesUntilNoPopUp(5));
}

// The notice of a language changed in the box comes after the credits the
// box opened, not in their place.
TEST_F(SlideShowTest, TheLanguageNoticeWaitsForTheCreditsToEnd)
{
    WriteShow(myWork.Path("data/gfx/credits.xml"), "<Slide wait_time=\"2000\"/>\n");
    Run("Game::OpenPopUp(popup_options)");
    for (int i = 0; i < 30; ++i) Frame();
    ASSERT_TRUE(DesktopHas("options_box"));
    // Changed after the box has opened, so the box finds a different language when it goes and
    // asks for its notice.
    SetLanguage("fi");
    Run(COptionsBox::OPEN_CREDITS);
    for (int i = 0; i < 40 && DesktopHas("options_box"); ++i) Frame();
    ASSERT_FALSE(DesktopHas("options_box"));
    // The options are gone and the credits run: no notice yet.
    EXPECT_FALSE(DesktopHas(CMessageBox::LAYOUT.name));
    // These frames and those of the loop above must together stay within the show's 2000 ms, or
    // the notice would rightly be there already.
    for (int i = 0; i < 60; ++i) Frame();
    EXPECT_FALSE(DesktopHas(CMessageBox::LAYOUT.name));
    // The show's two seconds are over: the notice slides in and stays.
    for (int i = 0; i < 120 && !DesktopHas(CMessageBox::LAYOUT.name); ++i) Frame();
    EXPECT_TRUE(DesktopHas(CMessageBox::LAYOUT.name));
    // More frames after the notice has appeared show that nothing replaces it or closes it by
    // itself.
    for (int i = 0; i < 60; ++i) Frame();
    EXPECT_TRUE(DesktopHas(CMessageBox::LAYOUT.name));
    // Once it rests, Escape closes it and nothing else comes.
    Run("Game::EscPressed()");
    EXPECT_TRUE(FramesUntilNoPopUp());
}

// Escape ends the credits early; the notice still comes.
TEST_F(SlideShowTest, CreditsEndedWithEscStillShowTheLanguageNotice)
{
    // Far longer than the test runs, so the notice cannot come from the show's own end.
    WriteShow(myWork.Path("data/gfx/credits.xml"), "<Slide wait_time=\"100000\"/>\n");
    Run("Game::OpenPopUp(popup_options)");
    for (int i = 0; i < 30; ++i) Frame();
    SetLanguage("fi");
    Run(COptionsBox::OPEN_CREDITS);
    for (int i = 0; i < 40 && DesktopHas("options_box"); ++i) Frame();
    // The options box is gone and has asked for its notice, which is still held back; the check
    // after Escape therefore proves that ending the show releases it.
    EXPECT_FALSE(DesktopHas(CMessageBox::LAYOUT.name));
    Run("Game::EscPressed()");
    for (int i = 0; i < 60 && !DesktopHas(CMessageBox::LAYOUT.name); ++i) Frame();
    EXPECT_TRUE(DesktopHas(CMessageBox::LAYOUT.name));
}

} // namespace
