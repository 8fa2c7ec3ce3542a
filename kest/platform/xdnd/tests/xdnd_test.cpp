// The URI lists that drag sources hand over, as local paths.
#include "kest/platform/xdnd/xdnd.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(Xdnd, FileUrisBecomeLocalPaths)
{
    const struct
    {
        const char* uri;
        const char* path;
    } cases[] = {
        {"file:///home/p/level.xml", "/home/p/level.xml"},
        {"file://localhost/home/p/my%20level%2C%20v2.xml", "/home/p/my level, v2.xml"},
        {"file:///a%zz%4", "/a%zz%4"},              // not an escape: kept
        {"file://otherhost/home/p/x.xml", ""},      // another machine's file
        {"http://example.com/x.xml", ""},
        {"file:relative.xml", ""},
        {"file:///a%00b", ""},                      // no NUL inside a path
    };
    for (const auto& c : cases) EXPECT_EQ(kest::FileUriToPath(c.uri), c.path) << c.uri;

    EXPECT_EQ(kest::ParseUriList("# dragged from the file manager\r\nfile:///a.xml\r\nhttp://x/y\r\n"
                                 "\r\nfile:///b%20c.png\n"),
              (std::vector<std::string>{"/a.xml", "/b c.png"}));
    EXPECT_TRUE(kest::ParseUriList("").empty());
}

} // namespace
