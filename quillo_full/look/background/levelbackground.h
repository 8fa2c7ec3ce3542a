// The background of one level: strokes drawn behind everything, an optional
// image, the canvas the editor's draw-to-background mode paints on, and
// background elements that level scripts add, show and hide and that can
// appear or vanish when the player places the first pin. The physics task
// owns one and clears it with its level; the level document stores it as
// "Background" (with "BackgroundDrawingData", "BackgroundFile" and
// "BackgroundHandler"). Elements may come from files of their own
// ("ExternalBackgroundElement"); they are saved back in full.
//
// File names from level data pass the rule for such names; a refused one
// shows nothing and logs a warning. Fades run in the engine's animation
// updater. Main thread only.
#ifndef QUILLO_BACKGROUND_LEVELBACKGROUND_H
#define QUILLO_BACKGROUND_LEVELBACKGROUND_H

#include "kest/gfx/sprites/sprite.h"

#include <memory>
#include <string>
#include <vector>

namespace kest {
class CXmlSerializeContext;
}

namespace quillo {

class CQuilloDrawingData;
class CQuilloDrawingDataCollection;

enum BackgroundShowMode
{
    show_always = 0,
    show_after_userpin = 1,
    hide_after_userpin = 2,
    hidden = 3
};
// The empty text for a value outside 0..3.
std::string ShowModeToString(int mode);
// show_always for any other text.
BackgroundShowMode ShowModeFromString(const std::string& text);

// A background element's file and the id it is known by in the level.
struct ExternalBackgroundElement
{
    std::string filename;
    std::string id;
    void Serialize(kest::CXmlSerializeContext& context);
};

class IBackgroundImage
{
public:
    virtual ~IBackgroundImage() {}
    virtual bool IsNull() = 0;
    virtual void OnUserPinPlaced() = 0;
    virtual void Serialize(kest::CXmlSerializeContext& context) { (void)context; }
};

// One element: strokes and an image, shown or hidden with a fade.
class CBackgroundDrawingDataImage : public IBackgroundImage
{
public:
    static constexpr unsigned FADE_MS = 1000;
    static constexpr int HIDE_KILL_MS = 1150;

    CBackgroundDrawingDataImage();
    ~CBackgroundDrawingDataImage() override;

    bool IsNull() override { return false; }
    // Once: mode show_after_userpin shows, hide_after_userpin hides.
    void OnUserPinPlaced() override;
    // Reading shows the element at once unless its mode waits or hides it.
    void Serialize(kest::CXmlSerializeContext& context) override;

    // The image fades in; the strokes are drawn as the drawing animation
    // option says.
    void Show();
    // Both sprites fade out and go; the strokes are gone for good (showing
    // again brings back the image only).
    void Hide();
    void Reset();

    BackgroundShowMode myMode;
    bool myTriggered;
    kest::CSpritePtr myDrawingSprite;
    kest::CSpritePtr myFileSprite;
    std::string myFileName;
    std::string myId;
    bool myHidden;
    std::unique_ptr<CQuilloDrawingDataCollection> myDrawing;
};

class CBackgroundHandler
{
public:
    CBackgroundHandler() = default;
    ~CBackgroundHandler();
    CBackgroundHandler(const CBackgroundHandler&) = delete;
    CBackgroundHandler& operator=(const CBackgroundHandler&) = delete;

    // The first element of exactly that id, or null.
    IBackgroundImage* FindElement(const std::string& id);
    // An element read from the file's root element under the id; hidden and
    // empty when the file cannot be read (or its name is refused).
    void AddElement(const std::string& file, const std::string& id);
    void HideElement(const std::string& id);
    void ShowElement(const std::string& id);
    void OnUserPinPlaced();
    void Clear();
    // One "BackgroundElement" per element; reading also takes
    // "ExternalBackgroundElement" children (file and id).
    void Serialize(kest::CXmlSerializeContext& context);

    std::vector<std::unique_ptr<IBackgroundImage> > myElements;
};

class CLevelBackground
{
public:
    // The editor's canvas is at most this many pixels a side.
    static constexpr int MAX_CANVAS_SIDE = 4096;
    static constexpr int CANVAS_LAYER = 105;

    CLevelBackground();
    ~CLevelBackground();
    CLevelBackground(const CLevelBackground&) = delete;
    CLevelBackground& operator=(const CLevelBackground&) = delete;

    void Clear();
    // The level's "Background" element.
    void Serialize(kest::CXmlSerializeContext& context);
    // Takes the drawing. With a sprite, the sprite is kept beside the
    // background's own; without one, the editor's canvas (made once) is the
    // background's drawing sprite.
    void AddDrawing(CQuilloDrawingData* drawing, const kest::CSpritePtr& sprite);
    void OnUserPinPlaced();
    void AddElement(const std::string& file, const std::string& id);
    void HideElement(const std::string& id);
    void ShowElement(const std::string& id);
    // Takes ownership; the old handler is destroyed.
    void SetHandler(CBackgroundHandler* handler);
    CBackgroundHandler* GetHandler() const { return myHandler.get(); }

    kest::CSpritePtr myDrawingSprite;
    kest::CSpritePtr myFileSprite;
    std::vector<kest::CSpritePtr> myExtraSprites;
    std::unique_ptr<CQuilloDrawingDataCollection> myDrawing;

private:
    std::unique_ptr<CBackgroundHandler> myHandler;
};

} // namespace quillo

#endif
