/*
 * Checks the XML form of colours in both directions through the kest binders. Reading starts from
 * a colour with known channels, so a kept channel can be told from one that was read.
 */
#include "quillo_full/base/utils/colorxml.h"

#include <gtest/gtest.h>

namespace {

using Color = kest::CColor<unsigned char>;

void Read(const std::string& text, Color& color)
{
    kest::CXmlNode* node = kest::XmlReadString(text);
    // A fatal failure leaves only this helper; the calling test goes on with its colour unchanged.
    ASSERT_NE(node, nullptr);
    kest::XmlNodeToValue(node, color);
    kest::CXmlNode::FreeNode(node);
}

TEST(ColorXmlTest, WritesChannelsAndHex)
{
    kest::CXmlNode* node = kest::XmlValueToNode(Color(255, 128, 0, 255), "Color");
    EXPECT_EQ(node->GetAttributeRef("r").ToString(), "255");
    EXPECT_EQ(node->GetAttributeRef("g").ToString(), "128");
    EXPECT_EQ(node->GetAttributeRef("b").ToString(), "0");
    EXPECT_EQ(node->GetAttributeRef("a").ToString(), "255");
    EXPECT_EQ(node->GetAttributeRef("_hex").ToString(), "0080FFFF");  // blue, green, red, alpha
    // Differs from the expected colour in every channel, so each one has to be read for the
    // comparison to pass.
    Color back(1, 2, 3, 4);
    kest::XmlNodeToValue(node, back);
    EXPECT_EQ(back, Color(255, 128, 0, 255));
    kest::CXmlNode::FreeNode(node);
}

TEST(ColorXmlTest, ReadsOnlyTheChannelsThatArePresent)
{
    struct
    {
        const char* text;
        Color expected;
    } const cases[] = {
        {"<Color a=\"0\"/>", Color(10, 20, 30, 0)},
        {"<Color _hex=\"FFFFFFFF\"/>", Color(10, 20, 30, 40)},  // never read
        {"<Color r=\"300\" g=\"-5\" b=\"7\"/>", Color(255, 0, 7, 40)},  // kept to 0..255
        {"<Color r=\"x\"/>", Color(10, 20, 30, 40)},
    };
    for (const auto& c : cases)
    {
        // Made afresh for each case, so no channel carries over from the one before.
        Color color(10, 20, 30, 40);
        Read(c.text, color);
        EXPECT_EQ(color, c.expected) << c.text;
    }
}

} // namespace
