/*
 * Builds named sprite effects and runs the particles that carry them. An effect loads and places
 * sprites, asks the system for a particle for each, then sets its rates of fading, colour, speed
 * and growth. The system's Update ages and moves the live particles; one that dies, or is culled
 * from a crowd, goes through RemoveAt to RemoveParticle, which pools or deletes it. CreateParticle
 * takes from that pool before it allocates. Screen y grows downward, so a negative y speed rises.
 */
#include "quillo_full/look/particles/particles.h"

#include "kest/gfx/sprites/spritefactory.h"
#include "kest/utils/math/math_utils.h"
#include "kest/utils/random/random.h"

#include <cmath>

namespace quillo {

namespace {

const int PARTICLE_LAYER = 75;

CVector2<float> Rotated(const CVector2<float>& v, float radians)
{
    const float c = std::cos(radians), s = std::sin(radians);
    return CVector2<float>(v.x * c - v.y * s, v.x * s + v.y * c);
}

float U() { return kest::Randomf(0, 1); }

// Two components of fresh draws: the first belongs to y.
CVector2<float> UU()
{
    // C++ does not fix the order in which constructor arguments are evaluated. With both draws
    // inside the call, the same seed could give swapped components under another compiler.
    const float y = U();
    return CVector2<float>(U(), y);
}

kest::CSmartPtr<kest::CSprite> LoadParticleSprite(const std::string& file)
{
    kest::CSmartPtr<kest::CSprite> sprite(kest::CSpriteFactory::GetSingletonPtr()->LoadSprite(file));
    if (sprite.Get()) sprite->SetLayer(PARTICLE_LAYER);
    return sprite;
}

std::string Numbered(const char* prefix)
{
    return std::string(prefix) + std::to_string(kest::Random(1, 5)) + ".png";
}

void Place(kest::CSprite* sprite, const CVector2<float>& at, float scale, const std::vector<float>& color)
{
    if (!sprite) return;
    if (scale > 0) sprite->SetScale(scale, scale);
    if (!color.empty()) sprite->SetColorValues(color);
    sprite->SetCenterPosition(at);
}

// A fire puff or an explosion's flame: they differ in life, speed and colour
// change only.
void AddFlame(CParticleSystem& system, const CVector2<float>& point, float speed, float lifetime,
              float alphaRate, float colorRate, bool rising)
{
    kest::CSmartPtr<kest::CSprite> sprite = LoadParticleSprite(Numbered("data/gfx/smoke_0"));
    const CVector2<float> offset = (UU() - CVector2<float>(0.5f, 0.5f)) * 15.0f * 0.3f;
    const std::vector<float> color = {kest::Randomf(0.75f, 1), kest::Randomf(0, 1), 0, 1};
    Place(sprite.Get(), point + offset, 0.85f, color);
    const CVector2<float> u = UU() - CVector2<float>(0.5f, 0.5f);
    const CVector2<float> velocity(u.x * 0.6f * speed, u.y * speed);
    const float spin = kest::Randomf(-12, 12);
    // With priority -1 a crowded system hands back its dummy instead of a live particle. It never
    // hands back null, so the settings below need no test.
    CParticle* p = system.AddParticle(sprite, lifetime, velocity, spin, kest::Random(-1, 0));
    p->myAlphaRate = alphaRate;
    p->myColorRates[0] = p->myColorRates[1] = colorRate;
    p->myAcceleration = rising ? CVector2<float>(0, -kest::Randomf(300, 600)) : CVector2<float>(0, 0);
    p->myDamping = 1;
}

// A sprite without a centre record moves when its centre is set to where it
// reads: a particle sets it every update, so it gets one at its middle.
void KeepCentre(kest::CSprite* sprite)
{
    if (!sprite || sprite->GetCenterPoint()) return;
    const kest::CRect<int> rect = sprite->GetRect();
    // Read before SetCenterPoint, which changes the point this position refers to. Putting the
    // saved position back keeps the sprite where it was on screen.
    const CVector2<float> at = sprite->GetCenterPosition();
    sprite->SetCenterPoint(rect.w * 0.5f, rect.h * 0.5f);
    sprite->SetCenterPosition(at);
}

} // namespace

//-----------------------------------------------------------------------------

CParticle::CParticle(kest::CSprite* sprite) : mySprite(sprite)
{
    KeepCentre(sprite);
    SetInitialValues();
}

CParticle::CParticle(const kest::CSmartPtr<kest::CSprite>& sprite) : mySprite(sprite)
{
    KeepCentre(sprite.Get());
    SetInitialValues();
}

// Retire empties mySprite, so deleting a pooled particle does not play the death animation a
// second time.
CParticle::~CParticle()
{
    if (mySprite.Get() && myDeathAnimation) mySprite->PlayAnimation("death");
}

void CParticle::SetInitialValues()
{
    myDead = false;
    myAge = 0;
    myLifetime = 1;
    myAlphaRate = 0;
    myColorRates[0] = myColorRates[1] = myColorRates[2] = 0;
    myVelocity = CVector2<float>(0, 0);
    myAngularVelocity = 0;
    myGrowth = CVector2<float>(0, 0);
    myDamping = 0;
    myAlpha = -1;
    myOrientToVelocity = false;
    myDeathAnimation = false;
    myAcceleration = CVector2<float>(0, 0);
}

void CParticle::Retire()
{
    if (!mySprite.Get()) return;
    if (myDeathAnimation) mySprite->PlayAnimation("death");
    mySprite = kest::CSmartPtr<kest::CSprite>();
}

void CParticle::Reset(const kest::CSmartPtr<kest::CSprite>& sprite)
{
    mySprite = sprite;
    KeepCentre(sprite.Get());
    SetInitialValues();
    Update(0);
    myColorRates[0] = myColorRates[1] = myColorRates[2] = 0;
}

// Only marks the particle dead and leaves removal to the system. The step is finished even then,
// so the last fade and move still reach the sprite.
void CParticle::Update(float dt)
{
    kest::CSprite* sprite = mySprite.Get();
    if (!sprite) return;
    // A negative myAlpha switches this off. 0.5 gives 127 by truncation; the mask wraps instead of
    // clamping, so myAlpha must stay within 0 to 1.
    if (myAlpha >= 0) sprite->SetAlpha(static_cast<int>(myAlpha * 255) & 0xff);
    myAge += dt;
    if (myLifetime <= myAge) myDead = true;

    std::vector<float> color = sprite->GetColorValues();
    if (color.size() >= 4) {
        for (int i = 0; i < 3; ++i) color[i] = kest::Clamp(color[i] + myColorRates[i] * dt, 0.0f, 1.0f);
        color[3] = kest::Clamp(color[3] + myAlphaRate * dt, 0.0f, 1.0f);
        sprite->SetColorValues(color);
    }
    sprite->SetCenterPosition(sprite->GetCenterPosition() + myVelocity * dt);

    if (myOrientToVelocity) {
        CVector2<float> direction = myVelocity;
        const float length = std::sqrt(direction.x * direction.x + direction.y * direction.y);
        if (length > 0) direction = direction * (1.0f / length);
        // The quarter turn makes angle 0 point straight down: velocity (0, 50) gives atan2 of
        // pi/2, less pi/2 is 0. The angular velocity is ignored in this mode. A particle at rest
        // skips the division and gets -pi/2.
        sprite->SetAngle(std::atan2(direction.y, direction.x) - 1.5707963f);
    } else {
        sprite->SetAngle(sprite->GetAngle() + myAngularVelocity * dt);
    }

    if (myGrowth.x != 0 || myGrowth.y != 0) {
        // Grows about its middle: the centre record follows the new size.
        const CVector2<float> centre = sprite->GetCenterPosition();
        const CVector2<float> scale = sprite->GetScale();
        sprite->SetScale(scale.x + myGrowth.x * dt, scale.y + myGrowth.y * dt);
        const kest::CRect<int> rect = sprite->GetRect();
        sprite->SetCenterPoint(rect.w * 0.5f, rect.h * 0.5f);
        sprite->SetCenterPosition(centre);
    }

    if (myDamping != 0) {
        // Velocity 100 with damping 1 over 0.017 seconds drops to 98.3. Damping times dt must stay
        // below 1, or the velocity stops or reverses within one step.
        myVelocity = myVelocity - myVelocity * myDamping * dt;
        myGrowth = myGrowth - myGrowth * myDamping * dt;
    }
    // Added after the move, so it first shows in the next update: 1000 over 0.1 seconds gives
    // speed 100, and the next such step moves 10.
    myVelocity = myVelocity + myAcceleration * dt;
}

CPhysicsParticle::CPhysicsParticle(kest::CSprite* sprite) : CParticle(sprite), myGroundCenter(620, 360)
{
    // Reset does not restore the ground settings, and the pool hands out its objects as plain
    // particles, so physics particles are deleted on removal.
    myRecyclable = false;
}

void CPhysicsParticle::Update(float dt)
{
    CParticle::Update(dt);
    if (!mySprite.Get() || myAge < 0) return;
    // Turning by minus the ground angle makes the ground level, so the tests below need only y. r
    // is the velocity and q the centre in that frame.
    const CVector2<float> r = Rotated(myVelocity, -myGroundAngle);
    if (myKeepRotatedVelocity) myVelocity = r;
    const CVector2<float> q =
        Rotated(mySprite->GetCenterPosition() - myGroundCenter, -myGroundAngle) + myGroundCenter;
    // The velocity test leaves alone a particle that is already moving away. Without it, one still
    // below the line after a bounce would be sent down again by the next update.
    if (r.y >= 0 && q.y > myGroundCenter.y) {
        // The speed into the ground is reversed and reduced, then turned back to screen axes: on
        // level ground (40, 100) with factor 0.75 becomes (40, -75).
        if (myBounce) myVelocity = Rotated(CVector2<float>(r.x, -myBounceFactor * r.y), myGroundAngle);
        if (myDieOnGround) myDead = true;
    }
}

//-----------------------------------------------------------------------------

CParticleSystem::CParticleSystem() = default;

CParticleSystem::~CParticleSystem()
{
    // Must come before the loop: it moves recyclable particles into the pool, and the loop then
    // deletes them from there.
    Clear();
    for (int i = 0; i < myRetiredCount; ++i) delete myRetired[static_cast<std::size_t>(i)];
}

CParticle* CParticleSystem::AddParticle(const kest::CSmartPtr<kest::CSprite>& sprite, float lifetime,
                                        const CVector2<float>& velocity, float angularVelocity, int priority)
{
    if (priority < 0 && static_cast<int>(myLive.size()) > LIMIT) return &myDummy;
    CParticle* particle = CreateParticle(sprite);
    particle->myPriority = priority;
    particle->myLifetime = lifetime;
    particle->myVelocity = velocity;
    particle->myAngularVelocity = angularVelocity;
    myLive.push_back(particle);
    return particle;
}

CParticle* CParticleSystem::CreateParticle(const kest::CSmartPtr<kest::CSprite>& sprite)
{
    // Tries one random index and drops that particle only if its priority is below 1. If the pick
    // is more important nothing goes, so the live count can climb past the limit. A dropped
    // recyclable particle enters the pool first and can be the very one reused below.
    if (static_cast<int>(myLive.size()) > LIMIT) {
        const std::size_t i = static_cast<std::size_t>(kest::Random(0, static_cast<int>(myLive.size()) - 1));
        if (i < myLive.size() && myLive[i]->myPriority < 1) RemoveAt(i);
    }
    if (myRetiredCount > 0) {
        CParticle* particle = myRetired[static_cast<std::size_t>(--myRetiredCount)];
        myRetired[static_cast<std::size_t>(myRetiredCount)] = nullptr;
        particle->Reset(sprite);
        return particle;
    }
    return new CParticle(sprite);
}

// Expects a particle that has already left the live list: the list is not searched, so a live one
// would leave a stale pointer behind. The dummy is a member and must not be pooled or deleted.
// Pooling stops at 2046 entries; beyond that, particles are deleted.
void CParticleSystem::RemoveParticle(CParticle* particle)
{
    if (!particle || particle == &myDummy) return;
    if (particle->myRecyclable && myRetiredCount < RETIRED_CAPACITY - 2) {
        particle->Retire();
        myRetired[static_cast<std::size_t>(myRetiredCount++)] = particle;
    } else {
        delete particle;
    }
}

// Takes constant time but does not keep the order of the list. i must be below the live count; for
// the last index the copy changes nothing.
void CParticleSystem::RemoveAt(std::size_t i)
{
    CParticle* particle = myLive[i];
    myLive[i] = myLive.back();
    myLive.pop_back();
    RemoveParticle(particle);
}

// Removes the dead and, in a crowd, culls at random while the excess lasts. With 700 live, excess
// is 50 and threshold 100, so about one draw in seven picks a particle to cull; priority 1 or more
// protects it unless it is dead. Each removal, of dead ones too, lowers excess by 1 and threshold
// by 2. Once excess reaches 0, only the dead go.
void CParticleSystem::Update(unsigned int ms)
{
    int excess = std::max(0, static_cast<int>(myLive.size()) - LIMIT);
    int threshold = 2 * excess;
    const float dt = ms / 1000.0f;
    for (std::size_t i = 0; i < myLive.size();) {
        CParticle* particle = myLive[i];
        particle->Update(dt);
        const bool dead = particle->myDead;
        bool remove = dead;
        if (excess > 0) {
            const int r = kest::Random(0, static_cast<int>(myLive.size()));
            remove = r < threshold ? !(particle->myPriority >= 1 && !dead) : dead;
        }
        if (remove) {
            --excess;
            threshold -= 2;
            // The index stays put, because the particle moved into this place has not been updated
            // yet.
            RemoveAt(i);
        } else {
            ++i;
        }
    }
    myPeak = std::max(myPeak, static_cast<int>(myLive.size()));
}

void CParticleSystem::Clear()
{
    std::vector<CParticle*> live;
    live.swap(myLive);
    for (CParticle* particle : live) RemoveParticle(particle);
}

//-----------------------------------------------------------------------------

void CreateParticleEffect(CParticleSystem& system, const CVector2<float>& point, const std::string& name)
{
    if (name == "smoke")
        CreateSmokeEffect(system, point);
    else if (name == "fire")
        CreateFireEffect(system, point);
    else if (name == "explosion")
        CreateExplosionEffect(system, point);
    else if (name == "zetor")
        CreateZetorEffect(system, point);
}

void CreateFireEffect(CParticleSystem& system, const CVector2<float>& point)
{
    AddFlame(system, point, 120.00001f, 0.25f, -4, 0, true);
}

void CreateSmokeEffect(CParticleSystem& system, const CVector2<float>& point)
{
    // Truncation turns a draw between 2 and 7 into 2 to 6 puffs.
    const int count = static_cast<int>(kest::Randomf(2, 7));
    for (int n = 0; n < count; ++n) {
        kest::CSmartPtr<kest::CSprite> sprite = LoadParticleSprite(Numbered("data/gfx/smoke_0"));
        const CVector2<float> offset = (UU() - CVector2<float>(0.5f, 0.5f)) * 15.0f;
        const float scale = kest::Randomf(0.75f, 1.25f);
        const float g = kest::Randomf(0, 0.25f);
        Place(sprite.Get(), point + offset, scale, {g, g, g, 1});
        const CVector2<float> u = UU() - CVector2<float>(0.5f, 0.5f);
        const CVector2<float> velocity(u.x * 0.6f * 400, u.y * 400);
        const float spin = kest::Randomf(-12, 12);
        const int priority = kest::Random(-1, 0);
        // Between 0.75 and 1.25 seconds. The alpha rate is its inverse, so 1.25 seconds gives -0.8
        // and the puff is fully clear just as it ends.
        const float lifetime = (U() - 0.5f) * 0.5f + 1;
        CParticle* p = system.AddParticle(sprite, lifetime, velocity, spin, priority);
        p->myAlphaRate = -1 / lifetime;
        p->myAcceleration = CVector2<float>(0, -kest::Randomf(300, 600));
        p->myDamping = 1;
    }
}

void CreateExplosionEffect(CParticleSystem& system, const CVector2<float>& point)
{
    CreateSmokeEffect(system, point);
    for (int n = 0; n < 15; ++n) AddFlame(system, point, 400, 1, -1, -2, false);
    for (int n = 0; n < 25; ++n) {
        kest::CSmartPtr<kest::CSprite> sprite = LoadParticleSprite(Numbered("data/gfx/spark_0"));
        const CVector2<float> offset(5 * kest::Randomf(-1, 1), 5 * kest::Randomf(-1, 1));
        const std::vector<float> color = {kest::Randomf(0.75f, 1), kest::Randomf(0.75f, 1), 0, 1};
        Place(sprite.Get(), point + offset, 0, color);
        const CVector2<float> w(kest::Randomf(-1, 1), kest::Randomf(-1, 1));
        const float k = kest::Randomf(0.1f, 0.5f) * 1.4f;
        const float lifetime = (U() - 0.5f) * 0.5f + 1;
        // Sparks are always made: never the dummy.
        CParticle* p = system.CreateParticle(sprite);
        // A reused particle still has the priority of its former life, since Reset does not clear
        // it; a spark could otherwise inherit protection from culling.
        p->myPriority = 0;
        p->myLifetime = lifetime;
        p->myVelocity = w * k * 1500;
        p->myAngularVelocity = 0;
        p->myAlphaRate = -1 / lifetime;
        // About half the sparks lose red along with green and go dark; the others turn from yellow
        // to red.
        p->myColorRates[0] = U() < 0.5f ? -1 / lifetime : 0;
        p->myColorRates[1] = -1 / lifetime;
        p->myAcceleration = CVector2<float>(0, 600);
        p->myDamping = 0.2f;
        p->myOrientToVelocity = true;
        p->myDeathAnimation = true;
        // Until this call the system neither updates nor frees the particle.
        system.AddLive(p);
    }
}

void CreateZetorEffect(CParticleSystem& system, const CVector2<float>& point)
{
    kest::CSmartPtr<kest::CSprite> sprite = LoadParticleSprite("data/gfx/zetor.png");
    const CVector2<float> offset = (UU() - CVector2<float>(0.5f, 0.5f)) * 5.0f;
    const float scale = kest::Randomf(0.15f, 0.5f);
    Place(sprite.Get(), point + offset, scale, {});
    const float vy = U(), vx = U();
    const CVector2<float> velocity((vx - 0.75f) * 40, -vy * 0.5f * 40);
    const int priority = kest::Random(-1, 0);
    const float lifetime = U() + 1;
    CParticle* p = system.AddParticle(sprite, lifetime, velocity, 0, priority);
    p->myAlphaRate = -1 / lifetime;
    p->myAcceleration = CVector2<float>(0, -kest::Randomf(150, 300));
    p->myDamping = 1;
    // The scale starts between 0.15 and 0.5 and at first grows by 5 per second. The damping above
    // slows this growth as well as the speed.
    p->myGrowth = CVector2<float>(5, 5);
}

} // namespace quillo
