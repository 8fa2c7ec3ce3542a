#include "worldimpltesting.h"

#include "fuzz/levelmutator.h"
#include "fuzz/levelroundtrip.h"
#include "kest/testing/files.h"
#include "kest/utils/string/string.h"
#include "kest/utils/xml/xmlserialize.h"
#include "quillo_full/world/model/collisionlistener.h"
#include "quillo_full/world/objects/forceobject.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>

using quillo::CScriptedEvents;
using quillo_test::Gameplay;
using WorldTest = quillo_test::WorldImplTest;

namespace {

const bool theEnvironment = (quillo_test::UseWorldEnvironment(), true);

class LevelDocumentTest : public WorldTest
{
protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        // The game's pictures under the working folder, as where the game
        // runs: sprite names read from a level are kept only for files there.
        static const bool copied = [] {
            std::filesystem::create_directories("data/gfx");
            for (const auto& entry : std::filesystem::directory_iterator(std::string(QUILLO_DATA_DIR) + "/gfx"))
                if (entry.is_regular_file())
                    std::filesystem::copy_file(entry.path(), "data/gfx" / entry.path().filename(),
                                               std::filesystem::copy_options::overwrite_existing);
            return true;
        }();
        (void)copied;
    }
    std::string Text()
    {
        kest::CXmlNode* level = myTask->SaveToXml();
        const std::string text = kest::XmlNodeToString(level);
        kest::CXmlNode::FreeNode(level);
        return text;
    }
    void Load(const std::string& text)
    {
        kest::CXmlNode* level = kest::XmlReadString(text);
        myTask->LoadFromXml(level);
        kest::CXmlNode::FreeNode(level);
    }
    // Saved, loaded and saved again: the same text.
    std::string RoundTrip()
    {
        const std::string first = Text();
        Load(first);
        EXPECT_EQ(first, Text());
        return first;
    }
    std::vector<std::string> ChildNames(const std::string& text)
    {
        std::vector<std::string> names;
        kest::CXmlNode* level = kest::XmlReadString(text);
        for (int i = 0; level && i < level->GetChildCount(); ++i) names.push_back(level->GetChild(i)->GetName());
        kest::CXmlNode::FreeNode(level);
        return names;
    }
};

} // namespace

// Texts are stored as typed and escaped once by the writer: markup, entities
// as text and the end tag of a solution's embedded level all come back.
TEST_F(LevelDocumentTest, MetaDataAndEventsRoundTripWithMarkupInTheirTexts)
{
    quillo::CLevelMetaData& meta = myTask->GetLevelMetaData();
    meta.UID = "a1b2";
    meta.Author = "Ann & Bob";
    meta.DateCreated = "2026-12-15";
    meta.GameVersion = "00.00.55";
    meta.LevelName = "<Tom's> \"hill\" & &lt;dale&gt;";
    meta.LevelDescription = "Up</LevelData>\nand over  ";
    meta.is_editable = false;
    CScriptedEvents& events = myTask->GetScriptedEvents();
    events.SetEventScript(CScriptedEvents::EVENT_STARTUP, "Game::MenuOpen( \"a < b && c\" )");
    events.SetEventScript(CScriptedEvents::EVENT_LEVELEND, "");

    const std::string text = RoundTrip();
    EXPECT_EQ("<Tom's> \"hill\" & &lt;dale&gt;", myTask->GetLevelMetaData().LevelName);
    EXPECT_EQ("Up</LevelData>\nand over  ", myTask->GetLevelMetaData().LevelDescription);
    EXPECT_EQ("Ann & Bob", myTask->GetLevelMetaData().Author);
    EXPECT_FALSE(myTask->GetLevelMetaData().is_editable);
    EXPECT_EQ((std::map<int, std::string>{{1, "Game::MenuOpen( \"a < b && c\" )"}, {2, ""}}),
              myTask->GetScriptedEvents().GetEvents());
    EXPECT_EQ(std::string::npos, text.find("</LevelData>"));
    // The five characters as their entities, once: an entity typed as text
    // has its ampersand escaped, nothing more.
    EXPECT_NE(std::string::npos, text.find("&lt;Tom&apos;s&gt; &quot;hill&quot; &amp; &amp;lt;dale&amp;gt;")) << text;
    EXPECT_NE(std::string::npos, text.find("Game::MenuOpen( &quot;a &lt; b &amp;&amp; c&quot; )")) << text;
    EXPECT_EQ(0u, text.find("<Level version=\"1.8.0\" >\n  <MetaData is_editable=\"0\" >\n    <UID>\n      a1b2"))
        << text;

    // The byte search that tells level files from others finds the root
    // after a partial start of it.
    const std::string buffer = "<" + text;
    EXPECT_TRUE(kest::ContainsStringInBuffer("<Level version=", buffer.data(), static_cast<int>(buffer.size())));
}

