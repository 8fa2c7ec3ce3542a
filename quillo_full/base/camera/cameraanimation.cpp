/*
 * Moves the camera's scale, angle and offset over time through a queue of step groups. The steps
 * of a group run side by side, and the next group starts after the last of them has finished. A
 * step takes its start from the camera when its group begins, then sets one camera value per
 * update from its eased progress. Groups are built from a target or read from XML; the animator
 * feeds them elapsed time, drops the animation once it is empty, and restores the default view on
 * reset and destruction.
 */
#include "quillo_full/base/camera/cameraanimation.h"

#include "quillo_full/base/animation/numericfilter.h"
#include "quillo_full/base/camera/camera.h"

#include "kest/utils/timer/timer.h"
#include "kest/utils/xml/xmlnode.h"
#include "kest/utils/xml/xmlserialize.h"

#include <cmath>

namespace quillo {

namespace {

// Duration, progress, the step's own filter and the extras rule; the three
// kinds add a target and a start.
class CCameraAnimationBasics : public ICameraAnimationUpdator
{
public:
    bool IsFinished() const override { return myFinished; }

    // Adds the time before working out the progress, so it must be called exactly once per update.
    // With a duration of 200, a step at 100 given 50 more returns 0.75 when it has no filter.
    float Advance(unsigned int ms)
    {
        myElapsed += ms;
        float progress;
        // The test for 0 comes first to keep it out of the division; such a step jumps to its end
        // on its first update. Reaching the end sets progress to exactly 1, so an unfiltered step
        // lands on its target however far the time overshot.
        if (myDuration == 0 || static_cast<float>(myElapsed) / myDuration >= 1) {
            myFinished = true;
            progress = 1;
        } else {
            progress = static_cast<float>(myElapsed) / myDuration;
        }
        if (myFilter) progress = myFilter->Filter(progress, false);
        // Progress enters the filter within 0..1, so only the filter can take it outside. With
        // extras allowed, 1.1 on a move from 0 to 200 gives 220; otherwise it is held at 200.
        if (!myAllowExtras) progress = progress < 0 ? 0.0f : (progress > 1 ? 1.0f : progress);
        return progress;
    }

    void Serialize(kest::CXmlSerializeContext& context) override
    {
        // The type is only written: on reading, ReadCameraAnimationStep has already used it to
        // choose the class. The filter is not stored, so a step read from XML runs without one.
        if (context.IsWriting()) {
            std::string type = CameraAnimationTypeName(GetType());
            kest::XmlSerializeAttribute(context, type, "type");
        }
        kest::XmlSerializeAttribute(context, myDuration, "length");
        kest::XmlSerializeAttribute(context, myAllowExtras, "allow_extras");
        SerializeTarget(context);
    }

    unsigned int myDuration = 0;
    unsigned int myElapsed = 0;
    bool myFinished = false;
    std::unique_ptr<INumericFilter> myFilter;
    bool myAllowExtras = true;

protected:
    virtual void SerializeTarget(kest::CXmlSerializeContext& context) = 0;
};

// TYPE is what GetType returns, and it also keeps the scale and angle steps distinct classes
// although both hold a float, so that each can have its own Begin and Update.
template <int TYPE, typename T>
class CCameraAnimStep : public CCameraAnimationBasics
{
public:
    CCameraAnimStep(const T& target, const T& start) : myTarget(target), myStart(start) {}
    int GetType() const override { return TYPE; }
    void Begin(CCamera& camera) override;
    void Update(unsigned int ms, CCamera& camera) override;

