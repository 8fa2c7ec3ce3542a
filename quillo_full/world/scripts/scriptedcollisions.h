// The collision listener of kind "scripted": a list of entries, each a level
// script with an impact condition and a time-out, of which the first whose
// condition holds runs when the body is hit by something the player drew.
// Scripts run as level scripts (through the level-script gate) with the
// listener's body as the current script body, so timed lines they schedule go
// with the body. Times are the application timer's. Main thread only.
#ifndef QUILLO_WORLD_SCRIPTS_SCRIPTEDCOLLISIONS_H
#define QUILLO_WORLD_SCRIPTS_SCRIPTEDCOLLISIONS_H

#include "quillo_full/world/model/collisionlistener.h"

#include <memory>
#include <string>
#include <vector>

namespace quillo {

class CScriptedCollisionEntry
{
public:
    enum ELimit
    {
        LIMIT_ALWAYS = 0,
        LIMIT_BETWEEN = 1,
        LIMIT_BELOW = 2,
        LIMIT_ABOVE = 3
    };

    // Whether the entry fires for a hit of other with that impact; the
    // impact of a body drawn less than 3 s ago is doubled once, halved
    // otherwise.
    bool ShouldFire(b2Body* other, float impact);
    // One "OnCollision" element.
    void Serialize(kest::CXmlSerializeContext& context);
    // The limits from their texts: a number, or a script variable's value.
    void UpdateLimits();

    int myLimitType = LIMIT_ALWAYS;
    float myMinImpact = 0;
    float myMaxImpact = 0;
    bool myOnlyDrawnBodies = true;
    std::string myMinImpactText = "0";
    std::string myMaxImpactText = "0";
    unsigned myTimeOut = 0;
    unsigned myLastFireTime = 0;
    // Whether the entry fired since it was read or reset: the time-out
    // counts from a firing, never from the clock's 0 (the program's start).
    bool myFired = false;
    std::string myScript;
};

class CScriptedCollisions : public ICollisionListener
{
public:
    ~CScriptedCollisions() override;

    std::string GetName() override { return "scripted"; }
    void Reset() override;
    void OnCollision(b2Body* other, float speed, const CVector2<float>& point) override;
    // Marks "[UID]...[/UID]" in the scripts take the number.
    void SetNumber(int number) override;
    void Serialize(kest::CXmlSerializeContext& context) override;

    void ExecuteScript(const std::string& script);

    std::vector<std::unique_ptr<CScriptedCollisionEntry> > myEntries;
};

// Makes the kind "scripted" known to ICollisionListener::CreateNew; the level
// world does it when it is made, before any level is read.
void RegisterScriptedCollisions();

} // namespace quillo

#endif
