// CMainMenuAnimation: the animated background of the main menu scene: the
// paper background, four branches (three sway), a swinging apple, two torn
// paper edges, the black hole and four clouds drifting right to left and
// coming back from beyond the right edge; with the gameplay option
// mainMenuStopMotion the clouds jump in coarse, jittering steps instead.
// It is a fake thread of the main loop, stepped at most once per 16 ms; the
// menu creates it with its menu and deletes it when the visit ends.
//
// Main thread only.
#ifndef QUILLO_FLOW_MAINMENU_MAINMENUANIMATION_H
#define QUILLO_FLOW_MAINMENU_MAINMENUANIMATION_H

#include "kest/gfx/sprites/sprite.h"
#include "kest/tasks/fakethread.h"
#include "kest/utils/timer/timer.h"
#include "quillo_full/base/animation/simpleanimation.h"

#include <vector>

namespace quillo {

// The smallest move of the menu scene that is drawn, in pixels (the
// camera's drift, the sway of apple and branches): an edge moved by less
// changes a pixel by half its contrast at most, which the slow drift and
// sway never show as a jump, while every drawn step of the drift costs a
// whole frame (quarter steps drew twice as many). A whole pixel would show.
const float MENU_SHOWN_STEP = 0.5f;

class CMainMenuAnimation : public kest::CFakeThread
{
public:
    struct SCloud
    {
        kest::CSpritePtr sprite;
        float velocityX = 0, velocityY = 0;
        float centreX = 0, centreY = 0;
        bool wrapped = false;
    };

    // Loads everything and starts the fake thread.
    CMainMenuAnimation();
    ~CMainMenuAnimation() override;

    void Step() override;

    const std::vector<SCloud>& GetClouds() const { return myClouds; }
    const std::vector<kest::CSpritePtr>& GetBranches() const { return myBranches; }
    const kest::CSpritePtr& GetApple() const { return myApple; }

    // The step counter all instances share (stop-motion clouds move every
    // 20th step).
    static int GetStepCounter();
    static void ResetStepCounter();

private:
    void MoveCloud(SCloud& cloud, float k, bool stopMotion);
    static void Respawn(SCloud& cloud);

    CSimpleUpdatableList myEffects;
    kest::CTimer myTimer;
    kest::CSpritePtr myBackground;
    std::vector<kest::CSpritePtr> myBranches;
    std::vector<SCloud> myClouds;
    std::vector<kest::CSpritePtr> myPaperEdges;
    kest::CSpritePtr myApple;
    kest::CSpritePtr myBlackHole;
};

} // namespace quillo

#endif
