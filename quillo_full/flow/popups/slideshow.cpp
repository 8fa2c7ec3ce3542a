/*
 * Plays a list of timed sprites read from an XML file and runs a console line after the last. The
 * constructor writes a template, then reads the show through the same Serialize, and drops the
 * line if the file lies outside the game's data folder. Update then works on the front of the
 * list: it removes a slide whose time is up and loads the sprite of the one that follows.
 */
#include "quillo_full/flow/popups/slideshow.h"

#include "kest/gfx/sprites/spritefactory.h"
#include "kest/utils/filesystem/filesystem.h"
#include "kest/utils/log/log.h"
#include "kest/utils/xml/xmlnode.h"
#include "kest/utils/xml/xmlserialize.h"
#include "quillo_full/base/gameutils/gameutils.h"
#include "quillo_full/base/utils/filenames.h"

namespace quillo {

const char* const CSlideShow::TEMPLATE_FILE = "temp/slideshow.xml";

void CSlideShow::Slide::Serialize(kest::CXmlSerializeContext& context)
{
    kest::XmlSerializeAttribute(context, myFilename, "filename");
    kest::XmlSerializeAttribute(context, myWaitTime, "wait_time");
}

CSlideShow::CSlideShow(const std::string& file)
    : IPopUpWindow(CVector2<float>(0, 0), CVector2<float>(0, 0)), myEnded(false),
      myTimer(*kest::CGlobalAppTimer::GetSingletonPtr())
{
    // One default slide gives the template an example element. It also stays when the file cannot
    // be read, and with its wait time of 0 the show then soon ends.
    mySlides.emplace_back(new Slide);
    const std::string templateFile = kest::GetUserDataPath(TEMPLATE_FILE);
    // Must come before the file is read, or the template would hold that show's slides.
    if (!templateFile.empty()) kest::XmlValueToFile(*this, templateFile, "SlideShow");
    kest::XmlFileToValue(*this, file);
    if (!myCommandAtEnd.empty() && !IsUnderGameDataFolder(file))
    {
        kest::CLog::GetSingletonPtr()->Warning()
            << "CSlideShow - the show is not under the game's data folder, its CommandAtEnd is not run: " << file
            << std::endl;
        myCommandAtEnd.clear();
    }
}

CSlideShow::~CSlideShow() { mySlides.clear(); }

void CSlideShow::Serialize(kest::CXmlSerializeContext& context)
{
    if (context.IsWriting())
    {
        kest::XmlWriteChild(context, myCommandAtEnd, "CommandAtEnd");
        for (const std::unique_ptr<Slide>& slide : mySlides) kest::XmlWriteChild(context, *slide, "Slide");
        return;
    }
    if (context.HasChild("CommandAtEnd")) kest::XmlReadChild(context, myCommandAtEnd, "CommandAtEnd");
    mySlides.clear();
    myTimer.Reset();
    myEnded = false;
    const kest::CXmlNode* root = context.GetCurrentNode();
    for (int i = 0; root && i < root->GetChildCount(); ++i)
    {
        const kest::CXmlNode* child = root->GetChild(i);
        if (!child || child->GetName() != "Slide") continue;
        std::unique_ptr<Slide> slide(new Slide);
        kest::XmlNodeToValue(child, *slide);
        mySlides.push_back(std::move(slide));
    }
}

void CSlideShow::Update()
{
    // A show without slides ends here, and its line is not run.
    if (mySlides.empty())
    {
        myEnded = true;
        return;
    }
    // Strictly more than the wait time: a slide of 1000 ms goes at 1001. The reset gives the next
    // slide its full time, however late this step came.
    if (myTimer.GetTime() > mySlides.front()->myWaitTime)
    {
        mySlides.pop_front();
        myTimer.Reset();
        if (mySlides.empty())
        {
            myEnded = true;
            // Run last: the line may close the show.
            const std::string command = myCommandAtEnd;
            // The local copy stays valid even if the line destroys the show, so no member may be
            // used after this call.
            ExecuteCommand(command);
            return;
        }
    }
    Slide& slide = *mySlides.front();
    if (slide.mySlideSprite.IsNull())
    {
        slide.mySlideSprite = kest::CSpriteFactory::GetSingletonPtr()->LoadSprite(slide.myFilename);
        if (!slide.mySlideSprite.IsNull()) slide.mySlideSprite->SetUseCamera(false);
    }
}

} // namespace quillo
