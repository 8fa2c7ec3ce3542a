// This program reaches the frames only through the frame factory, as code
// that reads frames by type does: both frame types must still be there.
#include "kest/gfx/animation/frame.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(FrameTypes, EveryTypeIsRegistered)
{
    kest::CFrameFactory* factory = kest::CFrameFactory::GetSingletonPtr();
    ASSERT_NE(factory, nullptr);
    for (kest::IFrame::frame_type type : {kest::IFrame::FRAME_RECT, kest::IFrame::FRAME_SOUND}) {
        EXPECT_TRUE(factory->HasMaker(type)) << type;
        std::unique_ptr<kest::IFrame> frame(factory->Create(type));
        ASSERT_NE(frame, nullptr) << type;
        EXPECT_EQ(frame->GetFrameType(), type);
    }
    EXPECT_EQ(factory->GetKeys().size(), 2u);
    EXPECT_EQ(factory->Create(static_cast<kest::IFrame::frame_type>(7)), nullptr);

    // A factory made anew registers them again.
    kest::CFrameFactory::Delete();
    EXPECT_TRUE(kest::CFrameFactory::GetSingletonPtr()->HasMaker(kest::IFrame::FRAME_SOUND));
}

} // namespace
