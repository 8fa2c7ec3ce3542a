/*
 * Turns layout text into integer rectangle values. The names of the parent's and the widget's
 * coordinates are replaced in a copy of the text, the shared calculator works out a double, and
 * the result is cut to int. IsLayoutExpression tells such text from a plain number by its
 * characters alone, without calculating.
 */
#include "kest/ui/layoutexpression.h"

#include "kest/ui/widget.h"
#include "kest/utils/calculator/calculator.h"

#include <cmath>

namespace kest {
namespace ui {

bool IsLayoutExpression(const std::string& text)
{
    const std::string::size_type first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return false;
    const std::string::size_type last = text.find_last_not_of(" \t\r\n");
    std::string trimmed = text.substr(first, last - first + 1);
    // Only a sign in front is dropped, so "-5" is a number while "5-3" keeps its minus and counts
    // as an expression.
    if (trimmed.size() > 1 && (trimmed[0] == '-' || trimmed[0] == '+')) trimmed.erase(0, 1);
    return trimmed.find_first_not_of("1234567890.") != std::string::npos;
}

void ReplaceWithNumber(std::string& text, const std::string& name, int number)
{
    // An empty name would match at every position and keep the loop running while the text grows.
    if (name.empty()) return;
    const std::string value = std::to_string(number);
    std::string::size_type at = 0;
    while ((at = text.find(name, at)) != std::string::npos)
    {
        text.replace(at, name.size(), value);
        at += value.size();
    }
}

namespace {

CCalculator<double>& LayoutCalculator()
{
    static CCalculator<double> calculator;
    return calculator;
}

} // namespace

int TruncateToInt(double value)
{
    if (!std::isfinite(value)) return 0;
    const double cut = std::trunc(value);
    // Casting a double outside the range of int is undefined, so both ends are clamped before the
    // cast.
    if (cut >= 2147483647.0) return 2147483647;
    if (cut <= -2147483648.0) return -2147483647 - 1;
    return static_cast<int>(cut);
}

int EvaluateLayoutExpression(const std::string& text, const CWidget* widget,
                             const CWidget* parent)
{
    std::string work = text;
    if (parent)
    {
        const Rect& p = parent->GetRect();
        ReplaceWithNumber(work, "parent.x", p.x);
        ReplaceWithNumber(work, "parent.y", p.y);
        ReplaceWithNumber(work, "parent.w", p.w);
        ReplaceWithNumber(work, "parent.h", p.h);
    }
    if (widget)
    {
        const Rect& r = widget->GetRect();
        ReplaceWithNumber(work, "this.x", r.x);
        ReplaceWithNumber(work, "this.y", r.y);
        ReplaceWithNumber(work, "this.w", r.w);
        ReplaceWithNumber(work, "this.h", r.h);
    }
    // With a parent at x 10 and w 400, "parent.x + parent.w - 25" arrives here as "10 + 400 - 25"
    // and gives 385.
    return TruncateToInt(LayoutCalculator().Calculate(work));
}

Rect CLayoutExpressions::Evaluate(const CWidget* widget, const CWidget* parent) const
{
    return Rect(EvaluateLayoutExpression(myX, widget, parent),
                EvaluateLayoutExpression(myY, widget, parent),
                EvaluateLayoutExpression(myW, widget, parent),
                EvaluateLayoutExpression(myH, widget, parent));
}

} // namespace ui
} // namespace kest
