/*
 * Builds and moves the animated scene behind the main menu. The constructor loads the sprites,
 * hands the apple and three branches to myEffects as ping-pong rotations, scatters four clouds and
 * starts the fake thread. From then on Step, paced by myTimer, advances the effects by a fixed
 * tick and moves the clouds itself: MoveCloud shifts a cloud and flags it once it is off screen,
 * and Respawn sends it back in from the right. The counter that spaces stop-motion moves is one
 * static for all instances, so it outlives each of them.
 */
#include "quillo_full/flow/mainmenu/mainmenuanimation.h"

#include "kest/gfx/sprites/spritefactory.h"
#include "kest/utils/random/random.h"
#include "quillo_full/base/animation/numericfilter.h"
#include "quillo_full/base/options/globaloptions.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace quillo {

namespace {

const char* const UI = "data/gfx/ui/";
const unsigned STEP_MS = 15;
const float CLOUD_K = 0.015f;
const int STOP_MOTION_STEPS = 20;
// A stop-motion move covers this many plain steps.
const float STOP_MOTION_REACH = 80;
const float SCREEN_W = 1024;

int theStepCounter = 0;

kest::CSpritePtr Load(const std::string& name)
{
    return kest::CSpritePtr(kest::CSpriteFactory::GetSingletonPtr()->LoadSprite(UI + name));
}

// The sprite takes whole pixels, so the exact position stays in SCloud. At about 0.3 pixels a
// step, a position read back from the sprite would lose its fraction each time.
void PlaceCentre(const kest::CSpritePtr& sprite, float x, float y)
{
    if (sprite.IsValid()) sprite->SetCenterPosition(static_cast<int>(x), static_cast<int>(y));
}

// How far the sprite's farthest corner lies from its pivot.
float PivotReach(const kest::CSpritePtr& sprite)
{
    if (sprite.IsNull() || !sprite->GetCenterPoint()) return 0;
    const kest::CSpriteCenter* pivot = sprite->GetCenterPoint();
    const kest::CRect<int> r = sprite->GetRect();
    // The farther side of the pivot counts on each axis: a 200 x 100 sprite with its pivot at (50,
    // 50) gives 150 and 50, so a reach of about 158 pixels.
    const float dx = std::max(pivot->centerX, r.w - pivot->centerX);
    const float dy = std::max(pivot->centerY, r.h - pivot->centerY);
    return std::sqrt(dx * dx + dy * dy);
}

// The sway shown in steps of the sprite's farthest point.
animations::CRotator* Sway(float from, float to, INumericFilter* filter, const kest::CSpritePtr& sprite)
{
    animations::CRotator* rotator = new animations::CRotator(from, to, filter);
    rotator->SetPixelSteps(PivotReach(sprite), MENU_SHOWN_STEP);
    return rotator;
}

} // namespace

int CMainMenuAnimation::GetStepCounter() { return theStepCounter; }
void CMainMenuAnimation::ResetStepCounter() { theStepCounter = 0; }

CMainMenuAnimation::CMainMenuAnimation() : myTimer(*kest::CGlobalAppTimer::GetSingletonPtr())
{
    myBackground = Load("main_menu_background.xml");
    for (int i = 1; i <= 4; ++i) myBranches.push_back(Load("main_menu_branch_0" + std::to_string(i) + ".xml"));
    const float third = SCREEN_W / 3;
    for (int i = 0; i < 4; ++i)
    {
        SCloud cloud;
        const int s = kest::Random(0, 50) + 50;
        cloud.sprite = Load("main_menu_cloud_0" + std::to_string(i + 1) + ".xml");
        cloud.centreY = kest::Randomf(10, 135);
        // A third is about 341 pixels, so clouds 0 to 2 share out the screen and cloud 3 starts
        // between 1024 and 1365, beyond the right edge.
        cloud.centreX = kest::Randomf(i * third, (i + 1) * third);
        PlaceCentre(cloud.sprite, cloud.centreX, cloud.centreY);
        cloud.velocityX = -SCREEN_W / s;
        cloud.velocityY = kest::Randomf(-20, 20) / s;
        myClouds.push_back(cloud);
    }
    myPaperEdges.push_back(Load("main_menu_ripped_left.xml"));
    myPaperEdges.push_back(Load("main_menu_ripped_right.xml"));
    myApple = Load("main_menu_apple.xml");
    myBlackHole = Load("main_menu_blackhole.xml");

    INumericFilter* smooth = CreateNumericFilter(1);
    CSimpleUpdatable* apple = myEffects.Add(myApple);
    apple->SetAnimation(Sway(-0.25f, 0.25f, smooth, myApple), 1000);
    apple->myPingPong = true;
    // The first branch stays; the second sways the other way from the rest.
    for (int i = 1; i < 4; ++i)
    {
        const unsigned d = static_cast<unsigned>(kest::Random(0, 3000) + 2000);
        CSimpleUpdatable* branch = myEffects.Add(myBranches[i]);
        branch->SetAnimation(Sway(0, i == 1 ? 0.1f : -0.1f, smooth, myBranches[i]), d);
        branch->myPingPong = true;
    }
    Start();
}

