// Test-only task type "bridgetest", linked only into the test program
// quillo_testtasks: bodies that carry their drawn strokes and a level
// background, drawn by a real sprite scene, so an outside test can watch
// them in the window.
//
//   starttask( bridgetest, Tester, 15, step, step, ... )
//
// Steps, besides the common ones of testscenetask.h ("frames", "shot",
// "wait", console lines):
//   "stroke"     a blue pencil bar drawn at (340..500, 180..220) on paper
//                becomes a falling body, spinning at 3 radians a second;
//                its graphics bridge shows the stroke
//   "fall N"     steps the world N times (0.016 s each), one step a frame
//   "report"     logs "CBridgeTestTask - body at X Y angle A" (screen
//                pixels, radians)
//   "background" a level background read from XML: a red pencil wave
//                across (600..900, 560..620) and the picture
//                "data/gfx/missing_picture.png" at the top left
#include "quillo_full/programs/tests/gamescenetask.h"

#include "kest/tasks/taskfactory.h"
#include "kest/utils/string/string.h"
#include "kest/utils/xml/xmlnode.h"
#include "kest/utils/xml/xmlserialize.h"
#include "quillo_full/look/background/levelbackground.h"
#include "quillo_full/base/camera/camera.h"
#include "quillo_full/look/drawing/drawingdata.h"
#include "quillo_full/look/drawing/drawingrenderer.h"
#include "quillo_full/world/testing.h"

#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

class CBridgeTestTask : public quillo_test::CGameSceneTask
{
protected:
    const char* GetTypeName() const override { return "CBridgeTestTask"; }

    void ReleaseScene() override
    {
        myBackground.reset();
        myLevel.reset();
    }

    bool RunOwnStep(const std::string& step, bool& done) override
    {
        const std::vector<std::string> words = kest::Split(step, " ");
        if (words.empty()) return false;
        done = true;
        if (words[0] == "stroke") {
            Stroke();
        } else if (words[0] == "fall" && words.size() == 2) {
            done = Fall(std::atoi(words[1].c_str()));
        } else if (words[0] == "report") {
            Report();
        } else if (words[0] == "background") {
            Background();
        } else {
            return false;
        }
        return true;
    }

private:
    // What the mouse controller does with a finished stroke: its drawing
    // becomes the sprite, its outline the body, and the sprite turns about
    // the body's origin.
    void Stroke()
    {
        Paper();
        myLevel.reset(new quillo::CPhysicsTask);
        const std::vector<CVector2<float> > pixels = {{340, 180}, {500, 180}, {500, 220}, {340, 220}, {340, 180}};
        quillo::CQuilloDrawingDataCollection* drawing = new quillo::CQuilloDrawingDataCollection;
        drawing->AddDrawingData(
            new quillo::CQuilloDrawingData(pixels, kest::CColor<unsigned char>(40, 60, 210, 255), CVector2<int>(0, 0)));
        kest::CSpritePtr sprite = quillo::CreateDrawing(drawing, 0, 1.0f);
        if (sprite.IsNull()) {
            delete drawing;
            Fail("the stroke gave no sprite");
            return;
        }
        const quillo::CCamera* camera = quillo::CCamera::GetSingletonPtr();
        const CVector2<int> centrePixel(420, 200);
        sprite->SetCenterPoint(centrePixel.x - sprite->GetX(), centrePixel.y - sprite->GetY());
        const CVector2<float> centre = camera->WorldToPhysics(centrePixel);
        std::vector<CVector2<float> > outline;
        for (size_t i = 0; i + 1 < pixels.size(); ++i)
            outline.push_back(camera->WorldToPhysics(CVector2<int>(static_cast<int>(pixels[i].x),
                                                                   static_cast<int>(pixels[i].y))) -
                              centre);

        myBody = quillo::CWorldTestAccess(*myLevel).AddPolygonBody(centre, 0, outline, -1, sprite, drawing);
        if (!myBody) {
            Fail("the stroke gave no body");
            return;
        }
        myBody->SetAngularVelocity(3);
        myLevel->Update(0);
        Note("stroke body made");
    }

    bool Fall(int steps)
    {
        if (!myLevel) {
            Fail("fall without a stroke");
            return true;
        }
        myLevel->Update(0.016f);
        return ++myFallen % steps == 0;
    }

    void Report()
    {
        if (!myBody) {
            Fail("report without a body");
            return;
        }
        const CVector2<int> at = quillo::CCamera::GetSingletonPtr()->PhysicsToWorld(
            CVector2<float>(myBody->GetPosition().x, myBody->GetPosition().y));
        std::ostringstream line;
        line << "body at " << at.x << " " << at.y << " angle " << myBody->GetAngle();
        Note(line.str());
    }

    void Background()
    {
        Paper();
        const char* text =
            "<Background><BackgroundDrawingData><DrawData version=\"1.3.1\">"
            "<Color r=\"210\" g=\"50\" b=\"40\" a=\"255\"/><BrushFile>data/gfx/quillo_brush.xml</BrushFile>"
            "<Points><DrawData>600,590;650,565;700,590;750,615;800,590;850,565;900,590;</DrawData></Points>"
            "</DrawData></BackgroundDrawingData>"
            "<BackgroundFile>data/gfx/missing_picture.png</BackgroundFile></Background>";
        kest::CXmlNode* node = kest::XmlReadString(text);
        myBackground.reset(new quillo::CLevelBackground);
        kest::XmlNodeToValue(node, *myBackground);
        kest::CXmlNode::FreeNode(node);
        Note(std::string("background with ") + (myBackground->myDrawingSprite.IsValid() ? "strokes" : "no strokes") +
             " and " + (myBackground->myFileSprite.IsValid() ? "an image" : "no image"));
    }

    std::unique_ptr<quillo::CPhysicsTask> myLevel;
    std::unique_ptr<quillo::CLevelBackground> myBackground;
    b2Body* myBody = nullptr;
    int myFallen = 0;
};

kest::CTaskRegistrar<CBridgeTestTask> theBridgeTestRegistrar("bridgetest");

} // namespace