// Everything a level holds, saved, loaded and saved again, in the order of
// the document: stars keep their order and take their places as ids, pins
// come back where they were.
TEST_F(LevelDocumentTest, AWholeLevelRoundTripsInTheDocumentsOrder)
{
    myTask->GetLevelMetaData().LevelName = "Hill";
    myTask->GetScriptedEvents().SetEventScript(CScriptedEvents::EVENT_STARTUP, "Game::Reset()");
    for (float x : {3.0f, -2.0f, 7.5f}) myTask->AddCollectable(CVector2<float>(x, 1));
    impl->myCollectables[1].radius = 0.5f;
    for (float x : {-4.0f, 4.0f}) {
        quillo::CWallPin* pin = new quillo::CWallPin;
        pin->SetWorldPosition(CVector2<float>(x, -1));
        myTask->AddWallPin(pin);
    }
    impl->myUserPins->AddPin(CVector2<float>(1, 2), kest::CSpritePtr())->removeable = true;
    impl->myUserPins->AddPin(CVector2<float>(-1, -2), kest::CSpritePtr())->removeable = false;
    quillo::CForceObject* force = new quillo::CForceObject;
    force->SetPosition(CVector2<float>(-3, 3));
    force->SetDirection(CVector2<float>(2, -1));
    impl->myForceObjects.emplace_back(force);
    // Bodies between and after two ropes; a collision script on one.
    Box(CVector2<float>(0, 4), CVector2<float>(6, 0.5f), true, "floor");
    const kest::CColor<unsigned char> ink(200, 10, 20, 255);
    impl->CreateRopeNamed(CVector2<float>(-6, -4), 0, {CVector2<float>(0, 0), CVector2<float>(3, 0)}, ink, true);
    b2Body* box = Box(CVector2<float>(2, 1), CVector2<float>(1, 1), false, "removeable");
    box->GetFixtureList()->SetRestitution(0);
    quillo::GetBridge(box)->SetCollisionListener(quillo::ICollisionListener::CreateNew("scripted"));
    impl->CreateRopeNamed(CVector2<float>(4, -4), 0.5f, {CVector2<float>(0, 0), CVector2<float>(0, 2.5f)}, ink, false);
    myTask->AddBall(CVector2<float>(0, -3));
    // As a level is once loaded: pins rebuilt (they show what they hold),
    // the ball given its bounce.
    Load(Text());

    const std::string text = RoundTrip();
    EXPECT_EQ((std::vector<std::string>{"MetaData", "Events", "Background", "Collectables", "WallPins",
                                        "ForceObjects", "UserPins", "World", "Ropes"}),
              ChildNames(text));
    ASSERT_EQ(1u, impl->myForceObjects.size());
    const auto* readForce = dynamic_cast<const quillo::CForceObject*>(impl->myForceObjects[0].get());
    ASSERT_NE(nullptr, readForce);
    EXPECT_EQ(CVector2<float>(-3, 3), readForce->GetPosition());
    EXPECT_EQ(CVector2<float>(2, -1), readForce->GetDirection());
    ASSERT_EQ(3u, impl->myCollectables.size());
    for (int i = 0; i < 3; ++i) EXPECT_EQ(i, impl->myCollectables[i].id);
    EXPECT_EQ(CVector2<float>(-2, 1), impl->myCollectables[1].position);
    EXPECT_EQ(0.5f, impl->myCollectables[1].radius);
    ASSERT_EQ(2u, impl->myWallPins.size());
    EXPECT_EQ(CVector2<float>(4, -1), impl->myWallPins[1]->position);
    const auto& pins = impl->myUserPins->GetPins();
    ASSERT_EQ(2u, pins.size());
    EXPECT_EQ(CVector2<float>(-1, -2), pins[1]->position);
    EXPECT_FALSE(pins[1]->removeable);
    EXPECT_TRUE(pins[0]->removeable);

    // Two filled ropes, an empty one for each other body and the ground body.
    kest::CXmlNode* level = kest::XmlReadString(text);
    const kest::CXmlNode* ropes = kest::XmlFindChild(level, "Ropes");
    ASSERT_NE(nullptr, ropes);
    std::vector<int> pieces;
    for (int i = 0; i < ropes->GetChildCount(); ++i) {
        int count = 0;
        for (int k = 0; k < ropes->GetChild(i)->GetChildCount(); ++k)
            count += ropes->GetChild(i)->GetChild(k)->GetName() == "RBody";
        pieces.push_back(count);
    }
    kest::CXmlNode::FreeNode(level);
    ASSERT_EQ(6u, pieces.size()) << "two ropes, the floor, the box, the ball and the ground body";
    EXPECT_GT(pieces[0], 1);
    EXPECT_GT(pieces[1], 1);
    EXPECT_EQ((std::vector<int>{0, 0, 0, 0}), std::vector<int>(pieces.begin() + 2, pieces.end()));
    std::set<std::string> ropeIds;
    int ropePieces = 0;
    for (b2Body* body = World().GetBodyList(); body; body = body->GetNext())
        if (quillo::CQuilloGraphicsBridge* bridge = quillo::GetBridge(body))
            if (bridge->myName.find("da_rope_") != std::string::npos) {
                ropeIds.insert(bridge->myName);
                ++ropePieces;
            }
    EXPECT_EQ(2u, ropeIds.size());
    EXPECT_EQ(pieces[0] + pieces[1], ropePieces);

    // Only the ball's shapes of restitution 0 take the ball's bounce.
    impl->FindBall()->GetFixtureList()->SetRestitution(0);
    Load(Text());
    EXPECT_EQ(Gameplay().quilloBallRestitution, impl->FindBall()->GetFixtureList()->GetRestitution());
    b2Body* readBox = myTask->FindBodyById("removeable");
    ASSERT_NE(nullptr, readBox);
    EXPECT_EQ(0, readBox->GetFixtureList()->GetRestitution());
    ASSERT_NE(nullptr, quillo::GetBridge(readBox)->GetCollisionListener());
    EXPECT_EQ("scripted", quillo::GetBridge(readBox)->GetCollisionListener()->GetName());
}

