/*
 * Makes collision listeners by kind and implements the cannon, which answers a hit by running a
 * console command that schedules an explosion. OnCollision checks the waiting time, has
 * MakeShotLine build the command from the body's present placement, and records the shot only if
 * that gave a line. Serialize stores the cannon's settings and, on reading, clears the shot state
 * that the waiting time depends on.
 */
#include "quillo_full/world/model/collisionlistener.h"

#include "kest/application/application.h"
#include "kest/utils/console/console.h"
#include "kest/utils/log/log.h"
#include "kest/utils/timer/timer.h"
#include "kest/utils/xml/xmlnode.h"
#include "kest/utils/xml/xmlserialize.h"

#include <box2d/box2d.h>

#include <cmath>
#include <iomanip>
#include <map>
#include <sstream>

namespace quillo {

namespace {

std::map<std::string, ICollisionListener::Maker>& Makers()
{
    // Being local to the function, the map is built on first use, so a kind can be registered even
    // during static initialisation.
    static std::map<std::string, ICollisionListener::Maker> makers;
    return makers;
}

void FixedNumber(std::ostringstream& out, float value)
{
    // Four decimals are kept: 1.5 becomes 1.5000, and 0.00001 becomes 0.0000.
    out << std::fixed << std::setprecision(4) << value;
}

} // namespace

ICollisionListener* ICollisionListener::CreateNew(const std::string& kind)
{
    // The built-in kind is tested first, so a maker registered as "cannon" is never reached.
    if (kind == "cannon") return new CCannonCollision;
    auto it = Makers().find(kind);
    if (it != Makers().end()) return it->second();
    kest::CLog::GetSingletonPtr()->Error() << "ICollisionListener::CreateNew() - couldn't create a new ICollisionListener of type: "
                                           << kind << std::endl;
    return nullptr;
}

void ICollisionListener::RegisterKind(const std::string& kind, Maker maker)
{
    if (maker)
        Makers()[kind] = std::move(maker);
    else
        Makers().erase(kind);
}

std::string CCannonCollision::MakeShotLine() const
{
    if (!myBody) return std::string();
    const b2Vec2 local(myRelativePosition.x, myRelativePosition.y);
    // The offset is turned by the body's angle before the position is added: offset (1, 0) on a
    // body at (5, 5) turned a quarter counter-clockwise gives (5, 6). The point is fixed at the
    // moment of the hit, so the explosion does not follow the body during the delay.
    const b2Vec2 point = myBody->GetPosition() + b2Mul(b2Rot(myBody->GetAngle()), local);
    for (float value : {point.x, point.y, myExplosionRadius, myExplosionForce})
        if (!std::isfinite(value)) return std::string();
    std::ostringstream line;
    line << "SetTimeOut( \"Game::PhysicsAddExplosion(";
    FixedNumber(line, point.x);
    line << ", ";
    FixedNumber(line, point.y);
    line << ", ";
    FixedNumber(line, myExplosionRadius);
    line << ", ";
    FixedNumber(line, myExplosionForce);
    line << ")\", " << myExplosionTime << ");";
    return line.str();
}

void CCannonCollision::OnCollision(b2Body* other, float speed, const CVector2<float>& point)
{
    (void)other;
    (void)speed;
    (void)point;
    if (!myBody) return;
    const unsigned now = kest::CGlobalAppTimer::GetSingletonPtr()->GetTime();
    // With a delay of 500, hits up to and including 1500 after the last shot are ignored. The
    // unsigned subtraction stays right when the timer wraps past its maximum.
    if (myFired && now - myLastShot <= myExplosionTime + 1000u) return;
    const std::string line = MakeShotLine();
    if (line.empty()) {
        kest::CLog::GetSingletonPtr()->Warning()
            << "CCannonCollision::OnCollision() - not fired: a value of the explosion is not finite" << std::endl;
        return;
    }
    // Set only after the line proved usable, so a refused shot does not start the wait.
    myLastShot = now;
    myFired = true;
    kest::CApplicationFactory::GetSingletonPtr()->GetConsole()->Execute(line);
}

void CCannonCollision::Serialize(kest::CXmlSerializeContext& context)
{
    if (context.IsWriting()) {
        // The text must equal the kind CreateNew tests for, or a saved cannon could not be made
        // again.
        context.AddAttribute("type", kest::CAnyContainer(std::string("cannon")));
        kest::XmlWriteChild(context, myRelativePosition, "RelativePosition");
        kest::XmlWriteChild(context, myExplosionRadius, "ExplosionRadius");
        kest::XmlWriteChild(context, myExplosionForce, "ExplosionForce");
        kest::XmlWriteChild(context, myExplosionTime, "ExplosionTime");
        return;
    }
    kest::XmlReadChild(context, myRelativePosition, "RelativePosition");
    kest::XmlReadChild(context, myExplosionRadius, "ExplosionRadius");
    kest::XmlReadChild(context, myExplosionForce, "ExplosionForce");
    kest::XmlReadChild(context, myExplosionTime, "ExplosionTime");
    myLastShot = 0;
    myFired = false;
}

} // namespace quillo