    T myTarget;
    T myStart;

protected:
    void SerializeTarget(kest::CXmlSerializeContext& context) override
    {
        kest::XmlSerialize(context, myTarget, "Target");
    }
};

typedef CCameraAnimStep<1, float> CCameraAnimScale;
typedef CCameraAnimStep<2, float> CCameraAnimAngle;
typedef CCameraAnimStep<3, CVector2<float>> CCameraAnimOffset;

// The template has no general body for Begin and Update, and C++ wants these specialisations
// declared before the first use that would instantiate them, so they stay above
// CreateCameraAnimationStep.
template <>
void CCameraAnimScale::Begin(CCamera& camera)
{
    myStart = camera.GetScale();
}

template <>
void CCameraAnimScale::Update(unsigned int ms, CCamera& camera)
{
    camera.SetScale(myStart + (myTarget - myStart) * Advance(ms));
}

template <>
void CCameraAnimAngle::Begin(CCamera& camera)
{
    // From 3 to -3 the difference is -6, so the start becomes 3 - 6.283 = -3.283 and the camera
    // turns by 0.283 instead of 6 the other way. A whole turn on the start looks the same on
    // screen. Only one turn is added or taken away, which is enough while the angles are less than
    // one and a half turns apart.
    myStart = camera.GetAngle();
    // The short way round.
    if (std::fabs(myTarget - myStart) > 3.1415925f) myStart += myTarget > myStart ? 6.283185f : -6.283185f;
}

template <>
void CCameraAnimAngle::Update(unsigned int ms, CCamera& camera)
{
    camera.SetAngle(myStart + (myTarget - myStart) * Advance(ms));
}

template <>
void CCameraAnimOffset::Begin(CCamera& camera)
{
    myStart = camera.GetOffset();
}

template <>
void CCameraAnimOffset::Update(unsigned int ms, CCamera& camera)
{
    // Taken once for both axes, because a second call to Advance would count the same time twice.
    const float p = Advance(ms);
    camera.SetOffset(CVector2<float>(myStart.x + (myTarget.x - myStart.x) * p,
                                     myStart.y + (myTarget.y - myStart.y) * p));
}

// These are the values a new CCameraTransformer starts with, so keep the two in step.
void ResetCamera()
{
    CCamera* camera = CCamera::GetSingletonPtr();
    camera->SetAngle(0);
    camera->SetScale(1);
    camera->SetOffset(CVector2<float>(512, 384));
}

} // namespace

//-----------------------------------------------------------------------------

void CCameraTarget::Serialize(kest::CXmlSerializeContext& context)
{
    kest::XmlSerializeAttribute(context, angle_filter, "angle_filter");
    kest::XmlSerializeAttribute(context, scale_filter, "scale_filter");
    kest::XmlSerializeAttribute(context, offset_filter, "offset_filter");
    kest::XmlSerialize(context, Angle, "Angle");
    kest::XmlSerialize(context, Scale, "Scale");
    kest::XmlSerialize(context, Offset, "Offset");
}

// An unknown name gives 0, for which CreateCameraAnimationStep returns null; the XML reader then
// leaves that element out.
int CameraAnimationTypeFromName(const std::string& name)
{
    if (name == "scale") return 1;
    if (name == "angle") return 2;
    if (name == "offset") return 3;
    return 0;
}

std::string CameraAnimationTypeName(int type)
{
    // The names for 1 to 3 must match CameraAnimationTypeFromName, or a written step could not be
    // read back.
    switch (type) {
    case 0: return "none";
    case 1: return "scale";
    case 2: return "angle";
    case 3: return "offset";
    default: return "unindedfied";
    }
}

// Scale and angle use only target.x. The start values passed here last until Begin replaces them
// with the camera's own. Any type other than 1 to 3 gives null.
std::unique_ptr<ICameraAnimationUpdator> CreateCameraAnimationStep(int type, const CVector2<float>& target,
                                                                   unsigned int duration, int filter)
{
    std::unique_ptr<CCameraAnimationBasics> step;
    if (type == 1)
        step.reset(new CCameraAnimScale(target.x, 1.0f));
    else if (type == 2)
        step.reset(new CCameraAnimAngle(target.x, 0.0f));
    else if (type == 3)
        step.reset(new CCameraAnimOffset(target, CVector2<float>(512, 384)));
    if (!step) return nullptr;
    step->myDuration = duration;
    step->myFilter = MakeNumericFilter(filter);
    return step;
}

std::unique_ptr<ICameraAnimationUpdator> NewCameraAnimationStep(const std::string& typeName)
{
    const int type = CameraAnimationTypeFromName(typeName);
    // Neutral targets, scale 1, angle 0 and the centred offset, which stand until Serialize reads
    // over them.
    const CVector2<float> target = type == 1 ? CVector2<float>(1, 0)
                                   : type == 3 ? CVector2<float>(512, 384) : CVector2<float>(0, 0);
    return CreateCameraAnimationStep(type, target, 0, 0);
}

std::unique_ptr<ICameraAnimationUpdator> ReadCameraAnimationStep(const kest::CXmlNode* node)
{
    std::string type;
    if (!node || !kest::XmlReadAttribute(node, "type", type)) return nullptr;
    std::unique_ptr<ICameraAnimationUpdator> step = NewCameraAnimationStep(type);
    if (step) {
        kest::CXmlSerializeContext context(const_cast<kest::CXmlNode*>(node), kest::CXmlSerializeContext::READ);
        step->Serialize(context);
    }
    return step;
}

void CCameraAnimation::Serialize(kest::CXmlSerializeContext& context)
{
    kest::CXmlNode* node = context.GetCurrentNode();
    if (!node) return;
    // Reading walks the children by hand, since a step's type must be known before its object can
    // be made. Groups are appended to those already queued.
    if (context.IsReading()) {
        for (int i = 0; i < node->GetChildCount(); ++i) {
            const kest::CXmlNode* animation = node->GetChild(i);
            if (animation->GetName() != "Animation") continue;
            CCameraAnimationGroup group;
            for (int j = 0; j < animation->GetChildCount(); ++j) {
                const kest::CXmlNode* translate = animation->GetChild(j);
                if (translate->GetName() != "Translate") continue;
                if (std::unique_ptr<ICameraAnimationUpdator> step = ReadCameraAnimationStep(translate))
                    group.push_back(std::move(step));
            }
            // An Animation element without usable steps still becomes a group; it moves nothing
            // and takes up one update.
            myGroups.push_back(std::move(group));
        }
        return;
    }
    for (CCameraAnimationGroup& group : myGroups) {
        context.BeginChild("Animation");
        for (auto& step : group) {
            context.BeginChild("Translate");
            step->Serialize(context);
            context.EndChild("Translate");
        }
        context.EndChild("Animation");
    }
}

void CCameraAnimation::Update(unsigned int ms)
{
    if (myGroups.empty()) return;
    CCameraAnimationGroup& group = myGroups.front();
    CCamera& camera = *CCamera::GetSingletonPtr();
    // Begin waits until the group is at the front, so that its steps start from where the previous
    // group left the camera.
    if (myBeginPending) {
        for (auto& step : group) step->Begin(camera);
        myBeginPending = false;
    }
    for (std::size_t i = 0; i < group.size();) {
        group[i]->Update(ms, camera);
        if (group[i]->IsFinished()) {
            // The last step fills the gap and i stays put, so the moved step still gets its
            // update: with A finished, A B C becomes C B and C is next.
            group[i] = std::move(group.back());
            group.pop_back();
        } else {
            ++i;
        }
    }
    // Time left over is not passed on; the next group begins at the next update with that update's
    // time.
    if (group.empty()) {
        myGroups.pop_front();
        myBeginPending = true;
    }
}

std::unique_ptr<CCameraAnimation> CreateCameraAnimationToTarget(const CCameraTarget& target, unsigned int duration)
{
    CCameraAnimationGroup group;
    // All three steps share one duration, so they finish in the same update.
    group.push_back(CreateCameraAnimationStep(1, CVector2<float>(target.Scale, 0), duration, target.scale_filter));
    group.push_back(CreateCameraAnimationStep(2, CVector2<float>(target.Angle, 0), duration, target.angle_filter));
    group.push_back(CreateCameraAnimationStep(3, target.Offset, duration, target.offset_filter));
    std::unique_ptr<CCameraAnimation> animation(new CCameraAnimation);
    animation->AddGroup(std::move(group));
    return animation;
}

// The result is never null; when nothing was read it simply has no groups.
std::unique_ptr<CCameraAnimation> LoadCameraAnimation(const std::string& fileName)
{
    std::unique_ptr<CCameraAnimation> animation(new CCameraAnimation);
    kest::XmlFileToValue(*animation, fileName, "CameraAnimation");
    return animation;
}

//-----------------------------------------------------------------------------

class CCameraAnimator::CCameraAnimatorImpl
{
public:
    kest::CTimer myTimer;
    unsigned int myLastUpdate = 0;
    std::unique_ptr<CCameraAnimation> myAnimation;
};

CCameraAnimator::CCameraAnimator() : myImpl(new CCameraAnimatorImpl) {}

CCameraAnimator::~CCameraAnimator()
{
    myImpl->myAnimation.reset();
    ResetCamera();
}

void CCameraAnimator::Update()
{
    unsigned int d = myImpl->myTimer.GetTime() - myImpl->myLastUpdate;
    // myLastUpdate stays as it is here, so short frames add up: calls 10 ms apart act on every
    // second one, with 20.
    if (d <= 16) return;
    myImpl->myLastUpdate = myImpl->myTimer.GetTime();
    // After a long pause the animation moves on by 350 ms at most instead of leaping to its end.
    if (d > 350) d = 350;
    // The time was already marked above, so idle time is not charged to an animation started
    // later, as long as Update keeps being called.
    if (!myImpl->myAnimation) return;
    myImpl->myAnimation->Update(d);
    if (myImpl->myAnimation->IsEmpty()) myImpl->myAnimation.reset();
}

void CCameraAnimator::Reset()
{
    myImpl->myAnimation.reset();
    ResetCamera();
}

// Replaces a running animation at once. The new steps begin from the camera's present values, so
// the view does not jump.
void CCameraAnimator::AnimateTo(const CCameraTarget& target, unsigned int duration)
{
    myImpl->myAnimation = CreateCameraAnimationToTarget(target, duration);
}

void CCameraAnimator::LoadAnimation(const std::string& fileName)
{
    myImpl->myAnimation = LoadCameraAnimation(fileName);
}

bool CCameraAnimator::IsIdle() const { return !myImpl->myAnimation; }

} // namespace quillo
