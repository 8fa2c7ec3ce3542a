// The task type "gameplaytest" for the end-to-end tests of the gameplay
// object, linked only into the test programs. It plays a small fixture level
// (a static ground from x -15 to 15 with its top at y 3, the ball resting on
// it at x 6) with the mouse captured, and writes to the log what a test
// waits for: each drawn body as it appears and once it rests, and the ball
// once it moves.
//   starttask( gameplaytest, GameplayTest, 20 )
// Lines sent to the task ("GameplayTest::Not(0)") run on the gameplay
// object's own console.
#include "kest/input/mouse.h"
#include "kest/tasks/taskfactory.h"
#include "kest/utils/log/log.h"
#include "quillo_full/play/gameplay/gameplay.h"
#include "quillo_full/world/objects/bodyqueries.h"
#include "quillo_full/world/testing.h"

#include <cmath>
#include <map>
#include <memory>

namespace {

class CGameplayTestTask : public kest::CTask, public kest::CMouseableImpl
{
public:
    bool Init() override
    {
        myGame.reset(new quillo::CQuilloGameplay);
        quillo::CPhysicsTask& world = *myGame->GetPhysicsTask();
        world.AddObject(CVector2<float>(0, 4), 0, CVector2<float>(30, 2), 0, true, false, {});
        world.AddBall(CVector2<float>(6, 2.25f));
        world.RecheckBallPosition();
        myGame->PrepareLevelStart();
        kest::CMouse::GetSingletonPtr()->AddCapture(this);
        Note() << "level ready" << std::endl;
        return true;
    }

    void Update() override
    {
        if (!myGame || !myGame->Update()) return;
        b2World* world = quillo::CWorldTestAccess(*myGame->GetPhysicsTask()).GetWorld();
        for (b2Body* body = world->GetBodyList(); body; body = body->GetNext()) {
            if (quillo::GetBridge(body) && quillo::GetBridge(body)->myName == "da_ball") {
                if (!myBallMoved && std::fabs(body->GetLinearVelocity().x) > 0.5f) {
                    myBallMoved = true;
                    Note() << "ball moves, vx " << body->GetLinearVelocity().x << std::endl;
                }
                continue;
            }
            if (!quillo::IsRemoveableBody(body)) continue;
            CDrawn& drawn = myDrawn[body];
            if (drawn.steps++ == 0) {
                drawn.startY = body->GetPosition().y;
                Note() << "drawn body at " << body->GetPosition().x << ", " << drawn.startY << std::endl;
            }
            const bool still = !body->IsAwake() || body->GetLinearVelocity().Length() < 0.01f;
            if (!drawn.rests && drawn.steps > 10 && still) {
                drawn.rests = true;
                Note() << "drawn body rests at " << body->GetPosition().x << ", " << body->GetPosition().y
                       << " after falling " << body->GetPosition().y - drawn.startY << std::endl;
            }
        }
    }

    void Stop() override
    {
        kest::CMouse::GetSingletonPtr()->RemoveCapture(this);
        myGame.reset();
    }

    bool ExecuteCommand(const std::string& line) override
    {
        if (myGame) myGame->ExecuteCommand(line);
        return true;
    }

    void OnMouseMove(int x, int y) override
    {
        if (myGame) myGame->MouseMove(x, y);
    }
    void OnMouseButtonDown(int button) override
    {
        if (myGame) myGame->MouseButtonDown(button);
    }
    void OnMouseButtonUp(int button) override
    {
        if (myGame) myGame->MouseButtonUp(button);
    }

private:
    struct CDrawn
    {
        int steps = 0;
        float startY = 0;
        bool rests = false;
    };

    kest::CLog& Note() const { return *kest::CLog::GetSingletonPtr() << "GameplayTest: "; }

    std::unique_ptr<quillo::CQuilloGameplay> myGame;
    std::map<b2Body*, CDrawn> myDrawn;
    bool myBallMoved = false;
};

kest::CTaskRegistrar<CGameplayTestTask> theGameplayTestRegistrar("gameplaytest");

} // namespace