// myEffects is declared first and would be destroyed last, after the sprite pointers; clearing it
// here ends the effects while the sprites are still held.
CMainMenuAnimation::~CMainMenuAnimation() { myEffects.Clear(); }

void CMainMenuAnimation::Step()
{
    const bool stopMotion = CGlobalOptions::GetSingletonPtr()->myGameplay->mainMenuStopMotion;
    if (myTimer.GetDeltaTime() <= STEP_MS) return;
    myTimer.Update();
    // A fixed step whatever time really passed.
    myEffects.Update(static_cast<int>(STEP_MS));
    ++theStepCounter;
    if (stopMotion && theStepCounter < STOP_MOTION_STEPS) return;
    theStepCounter = 0;
    for (SCloud& cloud : myClouds)
    {
        MoveCloud(cloud, CLOUD_K, stopMotion);
        if (cloud.wrapped) Respawn(cloud);
    }
}

void CMainMenuAnimation::MoveCloud(SCloud& cloud, float k, bool stopMotion)
{
    // With velocityX at -20.48 (s = 50) a plain step moves 0.31 pixels, a stop-motion jump 24.6.
    // The jump comes every 20 steps but covers 80, so clouds then drift four times as fast.
    const float factor = stopMotion ? k * STOP_MOTION_REACH : k;
    cloud.centreX += cloud.velocityX * factor;
    cloud.centreY += cloud.velocityY * factor;
    if (cloud.sprite.IsValid())
    {
        if (stopMotion)
        {
            const float jitterY = kest::Randomf(-20, 20) * 0.1f;
            const float jitterX = kest::Randomf(-20, 20) * 0.1f;
            cloud.sprite->SetAngle(kest::Randomf(-0.2f, 0.2f) * 0.1f);
            PlaceCentre(cloud.sprite, cloud.centreX + jitterX, cloud.centreY + jitterY);
        }
        else
            PlaceCentre(cloud.sprite, cloud.centreX, cloud.centreY);
    }
    const float w = cloud.sprite.IsValid() ? static_cast<float>(cloud.sprite->GetRect().w) : 0.0f;
    // A cloud 200 pixels wide wraps once its centre is left of -130, when its right edge is at
    // -30; the margin beyond half the width leaves room for jitter and tilt.
    if ((cloud.velocityX < 0 && cloud.centreX < -0.65f * w) || (cloud.velocityX > 0 && cloud.centreX > SCREEN_W + 0.65f * w))
        cloud.wrapped = true;
}

void CMainMenuAnimation::Respawn(SCloud& cloud)
{
    const int s = kest::Random(0, 50) + 50;
    cloud.wrapped = false;
    cloud.centreY = kest::Randomf(0, 135);
    cloud.centreX = 1127.0f + kest::Random(0, 1024);
    PlaceCentre(cloud.sprite, cloud.centreX, cloud.centreY);
    cloud.velocityX = -SCREEN_W / s;
    cloud.velocityY = kest::Randomf(-20, 20) / s;
}

} // namespace quillo
