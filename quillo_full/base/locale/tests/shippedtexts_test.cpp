// Every text the player reads, laid out by the text sprite's own font and
// aligner over the shipped sprite files, in every shipped language: every
// glyph is drawn (no line dropped below the text rectangle, no word
// scrolled away), its ink lies inside the sprite (nothing clips a text, so
// only a descender may hang below), and every byte of the text has a glyph
// in the font.
#include "quillo_full/base/locale/locale.h"

#include "kest/gfx/font/font.h"
#include "kest/gfx/sprites/spritefactory.h"
#include "kest/gfx/sprites/text/textsprite.h"
#include "kest/testing/spritefakes.h"
#include "kest/testing/temphome.h"
#include "kest/utils/localization/localization.h"
#include "quillo_full/base/options/globaloptions.h"

#include <gtest/gtest.h>
#include <lodepng.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

kest_test::CTempHome* const theHome = kest_test::TempHome();

// A text the program puts into a sprite: a locale key (looked up in each
// language) or, when it does not begin with "LOL_", a text of its own
// ("{KEY}" inside it stands for the key's text).
// The map stretches or scales some of its sprites as it shows them. A
// label over a text field has the rows above the field (room) for the
// whole of its letters, descenders too: the field would hide them.
struct SShown
{
    const char* sprite;
    std::vector<std::string> texts;
    float stretch = 0.0f;
    float scale = 0.0f;
    int room = 0;
};

// As the sea view stretches and scales its sprites.
const float SEA_STRETCH = 3.4188035f;
const float SEA_TEXT_SCALE = 2.5641026f;

