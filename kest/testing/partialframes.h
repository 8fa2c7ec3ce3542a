// Redrawing only what changed must give the very frames a whole redraw
// gives. RunFrameScript builds one scene of sprites on the root screen layer
// (its images written into the folder given), changes it step by step and
// after each step lets the layer draw a frame, reads it back with the
// renderer's reader before presenting it, and gives every frame read. Run it
// once with partial frames and once with whole ones and compare.
//
// Needs the sprites (kest_sprites) and LodePNG; the renderer's screen
// surface and graphics factory must be installed, with a
// CScreenLayerImmediateMode on the root layer.
#ifndef KEST_TESTING_PARTIALFRAMES_H
#define KEST_TESTING_PARTIALFRAMES_H

#include "kest/gfx/core/partialscreen.h"
#include "kest/gfx/sprites/spritefactory.h"
#include "kest/gfx/sprites/spritelayer.h"

#include <gtest/gtest.h>
#include <lodepng.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace kest_test {

typedef std::vector<unsigned char> CFrame;

struct CFrameScriptHooks
{
    std::function<CFrame()> read;
    std::function<void()> present;
};

// A w x h RGBA image whose colour runs across it and whose alpha falls off
// towards its edges, so filtering and blending show at every border.
inline std::string WriteScriptImage(const std::string& folder, const std::string& name, int w, int h,
                                    std::uint32_t rgb)
{
    std::vector<unsigned char> bytes;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const int edge = std::min(std::min(x, w - 1 - x), std::min(y, h - 1 - y));
            bytes.push_back(static_cast<unsigned char>(((rgb >> 16) & 0xff) * (x + 1) / w));
            bytes.push_back(static_cast<unsigned char>((rgb >> 8) & 0xff));
            bytes.push_back(static_cast<unsigned char>((rgb & 0xff) * (y + 1) / h));
            bytes.push_back(static_cast<unsigned char>(edge >= 3 ? 255 : 60 + 60 * edge));
        }
    }
    const std::string path = folder + "/" + name;
    EXPECT_EQ(lodepng::encode(path, bytes, static_cast<unsigned>(w), static_cast<unsigned>(h)), 0u);
    return path;
}

struct CFrameScriptScene
{
    std::vector<kest::CSpritePtr> sprites;
};

struct CFrameScriptStep
{
    const char* what;
    std::function<void(CFrameScriptScene&)> change;
};

// Names of the steps, one a frame (the first frame shows the scene as built).
inline std::vector<CFrameScriptStep> FrameScriptSteps()
{
    using S = CFrameScriptScene;
    return {
        {"built", [](S&) {}},
        {"moved", [](S& s) { s.sprites[0]->MoveTo(107, 93); }},
        {"faded", [](S& s) { s.sprites[1]->SetAlpha(100); }},
        {"turned", [](S& s) { s.sprites[2]->SetRotation(33.0f); }},
        {"nothing changed", [](S&) {}},
        {"hidden", [](S& s) { s.sprites[3]->SetVisible(false); }},
        {"shown again", [](S& s) { s.sprites[3]->SetVisible(true); }},
        {"brought to the front", [](S& s) { s.sprites[4]->SetLayer(5); }},
        {"sent to the back", [](S& s) { s.sprites[1]->SetLayer(500); }},
        {"resized", [](S& s) { s.sprites[5]->SetSize(90, 40); }},
        {"partly off the screen", [](S& s) { s.sprites[0]->MoveTo(-20, 740); }},
        {"two moved at once", [](S& s) {
             s.sprites[2]->MoveTo(600, 300);
             s.sprites[4]->MoveTo(130, 120);
         }},
        {"destroyed", [](S& s) { s.sprites[5] = nullptr; }},
        {"added over others", [](S& s) {
             kest::CSpriteFactory* factory = kest::CStaticSingleton<kest::CSpriteFactory>::GetSingletonPtr();
             kest::CSpritePtr added(factory->LoadSprite(s.sprites[0]->GetImage()->GetFileName()));
             added->MoveTo(110, 110);
             added->SetLayer(40);
             s.sprites.push_back(added);
         }},
        {"most of the screen", [](S& s) { s.sprites[3]->SetSize(1000, 740); }},
        {"back to small", [](S& s) { s.sprites[3]->SetSize(70, 50); }},
        {"turned and faded", [](S& s) {
             s.sprites[2]->SetRotation(-71.5f);
             s.sprites[2]->SetAlpha(180);
         }},
    };
}