TEST_F(LevelDocumentTest, ALevelWithTwoBallsOrNoneSaysSo)
{
    for (int balls = 0; balls <= 2; ++balls) {
        myTask->Clear();
        for (int i = 0; i < balls; ++i) myTask->AddBall(CVector2<float>(3.0f * i, 0));
        const std::string text = Text();
        kest_test::CLogCapture log;
        Load(text);
        EXPECT_EQ(balls == 0, log.Has("couldn't find any reference to the ball in this level.", kest::LOG_ERROR));
        EXPECT_EQ(balls == 2, log.Has("found multiple balls in this level", kest::LOG_ERROR));
    }
}

// Versions compare as texts: "1.10.0" comes before "1.3.0" and takes the
// old-format road, which reads nothing of the current form.
TEST_F(LevelDocumentTest, VersionsAreComparedAsText)
{
    const struct
    {
        const char* attribute;
        bool current;
    } cases[] = {{"", true},          {"version=\"1.8.0\"", true}, {"version=\"1.3.0\"", true},
                 {"version=\"2\"", true}, {"version=\"1.2.9\"", false}, {"version=\"1.10.0\"", false},
                 {"version=\"1\"", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.attribute);
        kest_test::CLogCapture log;
        Load(std::string("<Level ") + c.attribute +
             "><MetaData><LevelName>Hill</LevelName></MetaData><Events><OnEvent event=\"event_startup\">"
             "<ExecuteScript>Game::Reset()</ExecuteScript></OnEvent></Events></Level>");
        EXPECT_EQ(c.current ? "Hill" : "", myTask->GetLevelMetaData().LevelName);
        EXPECT_EQ(c.current ? 1u : 0u, myTask->GetScriptedEvents().GetEvents().size());
        EXPECT_EQ(c.current ? 0 : 1, log.Count("The current file is in older version of the game", kest::LOG_WARNING));
        EXPECT_EQ(c.current ? 0 : 1, log.Count("This might cause some problems.", kest::LOG_WARNING));
    }
}

TEST_F(LevelDocumentTest, FilesSaveAndLoadAndAFileThatCannotBeReadLeavesTheLevel)
{
    kest_test::CTempFolder folder("level_document");
    ASSERT_TRUE(folder.Make());
    const std::string file = folder.GetPath() + "/hill.xml";
    myTask->GetLevelMetaData().LevelName = "Hill";
    ASSERT_TRUE(myTask->SaveLevel(file));
    const std::string saved = Text();
    myTask->Clear();
    myTask->LoadLevel(file);
    EXPECT_EQ(saved, Text());
    EXPECT_EQ(saved, kest_test::ReadText(file).substr(0, saved.size()));

    kest_test::CLogCapture log;
    myTask->LoadLevel(folder.GetPath() + "/missing.xml");
    EXPECT_EQ("Hill", myTask->GetLevelMetaData().LevelName);
    EXPECT_TRUE(log.Has("couldn't find any reference to the ball", kest::LOG_ERROR));
}

// Saving, loading and saving again gives the same text. The table is the
// level-document fuzz target's seeds: the game's levels (their drawings
// cut short) and the levels the fuzzer once found drifting or losing parts.
// Numbers that need more than six digits keep them.
TEST_F(LevelDocumentTest, SavedLoadedAndSavedAgainGivesTheSameText)
{
    int levels = 0;
    for (const auto& entry : std::filesystem::directory_iterator(QUILLO_LEVEL_SEEDS)) {
        SCOPED_TRACE(entry.path().string());
        Load(kest_test::ReadText(entry.path().string()));
        const std::string first = Text();
        Load(first);
        EXPECT_EQ(first, Text());
        ++levels;
    }
    EXPECT_GE(levels, 6);

    myTask->Clear();
    Box(CVector2<float>(1.0f / 3.0f, 2.0f / 7.0f), CVector2<float>(0.7f, 0.3f), false, "removeable")
        ->SetTransform(b2Vec2(1.0f / 3.0f, 2.0f / 7.0f), 0.1f * 3.0f + 1e-7f);
    myTask->AddBall(CVector2<float>(-2.26034f, 1.08954f));
    // As a level is once loaded (the ball given its bounce).
    Load(Text());
    const std::string text = RoundTrip();
    EXPECT_NE(std::string::npos, text.find("x=\"0.33333334\" y=\"0.2857143\"")) << text;
    const b2Body* box = myTask->FindBodyById("removeable");
    ASSERT_NE(nullptr, box);
    EXPECT_EQ(1.0f / 3.0f, box->GetPosition().x);
    EXPECT_EQ(2.0f / 7.0f, box->GetPosition().y);
}

namespace {

// The first line where two texts part, for the message.
std::string FirstDifference(const std::string& a, const std::string& b)
{
    size_t line = 0, start = 0;
    for (size_t i = 0; i < a.size() && i < b.size() && a[i] == b[i]; ++i)
        if (a[i] == '\n') {
            ++line;
            start = i + 1;
        }
    const auto lineAt = [start](const std::string& text) { return text.substr(start, text.find('\n', start) - start); };
    return "line " + std::to_string(line + 1) + ":\n  " + lineAt(a) + "\n  " + lineAt(b);
}

} // namespace