// What the program shows in each text sprite beside the sprite's own text.
const SShown SHOWN[] = {
    // The main menu and the first-start screens.
    {"data/gfx/ui/mainmenu_text_button_blue.xml", {"LOL_CONTINUE", "LOL_OPTIONS"}},
    {"data/gfx/ui/mainmenu_text_button_green.xml", {"LOL_NEW_GAME"}},
    {"data/gfx/ui/mainmenu_text_button_yellow.xml", {"LOL_LEVEL_EDITOR"}},
    {"data/gfx/ui/mainmenu_text_button_red.xml", {"LOL_QUIT"}},
    {"data/gfx/ui/main_menu_login.xml", {"LOL_LOG_IN"}},
    {"data/gfx/ui/main_menu_welcome.xml", {"tester"}},
    {"data/gfx/ui/main_menu_playground.xml", {"LOL_LEVELS_ONLINE"}},
    {"data/gfx/ui/skip_registeration.xml", {"LOL_SKIP"}},
    {"data/gfx/welcome_message.xml", {"LOL_WELCOME_MESSAGE"}},
    {"data/gfx/new_game_message.xml", {"LOL_NEW_GAME_MESSAGE"}},
    // The pause menus.
    {"data/gfx/ui/pause_close_button.xml", {"LOL_CLOSE"}},
    {"data/gfx/ui/pause_text_button_blue.xml", {"LOL_RESTART_LEVEL", "LOL_OPTIONS", "LOL_CLEAR_LEVEL"}},
    {"data/gfx/ui/pause_text_button_green.xml", {"LOL_OPTIONS", "LOL_CLEAR_MAPS", "LOL_LOAD_LEVEL"}},
    {"data/gfx/ui/pause_text_button_yellow.xml", {"LOL_END_PLAYBACK", "LOL_END_LEVEL", "LOL_SAVE_LEVEL"}},
    {"data/gfx/ui/pause_text_button_red.xml", {"LOL_QUIT_TO_MENU", "LOL_UPLOAD_LEVEL"}},
    // The message box: its titles and every message the game sends it.
    {"data/gfx/ui/message_box_title.xml",
     {"LOL_ERROR", "LOL_TIME:", "LOL_NEW_ACCOUNT!", "LOL_LEVEL_SHARED!", "LOL_NEEDS_MORE_STARS", "LOL_DESCRIPTION",
      "LOL_LEVEL_NOT_READ"}},
    {"data/gfx/ui/message_box_text.xml",
     {"LOL_LANGUAGE_CHANGE_MESSAGE", "LOL_UNKNOWN_FILE_FORMAT!SORRY",
      "{LOL_LEVEL_NOT_SAVED}\ndata/editor/my_level.xml", "LOL_PLEASE_ENTER_A", "LOL_PLEASE_ENTER_YOUR",
      "LOL_PLEASE_ENTER_AT", "LOL_SORRY,_BUT_YOUR", "LOL_PLEASE_ENTER_YOUR_2", "LOL_SORRY_BUT_YOU",
      "LOL_SORRY,_EMAIL_ADDRESS", "LOL_SORRY,_COULDN'T_REGISTER", "LOL_YOUR_ACCOUNT_HAS", "LOL_YOUR_LEVEL_HAS",
      "LOL_SORRY,_UPLOAD_FAILED", "LOL_SORRY,_DOWNLOAD_FAILED", "LOL_YOU_CAN_ONLY", "LOL_CLICKING_THE_BALL",
      "LOL_DONE_AN_OVERLY", "LOL_YOU_CANNOT_ACCESS", "{LOL_YOU_NEED} 105 {LOL_STARS_TO_ENTER}",
      "{LOL_SORRY,_YOU_HAVE} 12 {LOL_SORRY,_YOU_HAVE_P2}", "12:34.56",
      "{LOL_NO_BROWSER}\nhttps://quillo.example.org/levels/", "{LOL_YOUR_LEVEL_HAS}\n{LOL_ITS_ID_IS} L123",
      "{LOL_SORRY,_DOWNLOAD_FAILED}\nthe service answered 404",
      "{LOL_SORRY,_DOWNLOAD_FAILED}\nno answer within 20 seconds",
      "{LOL_SORRY,_UPLOAD_FAILED}\nthe service answered 500", "tutorial_draw_a_box.xml",
      // What libcurl says when the service does not answer.
      "Operation timed out after 60021 milliseconds with 0 bytes received",
      "Failed to connect to localhost port 80 after 0 ms: Connection refused"}},
    {"data/gfx/ui/message_box_button.xml", {"LOL_CLOSE"}},
    {"data/gfx/ui/new_star_close.xml", {"LOL_OK"}},
    {"data/gfx/ui/new_star_descrition.xml", {"You've earned a new star!"}},
    {"data/gfx/ui/new_star_small.xml", {"For doing multiple solutions."}},
    // The upload box.
    {"data/gfx/ui/upload_description.xml", {"LOL_TIME_TO_SHARE"}},
    // Its fields begin 20 and 21 rows below their labels' tops.
    {"data/gfx/ui/upload_input_desc.xml", {"LOL_LEVEL_NAME", "LOL_DESCRIPTION", "LOL_TAGS", "LOL_SEPARATE_TAGS_WITH"},
     0.0f, 0.0f, 20},
    {"data/gfx/ui/upload_small_button.xml", {"LOL_CANCEL", "LOL_UPLOAD"}},
    // The options box.
    {"data/gfx/ui/options_slider_text.xml",
     {"LOL_SOUND_EFFECTS", "LOL_MUSIC_VOLUME", "LOL_RESOLUTION", "LOL_LANGUAGE"}},
    {"data/gfx/ui/options_small_desc.xml",
     {"LOL_SWITCHES_BETWEEN_WINDOWED", "LOL_DOWNLOAD_UPDATES_AUTOMATICALLY", "LOL_REMOVE_OBJECTS_WITH"}},
    {"data/gfx/ui/options_language_button.xml", {"LOL_LOCALE"}},
    {"data/gfx/ui/options_checkme.xml", {"LOL_FULLSCREEN", "LOL_AUTOMATIC_UPDATES", "LOL_TABLETPC_CONTROLS"}},
    {"data/gfx/ui/options_slider_desc.xml", {"640 x 480", "800 x 600", "1024 x 768"}},
    {"data/gfx/ui/options_close_button.xml", {"LOL_CLOSE"}},
    {"data/gfx/ui/options_credits_button.xml", {"LOL_CREDITS"}},
    // The login, connecting, register and offline boxes.
    {"data/gfx/ui/login_box_description.xml", {"LOL_YOU_MUST_BE"}},
    // The login box's fields begin 17 rows below their labels' tops, the
    // register box's 19.
    {"data/gfx/ui/login_box_input_desc.xml", {"LOL_EMAIL", "LOL_PASSWORD"}, 0.0f, 0.0f, 17},
    {"data/gfx/ui/login_box_wide_button.xml", {"LOL_PLAY_OFFLINE"}},
    {"data/gfx/ui/login_box_small_button.xml", {"LOL_REGISTER", "LOL_LOGIN"}},
    {"data/gfx/ui/login_box_trouble.xml", {"LOL_TROUBLE_SIGNING_IN?"}},
    {"data/gfx/ui/login_box_remember_me.xml", {"LOL_REMEMBER_ME"}},
    {"data/gfx/ui/connecting_to_description.xml",
     {"LOL_CONNECTING_TO...", "LOL_CREATING_AN_ACCOUNT...", "LOL_UPLOADING_LEVEL...", "LOL_DOWNLOADING_LEVEL..."}},
    {"data/gfx/ui/connecting_to_email.xml", {"tester@example.org", "A level of mine", "12345"}},
    {"data/gfx/ui/register_description.xml", {"LOL_CREATE_YOUR_ACCOUNT"}},
    {"data/gfx/ui/register_input_desc.xml",
     {"LOL_EMAIL_ADDRESS", "LOL_USER_NAME", "LOL_PASSWORD_2", "LOL_RE-TYPE_PASSWORD"}, 0.0f, 0.0f, 19},
    {"data/gfx/ui/register_small_button.xml", {"LOL_SUBMIT", "LOL_SKIP"}},
    {"data/gfx/ui/register_agree_terms.xml", {"LOL_I_AGREE_TO"}},
    {"data/gfx/ui/offline_text.xml", {"LOL_SOME_OF_THE"}},
    {"data/gfx/ui/offline_small_button.xml", {"LOL_CANCEL"}},
    {"data/gfx/ui/offline_wide_button.xml", {"LOL_PLAY_OFFLINE"}},
    // The buttons' pencil frames begin 38 rows below its top, its text
    // runs on over Cancel: paper between them.
    {"data/gfx/ui/offline_remember_me.xml", {"LOL_PERMANENTLY_OFFLINE"}, 0.0f, 0.0f, 35},
    // The level map's solutions box.
    {"data/gfx/ui/solutions_close_button.xml", {"LOL_CLOSE"}},
    {"data/gfx/ui/solutions_play_level_button.xml", {"LOL_PLAY_LEVEL"}},
    {"data/gfx/ui/solutions_view_level_button.xml", {"LOL_VIEW_SOLUTION"}},
    {"data/gfx/ui/solutions_mark_awesome.xml", {"LOL_MARK_SOLUTION_AS", "LOL_REMOVE_THE_MARK"}},
    {"data/gfx/ui/solutions_desc.xml", {"LOL_ELEGANT_SOLUTION", "LOL_OLD_SCHOOL_SOLUTION", "LOL_AWESOME_SOLUTION"}},
    {"data/gfx/ui/solutions_item_time.xml", {"12:34.56"}},
    {"data/gfx/ui/solutions_item_objects.xml", {"12"}},
    {"data/gfx/ui/solutions_item_pins.xml", {"12"}},
    {"data/gfx/ui/solutions_item_ropes.xml", {"12"}},
    {"data/gfx/ui/solutions_item_nudges.xml", {"12"}},
    {"data/gfx/ui/solutions_item_awesome.xml", {"A"}},
    // The level map and the sea view.
    {"data/gfx/ui/loadmenu_levelnum.xml", {"12\n"}},
    {"data/gfx/ui/small_display_text.xml", {"x 123"}},
    {"data/gfx/ui/island_text_1.xml", {}, SEA_STRETCH},
    {"data/gfx/ui/island_text_2.xml", {}, SEA_STRETCH},
    {"data/gfx/ui/island_text_3.xml", {}, SEA_STRETCH},
    {"data/gfx/ui/map_icon_text.xml", {"70"}, 0.0f, SEA_TEXT_SCALE},
    {"data/gfx/ui/island_x_of_x_text.xml", {"12 / 20"}, 0.0f, SEA_TEXT_SCALE},
    // The level editor's hover notes.
    {"data/gfx/editor/editor_alt_text.xml",
     {"LOL_PINS!_DRAG_THESE", "LOL_THE_BALL!_DRAG", "LOL_STARS!_DRAG_STARS", "LOL_GAME_PINS!_PRE-SET",
      "LOL_ROCKET!_ROCKETS_WHAT", "LOL_FORCE!_FORCE_ARROWS", "LOL_DRAWING_TOOL._DRAW", "LOL_MOVE_TOOL._ALLOWS",
      "LOL_ROPE_DRAWING_TOOL."}},
};

