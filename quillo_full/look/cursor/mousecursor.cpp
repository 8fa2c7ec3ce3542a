/*
 * Switches the game cursor between sprites by indexing one table of cursor kinds with the type
 * number. PushCursor and PopCursor keep the saved types and colours and pass changes to
 * SetCursorType, which hides or shows the system cursor and loads the sprites. Mouse events move
 * or animate whichever sprites are loaded. Position, colour and hidden flag are kept in the object
 * even with no sprite, so a sprite loaded later starts out right.
 */
#include "quillo_full/look/cursor/mousecursor.h"

#include "kest/gfx/core/pixel.h"
#include "kest/gfx/sprites/spritefactory.h"
#include "kest/input/mouse.h"
#include "kest/utils/anycontainer/anycontainer.h"
#include "quillo_full/base/options/globaloptions.h"

namespace quillo {

namespace {

struct SCursorKind
{
    const char* name;
    const char* spriteFile;  // null: no sprite of its own
    CVector2<int> offset;
    const char* colorFile;
};

// The row number is the cursor type, so rows must stay in the order of ECursorType: SetCursorType
// indexes the table directly and CursorTypeFromName returns the index it found.
const SCursorKind CURSOR_KINDS[] = {
    {"cursor_normal_arrow", nullptr, CVector2<int>(0, 0), nullptr},
    {"cursor_draw_icon", "data/gfx/cursor_draw.xml", CVector2<int>(-1, -70), "data/gfx/cursor_color.xml"},
    {"cursor_kickball_icon", "data/gfx/cursor_kickball.xml", CVector2<int>(-9, -10), nullptr},
    {"cursor_cantkickball_icon", "data/gfx/cursor_cantkickball.xml", CVector2<int>(-10, -15), nullptr},
    {"cursor_hidden_cursor", nullptr, CVector2<int>(0, 0), nullptr},
    {"cursor_move_arrow", "data/gfx/cursor_arrow.xml", CVector2<int>(-1, -1), nullptr},
    {"cursor_draw_rope", "data/gfx/cursor_rope.xml", CVector2<int>(-6, -10), "data/gfx/cursor_rope_color.xml"},
    {"cursor_anything", nullptr, CVector2<int>(0, 0), nullptr}};

const int CURSOR_KIND_COUNT = static_cast<int>(sizeof CURSOR_KINDS / sizeof CURSOR_KINDS[0]);

bool CustomCursorsInUse() { return CGlobalOptions::GetSingletonPtr()->myGameplay->customCursorsInUse; }

} // namespace

int CursorTypeFromName(const std::string& name)
{
    for (int i = 0; i < CURSOR_KIND_COUNT; ++i)
        if (name == CURSOR_KINDS[i].name) return i;
    return -1;
}

std::string CursorTypeName(int type)
{
    return type >= 0 && type < CURSOR_KIND_COUNT ? CURSOR_KINDS[type].name : "";
}

CMouseCursor::CMouseCursor()
    : myCursorType(CURSOR_NORMAL_ARROW), myMousePosition(0, 0), myCursorOffset(0, 0),
      myCursorColor(255, 255, 255, 255), myHidden(false)
{
    kest::CMouse::GetSingletonPtr()->AddCapture(this);
}

CMouseCursor::~CMouseCursor()
{
    // At exit the mouse may be gone already: no new one is made for this.
    if (kest::CMouse::Exists()) kest::CMouse::GetSingletonPtr()->RemoveCapture(this);
    myCursorStack.clear();
    myCursorSprite = nullptr;
    myColorSprite = nullptr;
}

void CMouseCursor::ShutDown() { Delete(); }

void CMouseCursor::SetCursorType(int type)
{
    if (!CustomCursorsInUse() || type == myCursorType) return;
    // Types 4 and 7 load no sprite, so the system cursor is hidden here and not just in
    // LoadCursorSprite.
    if (myCursorType == CURSOR_NORMAL_ARROW) kest::CMouse::GetSingletonPtr()->HideCursor();
    myColorSprite = nullptr;
    if (type == CURSOR_NORMAL_ARROW)
    {
        kest::CMouse::GetSingletonPtr()->ShowCursor();
        myCursorSprite = nullptr;
    }
    else if (type == CURSOR_HIDDEN_CURSOR)
        myCursorSprite = nullptr;
    else if (type > 0 && type < CURSOR_KIND_COUNT && CURSOR_KINDS[type].spriteFile)
    {
        LoadCursorSprite(CURSOR_KINDS[type].spriteFile, CURSOR_KINDS[type].offset);
        // The colour sprite has to come second, because LoadCursorSprite drops any colour sprite
        // and sets the offset that both sprites share.
        if (CURSOR_KINDS[type].colorFile) LoadColorSprite(CURSOR_KINDS[type].colorFile);
    }
    myCursorType = type;
}

void CMouseCursor::Place(kest::CSprite* sprite) const
{
    sprite->SetUseCamera(false);
    sprite->MoveTo(myMousePosition.x + myCursorOffset.x, myMousePosition.y + myCursorOffset.y);
    // A sprite loaded while the cursor is hidden must not appear before Show.
    if (myHidden) sprite->SetVisible(false);
}

void CMouseCursor::LoadCursorSprite(const std::string& file, const CVector2<int>& offset)
{
    kest::CMouse::GetSingletonPtr()->HideCursor();
    // Place reads this offset, so it is set first: with the mouse at (100, 50), the kickball
    // offset (-9, -10) puts the sprite at (91, 40).
    myCursorOffset = offset;
    myCursorSprite = kest::CSpritePtr(kest::CSpriteFactory::GetSingletonPtr()->LoadSprite(file));
    if (myCursorSprite.Get()) Place(myCursorSprite.Get());
    myColorSprite = nullptr;
}

void CMouseCursor::LoadColorSprite(const std::string& file)
{
    myColorSprite = kest::CSpritePtr(kest::CSpriteFactory::GetSingletonPtr()->LoadSprite(file));
    if (!myColorSprite.Get()) return;
    Place(myColorSprite.Get());
    // Tints the new sprite with the remembered colour, which may have been set while no colour
    // sprite was loaded.
    SetColor(myCursorColor);
}

void CMouseCursor::PushCursor(int type)
{
    // Saved before the switch, since SetCursorType overwrites myCursorType. From type 0, pushing 1
    // and then 2 leaves 1 above 0 on the stack with 2 showing.
    myCursorStack.push_front(CCursorStackEntry{myCursorType, myCursorColor});
    SetCursorType(type);
}

void CMouseCursor::PopCursor(int type)
{
    if (myCursorStack.empty())
    {
        ClearCursorStack();
        return;
    }
    if (type == myCursorType || type == CURSOR_ANYTHING)
    {
        // A copy, because pop_front destroys the entry.
        const CCursorStackEntry top = myCursorStack.front();
        myCursorStack.pop_front();
        // Type first, colour second: while the type is still 4, SetColor would write this colour
        // into the next saved entry as well.
        SetCursorType(top.type);
        SetColor(top.color);
        return;
    }
    for (std::list<CCursorStackEntry>::iterator it = myCursorStack.begin(); it != myCursorStack.end(); ++it)
    {
        // Entries run from newest to oldest, so the most recent save of the type goes and older
        // ones stay; with no match nothing changes.
        if (it->type != type) continue;
        myCursorStack.erase(it);
        return;
    }
}

void CMouseCursor::ClearCursorStack()
{
    myCursorStack.clear();
    SetCursorType(CURSOR_NORMAL_ARROW);
}

void CMouseCursor::SetColor(const kest::CColor<unsigned char>& color)
{
    // The pen that comes back after the hidden cursor takes the new colour.
    if (myCursorType == CURSOR_HIDDEN_CURSOR && !myCursorStack.empty()) myCursorStack.front().color = color;
    myCursorColor = color;
    if (!myColorSprite.Get()) return;
    if (kest::IPixel* surface = myColorSprite->GetTargetSurface(myColorSprite.Get()))
        surface->SetAttribute(kest::PIXEL_ATTRIBUTE_TINT, kest::CAnyContainer(myCursorColor));
    myColorSprite->SetDirty();
}

void CMouseCursor::OnMouseMove(int x, int y)
{
    if (x == myMousePosition.x && y == myMousePosition.y) return;
    // Stored even without a sprite, as Place needs it for the next one loaded.
    myMousePosition = CVector2<int>(x, y);
    if (myCursorSprite.Get()) myCursorSprite->MoveTo(x + myCursorOffset.x, y + myCursorOffset.y);
    if (myColorSprite.Get()) myColorSprite->MoveTo(x + myCursorOffset.x, y + myCursorOffset.y);
}

void CMouseCursor::OnMouseButtonDown(int)
{
    if (myCursorSprite.Get()) myCursorSprite->PlayAnimation("mouse_down");
    if (myColorSprite.Get()) myColorSprite->PlayAnimation("mouse_down");
}

void CMouseCursor::OnMouseButtonUp(int)
{
    if (myCursorSprite.Get()) myCursorSprite->PlayAnimation("mouse_up");
    if (myColorSprite.Get()) myColorSprite->PlayAnimation("mouse_up");
}

void CMouseCursor::Hide()
{
    if (myHidden) return;
    if (myCursorSprite.Get()) myCursorSprite->SetVisible(false);
    if (myColorSprite.Get()) myColorSprite->SetVisible(false);
    myHidden = true;
}

void CMouseCursor::Show()
{
    if (!myHidden) return;
    if (myCursorSprite.Get()) myCursorSprite->SetVisible(true);
    if (myColorSprite.Get()) myColorSprite->SetVisible(true);
    myHidden = false;
}

} // namespace quillo