// The editor's test play: a level loaded, stepped a little and saved; that
// text loaded and saved again is the same text. Over our shipped levels, the
// level-document fuzz target's seeds and that target's own mutants of them
// (QUILLO_LEVEL_MUTANTS per level, 8 unless set): dampings, turned pictures,
// wall pins and user pins come back as written.
TEST_F(LevelDocumentTest, ALevelSavedAfterATestPlayReadsBackAsWritten)
{
    std::vector<std::string> files;
    for (const char* folder : {QUILLO_LEVEL_SEEDS, QUILLO_DATA_DIR "/levels"})
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            if (entry.path().extension() == ".xml") files.push_back(entry.path().string());
    std::sort(files.begin(), files.end());
    ASSERT_GE(files.size(), 30u);
    const char* wanted = std::getenv("QUILLO_LEVEL_MUTANTS");
    const int mutants = wanted ? std::atoi(wanted) : 8;

    int tried = 0, differ = 0;
    std::string first;
    for (size_t f = 0; f < files.size(); ++f) {
        const std::string level = kest_test::ReadText(files[f]);
        for (int m = 0; m <= mutants; ++m) {
            const std::string text =
                m == 0 ? level : kest_fuzz::CLevelMutator(static_cast<uint32_t>(f * 100000 + m)).Mutate(level);
            const std::string played = kest_fuzz::LoadStepAndSave(text, kest_fuzz::TEST_PLAY_STEPS);
            if (played.empty()) continue;
            ++tried;
            const std::string again = kest_fuzz::LoadAndSave(played);
            if (again == played) continue;
            if (++differ == 1) first = files[f] + " mutant " + std::to_string(m) + ", " + FirstDifference(played, again);
        }
    }
    EXPECT_EQ(0, differ) << "of " << tried << " levels; the first: " << first;
}

// A picture keeps its rotation centre however far its body has turned from
// the picture's own angle, and a damping as the level gives it.
TEST_F(LevelDocumentTest, ATurnedPictureKeepsItsCentreAndDampingsTheirDigits)
{
    const auto level = [](const char* rotation) {
        return std::string("<Level version=\"1.8.0\"><World><Bodies><Body angularDamping=\"0.11\" "
                           "linearDamping=\"0.37\"><Position x=\"1\" y=\"2\"/><Rotation>") +
               rotation +
               "</Rotation><Shapes><Shape shape_type=\"0\"><Density>1</Density><Radius>1</Radius></Shape></Shapes>"
               "<Gfx shape=\"0\" type=\"file\"><GameSpecificData>turned</GameSpecificData>"
               "<InitialRotation>0.7</InitialRotation><CenterPoint x=\"0.5\" y=\"0.9\"/>"
               "<GfxFilename>data/gfx/big_star.xml</GfxFilename></Gfx></Body></Bodies></World></Level>";
    };
    const auto centre = [](const std::string& text) {
        const size_t at = text.find("<CenterPoint");
        return text.substr(at, text.find('>', at) - at);
    };
    Load(level("0.7"));
    const std::string unturned = centre(Text());
    for (const char* rotation : {"0.3", "-2", "3.1", "12"}) {
        SCOPED_TRACE(rotation);
        Load(level(rotation));
        const std::string text = Text();
        EXPECT_EQ(unturned, centre(text));
        EXPECT_NE(std::string::npos, text.find("angularDamping=\"0.11\" linearDamping=\"0.37\"")) << text;
        for (int step = 0; step < 8; ++step) myTask->Update(quillo::CPhysicsTask::STEP_SECONDS);
        EXPECT_EQ(unturned, centre(Text()));
    }
}

// After a test play our levels' wall pins are written with the pictures and
// (where nothing moves them) at the places the level gives; the red pins a single point shows are made
// again at each load, never written.
TEST_F(LevelDocumentTest, WallPinsKeepTheirPicturesAndPlacesAfterATestPlay)
{
    struct CPin
    {
        std::string file;
        float x, y;
    };
    const auto pins = [](const std::string& text, int& userPins) {
        std::vector<CPin> found;
        kest::CXmlNode* level = kest::XmlReadString(text);
        const kest::CXmlNode* wall = kest::XmlFindChild(level, "WallPins");
        for (int i = 0; wall && i < wall->GetChildCount(); ++i) {
            const kest::CXmlNode* pin = wall->GetChild(i);
            CPin p{std::string(), 0, 0};
            kest::XmlReadAttribute(pin, "gfx_file", p.file);
            const kest::CXmlNode* at = kest::XmlFindChild(pin, "Position");
            kest::XmlReadAttribute(at, "x", p.x);
            kest::XmlReadAttribute(at, "y", p.y);
            found.push_back(p);
        }
        const kest::CXmlNode* user = kest::XmlFindChild(level, "UserPins");
        userPins = user ? user->GetChildCount() : 0;
        kest::CXmlNode::FreeNode(level);
        return found;
    };
    // breaking_point's pins hold a falling bridge and open_the_way's a
    // hanging crate: they go with their joints.
    const std::vector<std::pair<const char*, bool> > levels = {
        {"pin_and_rope", true}, {"grand_tour", true}, {"open_the_way", false}, {"breaking_point", false}};
    for (const auto& [name, staysPut] : levels) {
        SCOPED_TRACE(name);
        const std::string file = kest_test::ReadText(std::string(QUILLO_DATA_DIR) + "/levels/" + name + ".xml");
        int userPinsBefore = 0, userPinsAfter = 0;
        const std::vector<CPin> before = pins(file, userPinsBefore);
        ASSERT_FALSE(before.empty());
        Load(file);
        EXPECT_FALSE(Probe().GetUserPins().empty()) << "a single point shows its red pin";
        for (int step = 0; step < kest_fuzz::TEST_PLAY_STEPS; ++step) myTask->Update(quillo::CPhysicsTask::STEP_SECONDS);
        const std::vector<CPin> after = pins(Text(), userPinsAfter);
        ASSERT_EQ(before.size(), after.size());
        EXPECT_EQ(userPinsBefore, userPinsAfter);
        for (size_t i = 0; i < before.size(); ++i) {
            EXPECT_EQ(before[i].file, after[i].file) << i;
            if (!staysPut) continue;
            EXPECT_NEAR(before[i].x, after[i].x, 0.01f) << i;
            EXPECT_NEAR(before[i].y, after[i].y, 0.01f) << i;
        }
    }
}

