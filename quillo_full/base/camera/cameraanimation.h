// Camera animations: zoom, rotation and offset of the game's camera, each
// easing from the value the camera has when its group begins to a target.
// An animation is a queue of groups played one after another; the steps of
// a group run together. Animations come from "CameraAnimation" files or
// from a camera target record. An animator owns the running animation and
// steps it on its own clock, at most once per 17 ms and at most 350 ms at a
// time; several animators may drive the one camera. Main thread only.
#ifndef QUILLO_CAMERA_CAMERAANIMATION_H
#define QUILLO_CAMERA_CAMERAANIMATION_H

#include "kest/designpatterns/singleton.h"
#include "kest/utils/math/vector2.h"

#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace kest {
class CXmlNode;
class CXmlSerializeContext;
}

namespace quillo {

class CCamera;
class INumericFilter;

// Where a view should be: zoom, angle (radians), offset, and the easing
// filter of each (0 none, 1 sine smoothing, 2 up and down).
struct CCameraTarget
{
    int angle_filter = 0;
    int scale_filter = 0;
    int offset_filter = 0;
    float Angle = 0;
    float Scale = 1;
    CVector2<float> Offset{512, 384};

    void Serialize(kest::CXmlSerializeContext& context);
};

// 1 "scale", 2 "angle", 3 "offset"; 0 for anything else.
int CameraAnimationTypeFromName(const std::string& name);
std::string CameraAnimationTypeName(int type);

class ICameraAnimationUpdator
{
public:
    virtual ~ICameraAnimationUpdator() {}
    virtual void Update(unsigned int ms, CCamera& camera) = 0;
    virtual void Begin(CCamera& camera) = 0;
    virtual bool IsFinished() const { return true; }
    virtual int GetType() const = 0;
    virtual void Serialize(kest::CXmlSerializeContext& context) = 0;
};

typedef std::vector<std::unique_ptr<ICameraAnimationUpdator>> CCameraAnimationGroup;

class CCameraAnimation
{
public:
    void Update(unsigned int ms);
    bool IsEmpty() const { return myGroups.empty(); }
    void AddGroup(CCameraAnimationGroup group) { myGroups.push_back(std::move(group)); }
    const std::deque<CCameraAnimationGroup>& GetGroups() const { return myGroups; }
    // "Animation" children of the current node, each holding "Translate" steps.
    void Serialize(kest::CXmlSerializeContext& context);

private:
    bool myBeginPending = true;
    std::deque<CCameraAnimationGroup> myGroups;
};

// A step of type 1, 2 or 3 towards target (x of target for scale and angle)
// over duration ms, eased by the filter of that number (the step keeps a
// filter of its own); null for another type.
std::unique_ptr<ICameraAnimationUpdator> CreateCameraAnimationStep(int type, const CVector2<float>& target,
                                                                   unsigned int duration, int filter);
// A step of that name with its defaults, or null.
std::unique_ptr<ICameraAnimationUpdator> NewCameraAnimationStep(const std::string& typeName);
// The step a "Translate" node describes, or null.
std::unique_ptr<ICameraAnimationUpdator> ReadCameraAnimationStep(const kest::CXmlNode* node);

std::unique_ptr<CCameraAnimation> CreateCameraAnimationToTarget(const CCameraTarget& target, unsigned int duration);
// A missing file gives the reader's error line and an empty animation.
std::unique_ptr<CCameraAnimation> LoadCameraAnimation(const std::string& fileName);

class CCameraAnimator : public kest::CSingleton<CCameraAnimator>
{
public:
    CCameraAnimator();
    // Drops the animation and puts the camera back to its defaults.
    ~CCameraAnimator() override;

    void Update();
    void Reset();
    void AnimateTo(const CCameraTarget& target, unsigned int duration);
    void LoadAnimation(const std::string& fileName);
    bool IsIdle() const;

private:
    class CCameraAnimatorImpl;
    std::unique_ptr<CCameraAnimatorImpl> myImpl;
};

} // namespace quillo

#endif
