// Layout expressions: a widget's x, y, w and h given as arithmetic on the
// rectangles of the widget and its parent ("parent.x + parent.w - 25"),
// evaluated by the shared double calculator whenever the parent is resized
// (widget.h). Main thread only.
#ifndef KEST_UI_LAYOUTEXPRESSION_H
#define KEST_UI_LAYOUTEXPRESSION_H

#include "kest/utils/math/rect.h"
#include "kest/utils/math/vector2.h"

#include <string>

namespace kest {
namespace ui {

typedef CRect<int> Rect;
typedef CVector2<int> Point;

class CWidget;

// "-5", "+5", "12", "7.9" and "" are no expressions; anything with a
// character outside "1234567890." (after one leading sign) is.
bool IsLayoutExpression(const std::string& text);
// Replaces every occurrence of name by the number.
void ReplaceWithNumber(std::string& text, const std::string& name, int number);
// Names replaced by the numbers of the widget and the parent (each may be
// null), evaluated by the shared double calculator, cut toward zero.
int EvaluateLayoutExpression(const std::string& text, const CWidget* widget,
                             const CWidget* parent);

// Cut toward zero into the range of int; 0 for NaN and infinities.
int TruncateToInt(double value);

class CLayoutExpressions
{
public:
    CLayoutExpressions(const std::string& x, const std::string& y, const std::string& w,
                       const std::string& h)
        : myX(x), myY(y), myW(w), myH(h)
    {
    }
    // All four with the same values, before any is applied.
    Rect Evaluate(const CWidget* widget, const CWidget* parent) const;

    std::string myX, myY, myW, myH;
};

} // namespace ui
} // namespace kest

#endif
