// Short-lived sprites that move, spin, grow, change colour and fade: smoke,
// fire, explosions and "zetor" puffs. Each level world owns one particle
// system, advanced by the level's 17 ms tick; effects start by name at a
// screen point. The system caps its live particles (dropping low-priority
// ones when crowded) and keeps retired particle objects for reuse. Positions
// are screen positions of the sprites' centres, times seconds. Main thread
// only.
#ifndef QUILLO_PARTICLES_PARTICLES_H
#define QUILLO_PARTICLES_PARTICLES_H

#include "kest/gfx/sprites/sprite.h"
#include "kest/utils/math/vector2.h"

#include <array>
#include <string>
#include <vector>

namespace quillo {

class CParticle
{
public:
    explicit CParticle(kest::CSprite* sprite = nullptr);
    explicit CParticle(const kest::CSmartPtr<kest::CSprite>& sprite);
    virtual ~CParticle();
    CParticle(const CParticle&) = delete;
    CParticle& operator=(const CParticle&) = delete;

    virtual void Update(float seconds);
    // Plays "death" when asked to, then lets the sprite go.
    void Retire();
    // A fresh particle with this sprite (recyclable and priority stay).
    void Reset(const kest::CSmartPtr<kest::CSprite>& sprite);

    kest::CSmartPtr<kest::CSprite> mySprite;
    bool myDead;
    float myAge;
    float myLifetime;
    float myAlphaRate;
    float myColorRates[3];
    CVector2<float> myVelocity;
    float myAngularVelocity;
    CVector2<float> myGrowth;
    float myDamping;
    float myAlpha;
    bool myOrientToVelocity;
    bool myDeathAnimation;
    CVector2<float> myAcceleration;
    bool myRecyclable = true;
    int myPriority = 0;

private:
    void SetInitialValues();
};

// A particle that meets the ground (a line through the ground centre at the
// ground angle): bounces or dies there.
class CPhysicsParticle : public CParticle
{
public:
    explicit CPhysicsParticle(kest::CSprite* sprite = nullptr);
    void Update(float seconds) override;

    CVector2<float> myGroundCenter;
    bool myBounce = false;
    float myBounceFactor = 0.75f;
    bool myDieOnGround = false;
    float myGroundAngle = 0;
    bool myKeepRotatedVelocity = false;
};

class CParticleSystem
{
public:
    static const int LIMIT = 650;
    static const int RETIRED_CAPACITY = 2048;

    CParticleSystem();
    ~CParticleSystem();
    CParticleSystem(const CParticleSystem&) = delete;
    CParticleSystem& operator=(const CParticleSystem&) = delete;

    // The new live particle, or the dummy (settings absorbed and lost) for a
    // negative priority while crowded. The system owns what it gives.
    CParticle* AddParticle(const kest::CSmartPtr<kest::CSprite>& sprite, float lifetime,
                           const CVector2<float>& velocity, float angularVelocity, int priority);
    // A particle for the sprite, not yet live: a retired one when there is
    // one (a crowded system first drops a random low-priority particle).
    CParticle* CreateParticle(const kest::CSmartPtr<kest::CSprite>& sprite);
    // Appends a particle of CreateParticle to the live list.
    void AddLive(CParticle* particle) { myLive.push_back(particle); }
    void RemoveParticle(CParticle* particle);
    void Update(unsigned int ms);
    void Clear();

    const std::vector<CParticle*>& GetLive() const { return myLive; }
    int GetPeak() const { return myPeak; }
    int GetRetiredCount() const { return myRetiredCount; }
    CParticle* GetDummy() { return &myDummy; }

private:
    // Removes live[i] by moving the last one into its place.
    void RemoveAt(std::size_t i);

    int myPeak = 0;
    std::vector<CParticle*> myLive;
    std::array<CParticle*, RETIRED_CAPACITY> myRetired{};
    int myRetiredCount = 0;
    CPhysicsParticle myDummy;
};

// "smoke", "fire", "explosion" or "zetor", exactly; anything else nothing.
void CreateParticleEffect(CParticleSystem& system, const CVector2<float>& point, const std::string& name);
void CreateSmokeEffect(CParticleSystem& system, const CVector2<float>& point);
void CreateFireEffect(CParticleSystem& system, const CVector2<float>& point);
void CreateExplosionEffect(CParticleSystem& system, const CVector2<float>& point);
void CreateZetorEffect(CParticleSystem& system, const CVector2<float>& point);

} // namespace quillo

#endif
