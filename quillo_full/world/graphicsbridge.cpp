/*
 * Keeps the game-side data of one physics body. On loading, the factory makes a bridge without a
 * body, Serialize reads its name, and the body record calls SetBody, then Update, once the body is
 * built.
 */
#include "quillo_full/world/graphicsbridge.h"

#include "kest/utils/timer/timer.h"
#include "kest/utils/xml/xmlserialize.h"

namespace quillo {

// The timer singleton must exist before a bridge is made.
CQuilloGraphicsBridge::CQuilloGraphicsBridge() : myCreationTime(kest::CGlobalAppTimer::GetSingletonPtr()->GetTime()) {}

CQuilloGraphicsBridge::~CQuilloGraphicsBridge() {}

void CQuilloGraphicsBridge::Update(const CVector2<float>& position, float angle, const CVector2<float>& third)
{
    myBodyPosition = position;
    myBodyAngle = angle;
    myUpdateVector = third;
}

void CQuilloGraphicsBridge::Serialize(kest::CXmlSerializeContext& context)
{
    if (context.IsWriting())
        kest::XmlWriteChild(context, myName, "GameSpecificData");
    else
        kest::XmlReadChild(context, myName, "GameSpecificData");
}

void CQuilloGraphicsBridge::SetBody(b2Body* body)
{
    myBody = body;
    // Together with the call in SetCollisionListener, this lets body and listener arrive in either
    // order.
    if (myCollisionListener) myCollisionListener->SetBody(body);
}

void CQuilloGraphicsBridge::SetCollisionListener(ICollisionListener* listener)
{
    // Resetting to the pointer already held would delete the listener and keep a dangling pointer.
    if (listener == myCollisionListener.get()) return;
    myCollisionListener.reset(listener);
    if (listener && myBody) listener->SetBody(myBody);
}

void CQuilloGraphicsBridge::SetResetState(CResetState* state)
{
    // Same guard as for the listener: passing the current record again must not delete it.
    if (state != myResetState.get()) myResetState.reset(state);
}

void CQuilloGraphicsBridge::SetNextLink(b2Body* body)
{
    myNextLink = body;
    if (body) myIsRopeLink = true;
}

void CQuilloGraphicsBridge::SetPreviousLink(b2Body* body)
{
    myPreviousLink = body;
    if (body) myIsRopeLink = true;
}

CQuilloGraphicsBridge* CQuilloGraphicsBridgeFactory::CreateBridge(b2Body* body)
{
    CQuilloGraphicsBridge* bridge = new CQuilloGraphicsBridge;
    bridge->SetObjectType(-1);
    bridge->SetBody(body);
    return bridge;
}

kest::physics::IGraphicsBridge* CQuilloGraphicsBridgeFactory::CreateFromXml(kest::CXmlNode* element)
{
    (void)element;
    // No body exists yet while the XML is read.
    return CreateBridge(nullptr);
}

} // namespace quillo
