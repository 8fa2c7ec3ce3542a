/*
 * Builds a level's backdrop from XML and writes it back: an image, a set of pencil strokes, and a
 * list of extra elements that can appear or vanish during play. Reading clears the old state
 * first, takes in the data and then makes sprites from it. The background hands pin events and
 * show or hide calls to its handler, which passes them on to its elements. An element's mode
 * decides whether its sprites are made on reading or wait until it is shown, and its flags keep
 * repeated calls from acting twice.
 */
#include "quillo_full/look/background/levelbackground.h"

#include "kest/gfx/animation/externalanimator.h"
#include "kest/gfx/core/gfxfactory.h"
#include "kest/gfx/sprites/spritefactory.h"
#include "kest/gfx/sprites/spritelayer.h"
#include "kest/gfx/sprites/spriterelease.h"
#include "kest/utils/xml/xmlserialize.h"
#include "quillo_full/look/drawing/drawingdata.h"
#include "quillo_full/look/drawing/drawingrenderer.h"
#include "quillo_full/base/locale/locale.h"
#include "quillo_full/base/options/globaloptions.h"
#include "quillo_full/base/utils/filenames.h"

#include <algorithm>

namespace quillo {

using kest::CSpritePtr;
using kest::CXmlSerializeContext;

namespace {

// Indexed by the mode's number, so the order must match BackgroundShowMode; a new mode also needs
// the bound of 3 raised in both conversions below.
const char* const MODE_NAMES[] = {"show_always", "show_after_userpin", "hide_after_userpin", "hidden"};

// Behind the bodies and strokes (a higher layer is drawn further back).
constexpr int IMAGE_LAYER = 250;
constexpr int STROKES_LAYER = 240;
constexpr unsigned DRAWING_ANIMATION_OFF_MS = 2000;

// The checked name of a file the level names; empty (with a warning) when
// it is refused.
std::string CheckedFile(const std::string& name, const char* caller)
{
    // The empty fallback is what callers test for: a refused name leads to no image and no file
    // being opened.
    return DataFileNameOr(name, std::string(), caller);
}

// The result can be null, for an empty name or a failed load, so callers check it before use.
CSpritePtr LoadImage(const std::string& file, int layer)
{
    if (file.empty()) return CSpritePtr();
    // A level may write its name and hint with text sprites of locale keys,
    // also when it is opened before any menu looked a text up.
    EnsureLocale();
    CSpritePtr sprite(kest::CSpriteFactory::GetSingletonPtr()->LoadSprite(file));
    if (sprite.IsValid()) sprite->SetLayer(layer);
    return sprite;
}

// No strokes gives a null sprite rather than an empty one.
CSpritePtr MakeStrokes(CQuilloDrawingDataCollection* drawing)
{
    if (!drawing || drawing->IsEmpty()) return CSpritePtr();
    CSpritePtr sprite = CreateDrawing(drawing, 0, 1.0f);
    if (sprite.IsValid()) sprite->SetLayer(STROKES_LAYER);
    return sprite;
}

// The animator is not kept, so a fade cannot be called off from here once it has begun.
void FadeTo(const CSpritePtr& sprite, int alpha)
{
    new kest::CExternalAnimator(new kest::CSpriteSetAlphaUpdator(sprite.Get(), alpha, 1),
                                CBackgroundDrawingDataImage::FADE_MS, "t", true);
}

// Clears the caller's pointer at once, while the sprite itself stays until the delayed kill.
// HIDE_KILL_MS must therefore not be shorter than FADE_MS, or the fade would be cut off.
void FadeOutAndRelease(CSpritePtr& sprite)
{
    if (sprite.IsNull()) return;
    FadeTo(sprite, 0);
    kest::KillSpriteAfter(sprite, CBackgroundDrawingDataImage::HIDE_KILL_MS);
    sprite = CSpritePtr();
}

// The collection bound to an element name in both directions; made when
// reading finds none.
void SerializeDrawing(CXmlSerializeContext& context, std::unique_ptr<CQuilloDrawingDataCollection>& drawing,
                      const char* name)
{
    if (!drawing) drawing.reset(new CQuilloDrawingDataCollection);
    kest::XmlSerialize(context, *drawing, name);
}

} // namespace

// A number outside 0 to 3 gives an empty string, which ShowModeFromString turns into show_always.
std::string ShowModeToString(int mode)
{
    return mode >= 0 && mode <= 3 ? MODE_NAMES[mode] : std::string();
}

// Unknown or empty text falls back to show_always, so such an element is visible from the start.
// "hidden" matches at index 3 and gives mode 3.
BackgroundShowMode ShowModeFromString(const std::string& text)
{
    for (int mode = 0; mode <= 3; ++mode)
        if (text == MODE_NAMES[mode]) return static_cast<BackgroundShowMode>(mode);
    return show_always;
}

// The file name is still unchecked after reading; AddElement checks it before opening the file.
void ExternalBackgroundElement::Serialize(CXmlSerializeContext& context)
{
    kest::XmlSerializeAttribute(context, filename, "filename");
    kest::XmlSerializeAttribute(context, id, "id");
}

// --- one element ------------------------------------------------------------------------

CBackgroundDrawingDataImage::CBackgroundDrawingDataImage() : myMode(show_always), myTriggered(false), myHidden(true)
{
}

CBackgroundDrawingDataImage::~CBackgroundDrawingDataImage() {}

// Only the first pin after a Reset counts. The flag is set in every mode, and a later pin cannot
// undo what ShowElement or HideElement did in between.
void CBackgroundDrawingDataImage::OnUserPinPlaced()
{
    if (myTriggered) return;
    myTriggered = true;
    if (myMode == show_after_userpin)
        Show();
    else if (myMode == hide_after_userpin)
        Hide();
}

// Loads the sprites here because Serialize leaves them out for elements that start hidden. Hide
// discards the strokes, so showing an element again after that brings back its image alone.
void CBackgroundDrawingDataImage::Show()
{
    if (!myHidden) return;
    myHidden = false;
    if (!myFileName.empty()) myFileSprite = LoadImage(myFileName, IMAGE_LAYER);
    if (myDrawing && !myDrawing->IsEmpty()) {
        // The animation setting has to be in place before the strokes are made and is turned off
        // right after, so that drawings made later do not pick it up. A duration of 0 means the
        // strokes appear without animation.
        const unsigned duration = CGlobalOptions::GetSingletonPtr()->myGameplay->drawingAnimationDuration;
        SetDrawingAnimation(duration != 0, duration);
        myDrawingSprite = MakeStrokes(myDrawing.get());
        SetDrawingAnimation(false, DRAWING_ANIMATION_OFF_MS);
    }
    // The fade is for the image alone; the strokes rely on the drawing animation set above.
    if (myFileSprite.IsValid()) {
        // A fade in starts from nothing.
        myFileSprite->SetAlpha(0);
        FadeTo(myFileSprite, 255);
    }
}

// An element that has not been shown returns early and so keeps its strokes for a later Show.
void CBackgroundDrawingDataImage::Hide()
{
    if (myHidden) return;
    myHidden = true;
    FadeOutAndRelease(myFileSprite);
    FadeOutAndRelease(myDrawingSprite);
    myDrawing.reset();
}

// Lets go of the sprites without a fade and arms the pin trigger again. Mode, id and file name are
// left as they are.
void CBackgroundDrawingDataImage::Reset()
{
    myDrawing.reset();
    myFileSprite = CSpritePtr();
    myDrawingSprite = CSpritePtr();
    myTriggered = false;
    myHidden = true;
}

void CBackgroundDrawingDataImage::Serialize(CXmlSerializeContext& context)
{
    if (context.IsWriting()) {
        std::string mode = ShowModeToString(myMode);
        kest::XmlSerializeAttribute(context, myId, "id");
        kest::XmlSerializeAttribute(context, mode, "type");
        SerializeDrawing(context, myDrawing, "BackgroundDrawingData");
        kest::XmlWriteChild(context, myFileName, "BackgroundFile");
        return;
    }
    Reset();
    std::string mode = ShowModeToString(myMode);
    kest::XmlSerializeAttribute(context, myId, "id");
    kest::XmlSerializeAttribute(context, mode, "type");
    // The mode has to be known before the sprites are considered, as it decides whether they are
    // made now.
    myMode = ShowModeFromString(mode);
    SerializeDrawing(context, myDrawing, "BackgroundDrawingData");
    std::string file;
    kest::XmlReadChild(context, file, "BackgroundFile");
    myFileName = CheckedFile(file, "CBackgroundDrawingDataImage::Serialize()");
    // These two modes start out of sight: myHidden stays true from Reset, which is what lets a
    // later Show do its work. The other two modes get their sprites now, with no fade.
    if (myMode == show_after_userpin || myMode == hidden) return;
    myFileSprite = LoadImage(myFileName, IMAGE_LAYER);
    myDrawingSprite = MakeStrokes(myDrawing.get());
    myHidden = false;
}

// --- the elements -----------------------------------------------------------------------

CBackgroundHandler::~CBackgroundHandler() { Clear(); }

// With duplicate ids the first element in the list wins, so later ones cannot be reached by id.
IBackgroundImage* CBackgroundHandler::FindElement(const std::string& id)
{
    for (const auto& element : myElements) {
        CBackgroundDrawingDataImage* image = dynamic_cast<CBackgroundDrawingDataImage*>(element.get());
        if (image && image->myId == id) return image;
    }
    return nullptr;
}

void CBackgroundHandler::AddElement(const std::string& file, const std::string& id)
{
    std::unique_ptr<CBackgroundDrawingDataImage> element(new CBackgroundDrawingDataImage);
    const std::string checked = CheckedFile(file, "CBackgroundHandler::AddElement()");
    if (!checked.empty()) kest::XmlFileToValue(*element, checked, "BackgroundData");
    // Set after reading, because the file may carry an id of its own: a file with id "a" added as
    // "b" is found as "b". An element whose file was refused is still added, with nothing to show.
    element->myId = id;
    myElements.push_back(std::move(element));
}

void CBackgroundHandler::HideElement(const std::string& id)
{
    // An unknown id gives null, and the cast keeps it null, so the call does nothing.
    if (CBackgroundDrawingDataImage* image = dynamic_cast<CBackgroundDrawingDataImage*>(FindElement(id)))
        image->Hide();
}

void CBackgroundHandler::ShowElement(const std::string& id)
{
    if (CBackgroundDrawingDataImage* image = dynamic_cast<CBackgroundDrawingDataImage*>(FindElement(id)))
        image->Show();
}

void CBackgroundHandler::OnUserPinPlaced()
{
    for (const auto& element : myElements) element->OnUserPinPlaced();
}

void CBackgroundHandler::Clear() { myElements.clear(); }

void CBackgroundHandler::Serialize(CXmlSerializeContext& context)
{
    if (context.IsWriting()) {
        // Elements that came from external files are written out in full like the rest, so a saved
        // level no longer refers to those files.
        for (const auto& element : myElements) {
            context.BeginChild("BackgroundElement");
            element->Serialize(context);
            context.EndChild("BackgroundElement");
        }
        return;
    }
    Clear();
    const kest::CXmlNode* node = context.GetCurrentNode();
    // Children with other names are skipped, and a missing node leaves the list empty. Both kinds
    // of element go into one list in file order.
    for (int i = 0; node && i < node->GetChildCount(); ++i) {
        const kest::CXmlNode* child = node->GetChild(i);
        if (child->GetName() == "BackgroundElement") {
            std::unique_ptr<CBackgroundDrawingDataImage> element(new CBackgroundDrawingDataImage);
            kest::XmlNodeToValue(child, *element);
            myElements.push_back(std::move(element));
        } else if (child->GetName() == "ExternalBackgroundElement") {
            ExternalBackgroundElement external;
            kest::XmlNodeToValue(child, external);
            AddElement(external.filename, external.id);
        }
    }
}

// --- the background ---------------------------------------------------------------------

CLevelBackground::CLevelBackground() : myHandler(new CBackgroundHandler) {}

CLevelBackground::~CLevelBackground() { Clear(); }

void CLevelBackground::Clear()
{
    myDrawing.reset();
    myFileSprite = CSpritePtr();
    myDrawingSprite = CSpritePtr();
    // A fresh handler rather than none: the forwarding calls and Serialize use myHandler without a
    // null check.
    SetHandler(new CBackgroundHandler);
    myExtraSprites.clear();
}

// Takes ownership, and the handler must not be null. Passing the one already held is ignored,
// since resetting a unique_ptr to its own pointer would delete the object and keep a dangling
// pointer.
void CLevelBackground::SetHandler(CBackgroundHandler* handler)
{
    if (handler != myHandler.get()) myHandler.reset(handler);
}

void CLevelBackground::Serialize(CXmlSerializeContext& context)
{
    if (context.IsWriting()) {
        SerializeDrawing(context, myDrawing, "BackgroundDrawingData");
        // The name comes from the sprite, so an image that failed to load is written as an empty
        // name. Sprites in myExtraSprites are not written, but their drawings are if they were
        // given to AddDrawing.
        kest::XmlWriteChild(context, myFileSprite.IsValid() ? myFileSprite->GetName() : std::string(),
                            "BackgroundFile");
        kest::XmlWriteChild(context, *myHandler, "BackgroundHandler");
        return;
    }
    Clear();
    SerializeDrawing(context, myDrawing, "BackgroundDrawingData");
    std::string file;
    kest::XmlReadChild(context, file, "BackgroundFile");
    kest::XmlReadChild(context, *myHandler, "BackgroundHandler");
    myFileSprite = LoadImage(CheckedFile(file, "CLevelBackground::Serialize()"), IMAGE_LAYER);
    myDrawingSprite = MakeStrokes(myDrawing.get());
}

// Either argument may be missing. A valid sprite is kept as it is; without one, a blank canvas is
// made unless a strokes sprite already exists. The drawing joins the collection in both cases, so
// it is saved with the level.
void CLevelBackground::AddDrawing(CQuilloDrawingData* drawing, const CSpritePtr& sprite)
{
    if (sprite.IsValid()) {
        myExtraSprites.push_back(sprite);
    } else if (myDrawingSprite.IsNull()) {
        const GameplayOptions& options = *CGlobalOptions::GetSingletonPtr()->myGameplay;
        // Keeps each side between 1 and MAX_CANVAS_SIDE whatever the options hold: a width of 0
        // becomes 1.
        const int w = std::min(std::max(options.screenWidth, 1), MAX_CANVAS_SIDE);
        const int h = std::min(std::max(options.screenHeight, 1), MAX_CANVAS_SIDE);
        kest::CSprite* canvas = new kest::CSprite;
        canvas->SetParent(kest::CStaticSingleton<kest::CScreenLayer>::GetSingletonPtr());
        canvas->MoveTo(0, 0);
        canvas->SetKeepBackground(true);
        canvas->SetImage(kest::Gfx::NewBuffer(w, h));
        canvas->SetLayer(CANVAS_LAYER);
        myDrawingSprite = canvas;
    }
    if (!drawing) return;
    if (!myDrawing) myDrawing.reset(new CQuilloDrawingDataCollection);
    // Kept as drawn: the collection's own limits are for the player's strokes.
    myDrawing->myDrawings.push_back(drawing);
}

void CLevelBackground::OnUserPinPlaced() { myHandler->OnUserPinPlaced(); }
void CLevelBackground::AddElement(const std::string& file, const std::string& id) { myHandler->AddElement(file, id); }
void CLevelBackground::HideElement(const std::string& id) { myHandler->HideElement(id); }
void CLevelBackground::ShowElement(const std::string& id) { myHandler->ShowElement(id); }

} // namespace quillo