// A level cannot make the game draw thousands of stars or pins, nor reach
// out to 1e30: counts beyond the level limits and places beyond 1000 units
// (drawing points beyond 100000 pixels) are not read, each with a log line.
TEST_F(LevelDocumentTest, CountsAndPlacesALevelGivesAreBounded)
{
    const auto count = [](const std::string& text, const std::string& part) {
        int n = 0;
        for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
        return n;
    };
    std::string stars, wallPins, userPins, forces;
    for (int i = 0; i < 150; ++i)
        stars += "<Collectable><Position x=\"" + std::to_string(i % 30) + "\" y=\"1\"/></Collectable>";
    for (int i = 0; i < 300; ++i) {
        const std::string at = "<Position x=\"" + std::to_string(i % 30) + "\" y=\"-3\"/>";
        wallPins += "<WallPin gfx_file=\"data/gfx/pin_02.xml\">" + at + "</WallPin>";
        userPins += "<UserPin>" + at + "</UserPin>";
    }
    for (int i = 0; i < 70; ++i) forces += "<ForceObject><ForcePosition x=\"3\" y=\"4\"/></ForceObject>";
    const std::string far = "<Position x=\"1e30\" y=\"2\"/>";
    const std::string body = "<Body><Position x=\"0\" y=\"5\"/><Shapes><Shape shape_type=\"0\"><Radius>0.5</Radius>"
                             "</Shape></Shapes><Gfx shape=\"0\" type=\"drawing_collection\"><DrawingData><DrawData>"
                             "<Points><DrawData>1,2;1e30,3;5,-1e29;8,9;</DrawData></Points></DrawData></DrawingData>"
                             "</Gfx></Body>";
    const std::string level =
        "<Level version=\"1.8.0\"><Collectables><Collectable>" + far + "</Collectable>" + stars +
        "</Collectables><WallPins><WallPin>" + far + "</WallPin>" + wallPins + "</WallPins><ForceObjects>" + forces +
        "</ForceObjects><UserPins>" + userPins + "</UserPins><World><Bodies><Body angularDamping=\"0\">" + far +
        "<Shapes><Shape shape_type=\"0\"/></Shapes></Body>" + body + "</Bodies></World></Level>";
    kest_test::CLogCapture log;
    myTask->SetResetAfterLoad(false);
    Load(level);
    const std::string text = Text();
    EXPECT_EQ(100, count(text, "<Collectable "));
    EXPECT_EQ(256, count(text, "<WallPin "));
    EXPECT_EQ(256, count(text, "<UserPin "));
    EXPECT_EQ(64, count(text, "<ForceObject>"));
    EXPECT_EQ(1, count(text, "<Body "));
    EXPECT_EQ(std::string::npos, text.find("e+")) << "no place of 1e30 is kept";
    // The two near points, moved as drawings without a version are.
    EXPECT_NE(std::string::npos, text.find("113,86;120,93;")) << text.substr(text.find("<Points"), 200);
    for (const char* line : {"Level: 151 Collectable elements, only the first 100 are read",
                             "Level: 301 WallPin elements, only the first 256 are read",
                             "Level: 300 UserPin elements, only the first 256 are read",
                             "Level: 70 ForceObject elements, only the first 64 are read",
                             "Level: a star at 1e+30, 2 lies more than 1000 from the origin and is not read",
                             "Level: a wall pin at 1e+30, 2 lies more than 1000 from the origin",
                             "Level: a body at 1e+30, 2 lies more than 1000 from the origin",
                             "Drawing: 2 points beyond 100000 pixels are not read"})
        EXPECT_TRUE(log.Has(line)) << line;
}

// The pictures a level names for its pins follow the rule for file names
// from level data: a name outside the game's data is refused with a log
// line (a wall pin shows nothing, a user pin the game's pin) and not kept.
TEST_F(LevelDocumentTest, PinPicturesOutsideTheGameDataAreRefused)
{
    kest_test::CLogCapture log;
    myTask->SetResetAfterLoad(false);
    Load("<Level version=\"1.8.0\"><WallPins><WallPin gfx_file=\"/etc/passwd\"><Position x=\"1\" y=\"2\"/>"
         "</WallPin></WallPins><UserPins><UserPin gfx_file=\"data/../../x.xml\"><Position x=\"3\" y=\"4\"/>"
         "</UserPin></UserPins></Level>");
    EXPECT_TRUE(log.Has("CWallPin::Serialize() - refused file name: /etc/passwd", kest::LOG_WARNING));
    EXPECT_TRUE(log.Has("CUserPin::Serialize() - refused file name: data/../../x.xml", kest::LOG_WARNING));
    const std::string text = Text();
    EXPECT_EQ(std::string::npos, text.find("passwd"));
    EXPECT_EQ(std::string::npos, text.find("x.xml"));
}