// Keys the game only writes to the log.
const char* const LOGGED_ONLY[] = {"LOL_UPLOAD_SUCCESSFUL!"};

typedef std::map<std::string, std::string> Table;

std::string ReadFile(const std::string& name)
{
    std::ifstream in(name.c_str(), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool IsTextSpriteFile(const std::string& text) { return text.find("type=\"sprite_text\"") != std::string::npos; }

// The keys and texts of one locale file, read as the engine's table reads it.
Table LocaleTable(const std::string& code)
{
    Table table;
    kest::CLocalization::Delete();
    quillo::SetLanguage(code);
    const std::string text = ReadFile(quillo::GetLocaleFile(code));
    for (std::size_t at = text.find("id=\""); at != std::string::npos; at = text.find("id=\"", at + 1)) {
        const std::size_t end = text.find('"', at + 4);
        const std::string key = text.substr(at + 4, end - at - 4);
        table[key] = kest::CLocalization::GetSingletonPtr()->GetText(key);
    }
    return table;
}

// "LOL_X" is its text; "{LOL_X}" inside a text of its own is replaced.
std::string Resolve(const std::string& shown, const Table& table, std::set<std::string>& used)
{
    if (shown.compare(0, 4, "LOL_") == 0) {
        used.insert(shown);
        const auto i = table.find(shown);
        return i == table.end() ? "missing " + shown : i->second;
    }
    std::string text = shown;
    for (std::size_t open = text.find('{'); open != std::string::npos; open = text.find('{')) {
        const std::size_t close = text.find('}', open);
        const std::string key = text.substr(open + 1, close - open - 1);
        used.insert(key);
        const auto i = table.find(key);
        text.replace(open, close - open + 1, i == table.end() ? "missing " + key : i->second);
    }
    return text;
}

// A font sheet's pixels: the inked part of a glyph cell, and how far a
// descender reaches below the foot of a letter.
struct CSheet
{
    unsigned w = 0;
    unsigned h = 0;
    std::vector<unsigned char> rgba;
    int descender = 0;

    bool Inked(int x, int y) const
    {
        if (x < 0 || y < 0 || x >= static_cast<int>(w) || y >= static_cast<int>(h)) return false;
        return rgba[(static_cast<std::size_t>(y) * w + static_cast<std::size_t>(x)) * 4 + 3] != 0;
    }
    // The inked box of the source cell, placed as the blit places it.
    kest::CRect<int> Ink(const kest::CRect<int>& src, const kest::CRect<int>& dst) const
    {
        int x0 = src.w, y0 = src.h, x1 = -1, y1 = -1;
        for (int y = 0; y < src.h; ++y)
            for (int x = 0; x < src.w; ++x)
                if (Inked(src.x + x, src.y + y)) {
                    x0 = std::min(x0, x);
                    y0 = std::min(y0, y);
                    x1 = std::max(x1, x);
                    y1 = std::max(y1, y);
                }
        if (x1 < 0 || src.w <= 0 || src.h <= 0) return kest::CRect<int>();
        const float sx = static_cast<float>(dst.w) / src.w, sy = static_cast<float>(dst.h) / src.h;
        return kest::CRect<int>(dst.x + static_cast<int>(x0 * sx), dst.y + static_cast<int>(y0 * sy),
                                static_cast<int>((x1 - x0 + 1) * sx + 0.5f), static_cast<int>((y1 - y0 + 1) * sy + 0.5f));
    }
};

class ShippedTextsTest : public kest_test::CSpriteTest
{
protected:
    void SetUp() override
    {
        kest_test::CSpriteTest::SetUp();
        myCwd.reset(new kest_test::CWorkingFolder(QUILLO_SOURCE_DIR));
        ASSERT_TRUE(myCwd->IsEntered());
        // Every shipped picture, at its own size (the font sheets' glyph
        // cells are measured on it).
        for (const auto& entry : std::filesystem::recursive_directory_iterator("data")) {
            const std::string path = entry.path().generic_string();
            if (entry.path().extension() != ".png") continue;
            unsigned w = 0;
            unsigned h = 0;
            lodepng::State state;
            std::vector<unsigned char> bytes;
            lodepng::load_file(bytes, path);
            if (lodepng_inspect(&w, &h, &state, bytes.data(), bytes.size()) == 0)
                myFactory->images[path] = {static_cast<int>(w), static_cast<int>(h)};
        }
        quillo::ResetLocalesForTests();
        quillo::CGlobalOptions::GetSingletonPtr()->myGame->language = "en";
        quillo::EnsureLocale();
    }
    void TearDown() override
    {
        quillo::ResetLocalesForTests();
        kest::CLocalization::Delete();
        myCwd.reset();
        kest_test::CSpriteTest::TearDown();
    }

    // What is wrong with the text in the sprite file, as the player sees it;
    // empty when every glyph lies inside.
    std::string Problems(const std::string& file, const std::string& text, const SShown* how = nullptr)
    {
        std::unique_ptr<kest::CSprite> loaded(
            kest::CStaticSingleton<kest::CSpriteFactory>::GetSingletonPtr()->LoadSprite(file));
        kest::CTextSprite* sprite = dynamic_cast<kest::CTextSprite*>(loaded.get());
        if (!sprite || !sprite->GetFont() || !sprite->GetFont()->GetImage()) return "no text sprite with a font";
        kest::CFont* font = sprite->GetFont();
        const kest::CRect<int> own = sprite->GetRect();
        if (how && how->stretch > 0.0f)
            sprite->SetSize(static_cast<int>(own.w * how->stretch), static_cast<int>(own.h * how->stretch));
        else if (how && how->scale > 0.0f)
            sprite->SetScale(how->scale, how->scale);

        font->SetWobble(false);
        if (!text.empty() || sprite->GetText().empty()) sprite->SetText(text);
        const std::string shown = sprite->GetText();

        std::ostringstream problems;
        int glyphs = 0;
        for (unsigned char c : shown) {
            if (c == ' ' || c == '\n' || c == '\t') continue;
            const kest::CRect<int> g = font->GetGlyphRect(static_cast<int>(c));
            if (g.w == 0 && g.h == 0) problems << "no glyph for byte " << static_cast<int>(c) << "; ";
            else ++glyphs;
        }
        kest_test::CFakeWorld::Get().blits.clear();
        kest::CSprite screen(myScreen);
        screen.SetOwnsImage(false);
        sprite->Draw(&screen);
        const CSheet& sheet = Sheet(font);
        // Nothing clips a text: a descender may hang below the sprite, but
        // not into a field under a label.
        const kest::CRect<int> r = sprite->GetRect();
        const int bottom = how && how->room > 0 ? r.y + how->room : r.y + r.h + sheet.descender;
        int drawn = 0;
        for (const kest_test::CBlit& b : kest_test::CFakeWorld::Get().blits) {
            if (b.source != font->GetImage()->GetFileName()) continue;
            ++drawn;
            const kest::CRect<int> ink = sheet.Ink(b.src, b.dst);
            if (ink.w <= 0) continue;
            if (ink.x < r.x || ink.y < r.y || ink.x + ink.w > r.x + r.w || ink.y + ink.h > bottom)
                problems << "glyph " << drawn << ": ink at "
                         << ink.x - r.x << "," << ink.y - r.y << " size " << ink.w << "x" << ink.h
                         << " leaves the sprite of " << r.w << "x" << r.h << "; ";
        }
        if (drawn != glyphs) problems << glyphs - drawn << " of " << glyphs << " glyphs not drawn; ";
        return problems.str();
    }

    const CSheet& Sheet(kest::CFont* font)
    {
        const std::string name = font->GetImage()->GetFileName();
        auto i = mySheets.find(name);
        if (i != mySheets.end()) return i->second;
        CSheet& sheet = mySheets[name];
        lodepng::decode(sheet.rgba, sheet.w, sheet.h, name);
        const kest::CRect<int> x = font->GetGlyphRect('x'), p = font->GetGlyphRect('p');
        const kest::CRect<int> xInk = sheet.Ink(x, x), pInk = sheet.Ink(p, p);
        sheet.descender = (pInk.y + pInk.h) - (xInk.y + xInk.h);
        return sheet;
    }

    std::unique_ptr<kest_test::CWorkingFolder> myCwd;
    std::map<std::string, CSheet> mySheets;
};

} // namespace

TEST_F(ShippedTextsTest, EveryTextFitsItsSpriteInEveryLanguage)
{
    std::map<std::string, const SShown*> shown;
    for (const SShown& s : SHOWN) shown[s.sprite] = &s;

    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator("data")) {
        const std::string path = entry.path().generic_string();
        if (entry.path().extension() == ".xml" && IsTextSpriteFile(ReadFile(path))) files.push_back(path);
    }
    std::sort(files.begin(), files.end());
    ASSERT_GT(files.size(), 100u);
    for (const auto& s : shown)
        EXPECT_TRUE(std::find(files.begin(), files.end(), s.first) != files.end()) << s.first << " is no text sprite";

    const std::vector<std::string> codes = quillo::FindLocales();
    ASSERT_FALSE(codes.empty());
    std::set<std::string> used;
    for (const std::string& code : codes) {
        const Table table = LocaleTable(code);
        for (const std::string& file : files) {
            // The sprite's own text (a key of the locale, or empty) first.
            const auto i = shown.find(file);
            const SShown* how = i == shown.end() ? nullptr : i->second;
            EXPECT_EQ(Problems(file, std::string(), how), "") << code << " " << file << " with its own text";
            if (!how) continue;
            for (const std::string& s : how->texts) {
                const std::string text = Resolve(s, table, used);
                EXPECT_EQ(Problems(file, text, how), "") << code << " " << file << ": \"" << text << "\"";
            }
        }
    }

    // The table above knows where each key of the locales is shown, or the
    // key is a sprite's own text.
    for (const char* key : LOGGED_ONLY) used.insert(key);
    std::string owned;
    for (const std::string& file : files) owned += ReadFile(file);
    for (const auto& entry : LocaleTable("en")) {
        const bool somewhere = used.count(entry.first) || owned.find(">" + entry.first + "<") != std::string::npos;
        EXPECT_TRUE(somewhere) << entry.first << " is shown in no text sprite this test knows";
    }
}
