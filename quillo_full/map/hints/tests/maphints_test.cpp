/*
 * Reads tutorial hints from XML text and checks that they survive being written out and read
 * again, that a null node changes nothing, and that an event ends only the page at the front of
 * the tutorial. The tests share one sample hint with two pages and a helper that turns text into a
 * hint by way of a temporary node tree.
 */
#include "quillo_full/map/hints/maphints.h"

#include "kest/utils/xml/xmlparser.h"
#include "kest/utils/xml/xmlwriter.h"

#include <gtest/gtest.h>

using namespace quillo;

namespace {

// The second page leaves out timeout, use_timeout and allow_mouseovers, so the sample also covers
// a page with absent attributes.
const char* const kHint =
    "<MapHint level_filename=\"levels/a.xml\" star_amount=\"3\" operator_and_or=\"2\">"
    "<TutorialPage image_filename=\"data/gfx/hint1.xml\" event_trigger=\"event_select_island\" "
    "timeout=\"4000\" use_timeout=\"1\" allow_mouseovers=\"0\" />"
    "<TutorialPage image_filename=\"data/gfx/hint2.xml\" event_trigger=\"event_click_on_boat\" />"
    "</MapHint>";

CMapHint ReadHint(const std::string& text)
{
    CMapHint hint;
    kest::CXmlNode* node = kest::XmlReadString(text);
    kest::XmlNodeToValue(node, hint);
    // The tree is freed before the hint is used, so the hint must not keep pointers into it.
    kest::CXmlNode::FreeNode(node);
    return hint;
}

} // namespace

TEST(MapHintsTest, HintReadsAndWritesBackTheSameElement)
{
    const CMapHint hint = ReadHint(kHint);
    EXPECT_EQ(hint.myLevelFilename, "levels/a.xml");
    EXPECT_EQ(hint.myStarAmount, 3);
    EXPECT_EQ(hint.myOperatorAndOr, CMapHint::BOTH);
    ASSERT_EQ(hint.myPages.size(), 2u);
    EXPECT_EQ(hint.myPages.front().myEventTrigger, MAP_EVENT_SELECT_ISLAND);
    EXPECT_EQ(hint.myPages.front().myTimeout, 4000);
    EXPECT_TRUE(hint.myPages.front().myUseTimeout);
    EXPECT_EQ(hint.myPages.back().myEventTrigger, MAP_EVENT_CLICK_ON_BOAT);

    kest::CXmlNode* node = kest::XmlValueToNode(hint, "MapHint");
    const CMapHint again = ReadHint(kest::XmlNodeToString(node, true));
    kest::CXmlNode::FreeNode(node);
    ASSERT_EQ(again.myPages.size(), 2u);
    EXPECT_EQ(again.myPages.back().myImageFilename, "data/gfx/hint2.xml");
    EXPECT_EQ(again.myPages.front().myEventTrigger, MAP_EVENT_SELECT_ISLAND);
    EXPECT_EQ(again.myStarAmount, 3);
}

TEST(MapHintsTest, NullNodeLeavesTheHintAndCopiesAreIndependent)
{
    CMapHint hint = ReadHint(kHint);
    kest::XmlNodeToValue(static_cast<const kest::CXmlNode*>(nullptr), hint);
    EXPECT_EQ(hint.myPages.size(), 2u);

    CMapTutorialPage copy(hint.myPages.front());
    copy.myImageFilename = "other.xml";
    EXPECT_EQ(hint.myPages.front().myImageFilename, "data/gfx/hint1.xml");
}

TEST(MapHintsTest, EventsEndOnlyThePageWaitingForThem)
{
    CMapHints hints;
    hints.OnEvent(MAP_EVENT_SELECT_ISLAND);   // nothing runs: nothing happens

    hints.myTutorial.reset(new CMapTutorial(ReadHint(kHint)));
    // The front page waits for the island event, so the boat event leaves both pages; the island
    // event then takes the first and the next boat event the last.
    hints.OnEvent(MAP_EVENT_CLICK_ON_BOAT);
    EXPECT_EQ(hints.myTutorial->GetPages().size(), 2u);
    hints.OnEvent(MAP_EVENT_SELECT_ISLAND);
    EXPECT_EQ(hints.myTutorial->GetPages().size(), 1u);
    hints.OnEvent(MAP_EVENT_CLICK_ON_BOAT);
    EXPECT_TRUE(hints.myTutorial->IsFinished());
    // An event sent after the last page has gone must do no harm.
    hints.OnEvent(MAP_EVENT_CLICK_ON_BOAT);
}