namespace {

// Shapes and bodies of a level text, told apart by their frictions.
std::string PolygonShape(const char* friction, const char* vertices, const char* density = "1")
{
    return std::string("<Shape shape_type=\"2\" ><LocalPosition x=\"0\" y=\"0\" /><Friction>") + friction +
           "</Friction><Density>" + density + "</Density><Vertices>" + vertices + "</Vertices></Shape>";
}

std::string CircleShape(const char* friction, const char* x, const char* radius, const char* density = "1")
{
    return std::string("<Shape shape_type=\"0\" ><LocalPosition x=\"") + x + "\" y=\"0\" /><Friction>" + friction +
           "</Friction><Density>" + density + "</Density><Radius>" + radius + "</Radius></Shape>";
}

std::string BodyOf(const std::string& shapes, const char* name = "removeable")
{
    return "<Body><Position x=\"2\" y=\"1\" /><Rotation>0</Rotation><Shapes>" + shapes +
           "</Shapes><Gfx type=\"drawing_collection\" ><GameSpecificData>" + name + "</GameSpecificData></Gfx></Body>";
}

// Every shape's friction, body after body, in document order.
std::vector<float> ShapeFrictions(const std::string& text)
{
    std::vector<float> found;
    kest::CXmlNode* level = kest::XmlReadString(text);
    const kest::CXmlNode* world = level ? kest::XmlFindChild(level, "World") : nullptr;
    const kest::CXmlNode* bodies = world ? kest::XmlFindChild(world, "Bodies") : nullptr;
    for (int b = 0; bodies && b < bodies->GetChildCount(); ++b) {
        const kest::CXmlNode* shapes = kest::XmlFindChild(bodies->GetChild(b), "Shapes");
        for (int s = 0; shapes && s < shapes->GetChildCount(); ++s) {
            float friction = -1;
            if (const kest::CXmlNode* node = kest::XmlFindChild(shapes->GetChild(s), "Friction"))
                kest::XmlTextToValue(node->GetContent(), friction);
            found.push_back(friction);
        }
    }
    kest::CXmlNode::FreeNode(level);
    return found;
}

} // namespace

