#include "kest/backends/sdl/taskgfx.h"

#include "kest/gfx/animation/animationupdator.h"
#include "kest/backends/sdl/gfxscene.h"
#include "kest/backends/sdl/spritescene.h"
#include "kest/utils/eventbridge/eventbridge.h"
#include "kest/utils/log/log.h"

#include <SDL.h>

namespace kest {

namespace {
IGfxScene* theScene = nullptr;
const CTaskGfx* theScreenHolder = nullptr;
}

CRect<int> ScreenRect(0, 0, 640, 480);

void SetGfxScene(IGfxScene* scene) { theScene = scene; }

IGfxScene* GetGfxScene()
{
    if (theScene) return theScene;
    static CSpriteScene* sprites = new CSpriteScene;  // never destroyed: used up to exit
    return sprites;
}

CTaskGfx::CTaskGfx() : myAnimationTimer(*CSingleton<CGlobalAppTimer>::GetSingletonPtr())
{
    myAnimationTimer.Pause();
}

CTaskGfx::~CTaskGfx()
{
    if (theScreenHolder == this) theScreenHolder = nullptr;
}

bool CTaskGfx::TakeScreen(const char* who)
{
    if (theScreenHolder && theScreenHolder != this)
    {
        CLog::GetSingletonPtr()->Error() << who << " - another graphics task is drawing: this one does not start"
                                         << std::endl;
        return false;
    }
    theScreenHolder = this;
    return true;
}

bool CTaskGfx::HoldsScreen() const { return theScreenHolder == this; }

void CTaskGfx::FollowWindowSize()
{
    if (const SDL_Surface* window = SDL_GetVideoSurface())
    {
        ScreenRect.w = window->w;
        ScreenRect.h = window->h;
    }
    CEventBridge::GetSingletonPtr()->AddResizeListener(&ScreenRect);
}

bool CTaskGfx::Init()
{
    // Animations go on from the time they last saw: a graphics task started
    // after another one neither freezes the sprites that wait for their next
    // frame nor makes running animators jump to their end.
    myAnimationTimer.SetTime(CAnimationUpdator::GetSingletonPtr()->GetTime());
    myAnimationTimer.Resume();
    return true;
}

void CTaskGfx::Update()
{
    GetGfxScene()->Update(myAnimationTimer.GetTime());
}

void CTaskGfx::Stop()
{
    myAnimationTimer.Pause();
    GetGfxScene()->Release();
    if (theScreenHolder == this) theScreenHolder = nullptr;
}

} // namespace kest
