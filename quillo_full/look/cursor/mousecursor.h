// The game's own mouse cursor: sprites that follow the mouse (a pen while
// drawing, a kick or no-kick sign over the ball, an arrow while moving
// things, a rope pen), switched by cursor type, with a stack of saved cursors
// so that any part of the game can push one and later bring back the one
// before. The coloured part of the pens is tinted in the drawing colour. The
// system cursor stays when the gameplay option customCursorsInUse is off
// (the stack still changes then).
//
// A singleton made on first use; it captures every mouse event from the
// mouse device and leaves the device when it goes (ShutDown, before the
// graphics task stops, also frees its sprites in time). Main thread only.
#ifndef QUILLO_CURSOR_MOUSECURSOR_H
#define QUILLO_CURSOR_MOUSECURSOR_H

#include "kest/designpatterns/singleton.h"
#include "kest/gfx/sprites/sprite.h"
#include "kest/input/mouseable.h"
#include "kest/utils/color/color.h"
#include "kest/utils/math/vector2.h"

#include <list>
#include <string>

namespace quillo {

enum ECursorType : int
{
    CURSOR_NORMAL_ARROW = 0,
    CURSOR_DRAW_ICON = 1,
    CURSOR_KICKBALL_ICON = 2,
    CURSOR_CANTKICKBALL_ICON = 3,
    CURSOR_HIDDEN_CURSOR = 4,
    CURSOR_MOVE_ARROW = 5,
    CURSOR_DRAW_ROPE = 6,
    // Pops whatever is on top; as a type it changes no sprite.
    CURSOR_ANYTHING = 7
};

// "cursor_normal_arrow" .. "cursor_anything", the names console lines use;
// -1 for any other text, the empty text for any other number.
int CursorTypeFromName(const std::string& name);
std::string CursorTypeName(int type);

struct CCursorStackEntry
{
    int type;
    kest::CColor<unsigned char> color;
};

class CMouseCursor : public kest::CMouseableImpl, public kest::CStaticSingleton<CMouseCursor>
{
public:
    // Leaves the mouse's capture list (when there still is a mouse), empties
    // the stack and lets go of the sprites.
    ~CMouseCursor() override;

    // Deletes the cursor when there is one.
    static void ShutDown();

    void OnMouseMove(int x, int y) override;
    void OnMouseButtonDown(int button) override;
    void OnMouseButtonUp(int button) override;

    // Saves the current type and colour on the stack, then shows the type.
    void PushCursor(int type);
    // The top entry comes back when the type is the current one or 7;
    // another type only leaves the stack (its topmost entry). An empty stack
    // goes back to the system arrow.
    void PopCursor(int type);
    void ClearCursorStack();
    void SetColor(const kest::CColor<unsigned char>& color);
    void Hide();
    void Show();
    bool IsHidden() const { return myHidden; }

    void SetCursorType(int type);
    int GetCursorType() const { return myCursorType; }
    const std::list<CCursorStackEntry>& GetCursorStack() const { return myCursorStack; }
    kest::CColor<unsigned char> GetColor() const { return myCursorColor; }
    kest::CSprite* GetCursorSprite() const { return myCursorSprite.Get(); }
    kest::CSprite* GetColorSprite() const { return myColorSprite.Get(); }

private:
    friend class kest::CStaticSingleton<CMouseCursor>;
    // Joins the mouse's capture list.
    CMouseCursor();
    CMouseCursor(const CMouseCursor&) = delete;
    CMouseCursor& operator=(const CMouseCursor&) = delete;

    void LoadCursorSprite(const std::string& file, const CVector2<int>& offset);
    void LoadColorSprite(const std::string& file);
    // Off the camera, at the mouse plus the offset, hidden while the cursor is.
    void Place(kest::CSprite* sprite) const;

    int myCursorType;
    CVector2<int> myMousePosition;
    kest::CSpritePtr myCursorSprite;
    CVector2<int> myCursorOffset;
    kest::CColor<unsigned char> myCursorColor;
    kest::CSpritePtr myColorSprite;
    bool myHidden;
    std::list<CCursorStackEntry> myCursorStack;  // top first
};

} // namespace quillo

#endif