// A body of several shapes keeps them in the file's order through loads and
// saves, though Box2D lists a body's fixtures newest first.
TEST_F(LevelDocumentTest, ABodysShapesKeepTheFilesOrder)
{
    const char* const square = "<Vertex x=\"-1\" y=\"-1\" /><Vertex x=\"1\" y=\"-1\" /><Vertex x=\"1\" y=\"1\" />"
                               "<Vertex x=\"-1\" y=\"1\" />";
    const char* const triangle = "<Vertex x=\"1\" y=\"0\" /><Vertex x=\"2.5\" y=\"0\" /><Vertex x=\"1\" y=\"1.5\" />";
    const std::string ball = BodyOf(CircleShape("0.0625", "0", "0.75"), "da_ball");
    struct Case
    {
        const char* what;
        std::string bodies;
    };
    const Case cases[] = {
        {"a square, then a circle to its side", BodyOf(PolygonShape("0.25", square) + CircleShape("0.75", "2", "0.5"))},
        {"a circle, a square and a triangle", BodyOf(CircleShape("0.125", "-1.5", "0.5") +
                                                     PolygonShape("0.5", square) + PolygonShape("0.875", triangle))},
        {"a static triangle, square and circle",
         BodyOf(PolygonShape("0.375", triangle, "0") + PolygonShape("0.625", square, "0") +
                CircleShape("0.9375", "-2", "0.75", "0"))},
        {"two bodies of two shapes", BodyOf(PolygonShape("0.25", square) + PolygonShape("0.5", triangle)) +
                                         BodyOf(CircleShape("0.75", "0", "1") + CircleShape("0.875", "1.5", "0.5"))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string file = "<Level version=\"1.8.0\" ><World><Bodies>" + c.bodies + ball +
                                 "</Bodies></World><Ropes></Ropes></Level>";
        Load(file);
        const std::string first = Text();
        Load(first);
        EXPECT_EQ(first, Text());
        EXPECT_EQ(ShapeFrictions(file), ShapeFrictions(first));
    }
}

// 3,000 copies of one box at one place: the first step would make a contact
// of each of the 4.5 million pairs. The level is refused as it loads, after
// the first hundred or so bodies, with an error line, and the world is left
// empty; a small crowd still loads whole.
TEST_F(LevelDocumentTest, ALevelOfMoreOverlapsThanTheWorldTakesIsRefusedAtLoad)
{
    for (int copies : {3000, 60}) {
        SCOPED_TRACE(copies);
        myTask->Clear();
        myTask->GetLevelMetaData().LevelName = "Crowd";
        for (int i = 0; i < copies; ++i) Box(CVector2<float>(1, 2), CVector2<float>(1, 1), false);
        const std::string text = Text();
        myTask->Clear();

        kest_test::CLogCapture log;
        Load(text);
        const bool refused = copies * (copies - 1) / 2 >= kest::physics::MAX_PAIRS;
        EXPECT_EQ(refused ? 1 : 0, log.Count("Level refused: its bodies overlap in 4096 or more pairs", kest::LOG_ERROR));
        EXPECT_EQ(refused ? 1 : copies + 1, BodyCount());
        EXPECT_EQ(refused ? "" : "Crowd", myTask->GetLevelMetaData().LevelName);
        Steps(1);
        EXPECT_FALSE(kest::physics::b2GetPairOverflow());
    }
}

namespace {

// What a level world holds, as text: every body with a bridge by its id
// (placement, kind, mass and first shape's surface), the stars, the pins
// and the background file.
std::string Summary(quillo::CPhysicsTask& task)
{
    quillo::CWorldTestAccess probe(task);
    std::map<std::string, std::string> bodies;
    for (b2Body* body = probe.GetWorld()->GetBodyList(); body; body = body->GetNext()) {
        const quillo::CQuilloGraphicsBridge* bridge = quillo::GetBridge(body);
        if (!bridge) continue;
        const b2Fixture* shape = body->GetFixtureList();
        char line[256];
        std::snprintf(line, sizeof(line), "at %.4f %.4f turned %.4f %s mass %.4f inertia %.4f friction %.2f bounce %.2f",
                      body->GetPosition().x, body->GetPosition().y, body->GetAngle(),
                      body->GetType() == b2_staticBody ? "static" : "dynamic", body->GetMass(), body->GetInertia(),
                      shape ? shape->GetFriction() : -1.0f, shape ? shape->GetRestitution() : -1.0f);
        bodies[bridge->myName] += line;
    }
    std::string out;
    for (const auto& body : bodies) out += body.first + ": " + body.second + "\n";
    for (const quillo::CCollectable& star : probe.GetCollectables())
        out += "star " + std::to_string(star.id) + " " + kest::XmlValueToText(star.position.x) + " " +
               kest::XmlValueToText(star.position.y) + "\n";
    for (const auto& pin : probe.GetWallPins())
        out += "wall pin " + kest::XmlValueToText(pin->position.x) + " " + kest::XmlValueToText(pin->position.y) +
               "\n";
    for (const auto& pin : probe.GetUserPins())
        out += "user pin " + kest::XmlValueToText(pin->position.x) + " " + kest::XmlValueToText(pin->position.y) +
               "\n";
    kest::CXmlNode* level = task.SaveToXml();
    const kest::CXmlNode* background = kest::XmlFindChild(level, "Background");
    const kest::CXmlNode* file = background ? kest::XmlFindChild(background, "BackgroundFile") : nullptr;
    out += "background " + (file ? file->GetContent() : std::string("none")) + "\n";
    kest::CXmlNode::FreeNode(level);
    return out;
}

} // namespace

TEST_F(LevelDocumentTest, EachOldFormatLoadsIntoTheWorldOfItsCurrentTwin)
{
    for (const char* name : {"level_1_1.xml", "level_1_2_0.xml", "level_1_2_5.xml"}) {
        SCOPED_TRACE(name);
        const std::string folder = std::string(QUILLO_OLD_LEVELS) + "/";
        kest_test::CLogCapture log;
        myTask->LoadLevel(folder + name);
        const std::string old = Summary(*myTask);
        EXPECT_EQ(std::string(name) == "level_1_1.xml" ? 2 : 1,
                  log.Count("The current file is in older version of the game", kest::LOG_WARNING));
        myTask->LoadLevel(folder + "twin_" + name);
        EXPECT_EQ(Summary(*myTask), old);
        // Read right: four bodies, three stars numbered in document order.
        EXPECT_NE(std::string::npos, old.find("old_wheel: at 4.0000 -3.0000"));
        EXPECT_NE(std::string::npos, old.find("old_floor: at 0.0000 2.0000 turned 0.0000 static"));
        EXPECT_NE(std::string::npos, old.find("star 2 8.5 -2"));
        EXPECT_NE(std::string::npos, old.find("background data/gfx/paper.png"));
    }
}

TEST_F(LevelDocumentTest, OldBodiesComeFromSimpleRecords)
{
    const std::string world =
        "<World iterations=\"10\" damping=\"0.9\">"
        "<Body shape=\"0\"><Position x=\"-5\" y=\"-5\"/><Radius x=\"4\" y=\"2\"/><Mass>99</Mass>"
        "<Friction>0.9</Friction><GameSpecificData>box</GameSpecificData></Body>"
        "<Body shape=\"1\"><Position x=\"5\" y=\"-5\"/><Radius x=\"3\" y=\"7\"/>"
        "<GameSpecificData>wheel</GameSpecificData></Body>"
        "<Body shape=\"0\" is_static=\"1\"><Position x=\"0\" y=\"-12\"/><Radius x=\"2\" y=\"2\"/>"
        "<GameSpecificData>fixed</GameSpecificData></Body>"
        "<Body shape=\"5\"><Radius x=\"1\" y=\"1\"/><GameSpecificData>odd</GameSpecificData></Body>"
        "</World>";
    kest_test::CLogCapture log;
    Load("<Level version=\"1.2.0\"><Background></Background>" + world + "</Level>");
    EXPECT_EQ(1, log.Count("OldSerializerHelper::AddToWorld() - unrecognized shape", kest::LOG_ERROR));
    b2Body* box = myTask->FindBodyById("box");
    b2Body* wheel = myTask->FindBodyById("wheel");
    b2Body* fixed = myTask->FindBodyById("fixed");
    ASSERT_TRUE(box && wheel && fixed);
    EXPECT_EQ(nullptr, myTask->FindBodyById("odd"));
    const b2PolygonShape* boxShape = static_cast<const b2PolygonShape*>(box->GetFixtureList()->GetShape());
    EXPECT_NEAR(2, std::fabs(boxShape->m_vertices[0].x), 1e-5f);
    EXPECT_NEAR(1, std::fabs(boxShape->m_vertices[0].y), 1e-5f);
    EXPECT_NEAR(1.5f, wheel->GetFixtureList()->GetShape()->m_radius, 1e-6f);
    // Mass and friction of the file change nothing.
    EXPECT_NEAR(8 * Gameplay().physicsDefaultDensity, box->GetMass(), 1e-4f);
    EXPECT_FLOAT_EQ(0.3f, box->GetFixtureList()->GetFriction());
    const b2Vec2 at = fixed->GetPosition();
    Steps(20);
    EXPECT_EQ(at, fixed->GetPosition());
    EXPECT_GT(box->GetPosition().y, -5.0f) << "the others fall";

    // Version 1.1: stars straight under "Level"; a "Collectables" element is not read.
    kest_test::CLogCapture older;
    Load("<Level version=\"1.1\"><Collectable><Position x=\"1\" y=\"2\"/></Collectable>"
         "<Collectables><Collectable><Position x=\"9\" y=\"9\"/></Collectable></Collectables>"
         "<Collectable><Position x=\"3\" y=\"4\"/></Collectable>" + world + "</Level>");
    ASSERT_EQ(2u, Probe().GetCollectables().size());
    EXPECT_EQ(CVector2<float>(3, 4), Probe().GetCollectables()[1].position);
    EXPECT_EQ(1, Probe().GetCollectables()[1].id);
    EXPECT_EQ(2, older.Count("This might cause some problems.", kest::LOG_WARNING));
    EXPECT_TRUE(myTask->FindBodyById("wheel"));
}

// The oldest files' stars and every old file's bodies are bounded as in
// current files: counts and places, each with a log line.
TEST_F(LevelDocumentTest, OldLevelsAreBoundedAsCurrentOnes)
{
    std::string stars = "<Collectable><Position x=\"1e30\" y=\"2\"/></Collectable>", bodies;
    for (int i = 0; i < 150; ++i)
        stars += "<Collectable><Position x=\"" + std::to_string(i % 30) + "\" y=\"1\"/></Collectable>";
    for (int i = 0; i < 2100; ++i)
        bodies += "<Body shape=\"0\" is_static=\"1\"><Position x=\"" + std::to_string(i % 64 * 3) + "\" y=\"" +
                  std::to_string(i / 64 * 3) + "\"/><Radius x=\"1\" y=\"1\"/></Body>";
    kest_test::CLogCapture log;
    Load("<Level version=\"1.1\">" + stars + "<World><Body shape=\"0\"><Position x=\"2\" y=\"-1e20\"/>"
         "<Radius x=\"1\" y=\"1\"/></Body>" + bodies + "</World></Level>");
    EXPECT_EQ(100u, Probe().GetCollectables().size());
    EXPECT_EQ(2048 + 1, BodyCount()) << "and the ground";
    for (const char* line : {"Level: 151 Collectable elements, only the first 100 are read",
                             "Level: 2101 Body elements, only the first 2048 are read",
                             "Level: a star at 1e+30, 2 lies more than 1000 from the origin and is not read",
                             "Level: a body at 2, -1e+20 lies more than 1000 from the origin"})
        EXPECT_TRUE(log.Has(line)) << line;
}

// An old polygon with a corner at -0 is saved as a load builds it again (a
// load adds the centre back, which makes the -0 a 0): saved, loaded and
// saved again gives the same text.
TEST_F(LevelDocumentTest, AnOldCornerAtMinusZeroSavesAsItLoadsBack)
{
    Load(kest_test::ReadText(std::string(QUILLO_OLD_LEVEL_SEEDS) + "/corner_minus_zero.xml"));
    const std::string first = Text();
    EXPECT_NE(std::string::npos, first.find("old_wedge")) << first;
    Load(first);
    const std::string second = Text();
    EXPECT_TRUE(first == second) << FirstDifference(first, second);
}

// Old files are outside input like current ones: what cannot be built is
// refused with a log line and the rest of the level loads.
TEST_F(LevelDocumentTest, HostileOldBodiesAreRefused)
{
    const char* bad[] = {
        "<Body shape=\"1\"><Position x=\"0\" y=\"-5\"/><Radius x=\"1e30\" y=\"1\"/>"
        "<GameSpecificData>bad</GameSpecificData></Body>",
        "<Body shape=\"0\"><Position x=\"0\" y=\"-5\"/><Radius x=\"0\" y=\"1\"/>"
        "<GameSpecificData>bad</GameSpecificData></Body>",
        "<Body shape=\"2\"><Position x=\"0\" y=\"-5\"/><GameSpecificData>bad</GameSpecificData><PolygonVertices>"
        "<Vertex x=\"1\" y=\"0\"/></PolygonVertices></Body>",
        "<Body shape=\"2\"><Position x=\"0\" y=\"-5\"/><GameSpecificData>bad</GameSpecificData><PolygonVertices>"
        "<Vertex x=\"0\" y=\"0\"/><Vertex x=\"1e30\" y=\"0\"/><Vertex x=\"2\" y=\"2\"/></PolygonVertices></Body>",
        "<Body shape=\"0\"><Position x=\"1e12\" y=\"0\"/><Radius x=\"1\" y=\"1\"/>"
        "<GameSpecificData>bad</GameSpecificData></Body>",
    };
    for (const char* body : bad) {
        SCOPED_TRACE(body);
        kest_test::CLogCapture log;
        Load(std::string("<Level version=\"1.2.5\"><World>") + body +
             "<Body shape=\"0\"><Position x=\"3\" y=\"-3\"/><Radius x=\"1\" y=\"1\"/>"
             "<GameSpecificData>good</GameSpecificData></Body></World></Level>");
        EXPECT_EQ(nullptr, myTask->FindBodyById("bad"));
        EXPECT_TRUE(myTask->FindBodyById("good"));
        EXPECT_GT(log.Count("", kest::LOG_WARNING) + log.Count("", kest::LOG_ERROR), 2) << "a line for the refusal";
    }
    // The file-name rule holds for the oldest background too.
    kest_test::CLogCapture log;
    Load("<Level version=\"1.2.0\"><Background>/etc/passwd</Background></Level>");
    EXPECT_NE(std::string::npos, Summary(*myTask).find("background \n"));
}