inline std::vector<CFrame> RunFrameScript(const std::string& folder, bool partial, const CFrameScriptHooks& hooks)
{
    using namespace kest;
    SetPartialFramesAllowed(partial);
    CScreenLayer* root = CStaticSingleton<CScreenLayer>::GetSingletonPtr();
    CSpriteFactory* factory = CStaticSingleton<CSpriteFactory>::GetSingletonPtr();
    CFrameScriptScene scene;
    const std::uint32_t colours[6] = {0xff2040, 0x40ff20, 0x2040ff, 0xffff00, 0x00ffff, 0xff00ff};
    const int places[6][3] = {{100, 100, 100}, {140, 120, 90}, {300, 200, 100},
                              {160, 150, 60}, {500, 400, 100}, {520, 420, 80}};
    for (int i = 0; i < 6; ++i) {
        const std::string file =
            WriteScriptImage(folder, "script" + std::to_string(i) + ".png", 64 + 8 * i, 48 + 4 * i, colours[i]);
        CSpritePtr sprite(factory->LoadSprite(file));
        sprite->MoveTo(places[i][0], places[i][1]);
        sprite->SetLayer(places[i][2]);
        scene.sprites.push_back(sprite);
    }
    std::vector<CFrame> frames;
    for (const CFrameScriptStep& step : FrameScriptSteps()) {
        step.change(scene);
        if (!partial) root->RequestFullRedraw();
        root->Update();
        frames.push_back(hooks.read());
        hooks.present();
    }
    scene.sprites.clear();
    root->RequestFullRedraw();
    root->Update();
    hooks.present();
    SetPartialFramesAllowed(true);
    return frames;
}

// Frame by frame, naming the step and the first pixel that differs.
inline void ExpectSameFrames(const std::vector<CFrame>& partial, const std::vector<CFrame>& whole, int width)
{
    const std::vector<CFrameScriptStep> steps = FrameScriptSteps();
    ASSERT_EQ(partial.size(), steps.size());
    ASSERT_EQ(whole.size(), steps.size());
    for (std::size_t i = 0; i < steps.size(); ++i) {
        ASSERT_EQ(partial[i].size(), whole[i].size()) << steps[i].what;
        std::size_t differ = 0;
        std::size_t first = 0;
        for (std::size_t b = 0; b < partial[i].size(); ++b) {
            if (partial[i][b] == whole[i][b]) continue;
            if (differ++ == 0) first = b / 4;
        }
        EXPECT_EQ(differ, 0u) << "after \"" << steps[i].what << "\": first at (" << first % width << ", "
                              << first / width << ")";
    }
}

// Whole frames over children that stay still, for the root layer's copy of
// them: the scene's sprites are paper, box, ball (still, at the back) and a
// shade over the whole screen in front that fades a step each frame; the
// box moves once and the ball hides once between. Gives every frame read.
// Run once with partial frames (and the copy) and once without, and
// compare; the scene is left as it was built, apart from the shade's alpha.
inline std::vector<CFrame> RunStillBackScript(const CFrameScriptScene& scene, bool partial,
                                              const CFrameScriptHooks& hooks)
{
    kest::SetPartialFramesAllowed(partial);
    kest::CScreenLayer* root = kest::CScreenLayer::GetIfExists();
    const kest::CSpritePtr& box = scene.sprites[1];
    const kest::CSpritePtr& ball = scene.sprites[2];
    const kest::CSpritePtr& shade = scene.sprites[3];
    const kest::CRect<int> boxAt = box->GetRect();
    std::vector<CFrame> shown;
    const auto frame = [&]() {
        root->Update();
        shown.push_back(hooks.read());
        hooks.present();
    };
    root->RequestFullRedraw();
    for (int step = 0; step < 4; ++step) {
        shade->SetAlpha(40 + 30 * step);
        frame();
    }
    box->MoveTo(boxAt.x + 20, boxAt.y + 10);  // a child of the copy
    shade->SetAlpha(20);
    frame();
    for (int step = 0; step < 3; ++step) {
        shade->SetAlpha(60 + 30 * step);
        frame();
    }
    ball->SetVisible(false);
    shade->SetAlpha(100);
    frame();
    ball->SetVisible(true);
    box->MoveTo(boxAt.x, boxAt.y);
    kest::SetPartialFramesAllowed(true);
    return shown;
}

// Frame by frame, equal to the byte.
inline void ExpectEqualFrames(const std::vector<CFrame>& actual, const std::vector<CFrame>& expected)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i) EXPECT_TRUE(actual[i] == expected[i]) << "frame " << i;
}

} // namespace kest_test

#endif
