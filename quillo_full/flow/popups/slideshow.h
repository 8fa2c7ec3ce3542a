// The slide show: a pop-up without widgets that shows sprites full screen,
// one after the other, each for its wait time, and runs a console line when
// the last one has run out. The file (root "SlideShow") holds an optional
// "CommandAtEnd" and any number of "Slide" elements with the attributes
// "filename" and "wait_time" (ms). Opening a show writes a template of the
// format to "temp/slideshow.xml" in the per-user folder.
//
// A show file can be named by any console line, so its CommandAtEnd runs
// only for files under the game's own data folder.
#ifndef QUILLO_FLOW_SLIDESHOW_H
#define QUILLO_FLOW_SLIDESHOW_H

#include "kest/gfx/sprites/sprite.h"
#include "kest/utils/timer/timer.h"
#include "quillo_full/flow/popups/popupwindow.h"

#include <list>
#include <memory>
#include <string>

namespace kest {
class CXmlSerializeContext;
}

namespace quillo {

class CSlideShow : public IPopUpWindow
{
public:
    static const char* const TEMPLATE_FILE;  // "temp/slideshow.xml"

    struct Slide
    {
        std::string myFilename;
        unsigned int myWaitTime = 0;
        kest::CSpritePtr mySlideSprite;

        void Serialize(kest::CXmlSerializeContext& context);
    };

    explicit CSlideShow(const std::string& file);
    ~CSlideShow() override;

    void Update() override;
    bool IsMoving() const override { return false; }
    bool IsClosed() const override { return myEnded; }
    void Close() override { myEnded = true; }

    void Serialize(kest::CXmlSerializeContext& context);

    const std::list<std::unique_ptr<Slide>>& GetSlides() const { return mySlides; }
    const std::string& GetCommandAtEnd() const { return myCommandAtEnd; }

private:
    bool myEnded;
    std::list<std::unique_ptr<Slide>> mySlides;
    kest::CTimer myTimer;
    std::string myCommandAtEnd;
};

} // namespace quillo

#endif
