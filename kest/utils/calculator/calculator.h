// Evaluator of short arithmetic texts: the widget layout expressions
// (CCalculator<double>, with "parent.x" and the like already replaced by
// numbers) and the sprite animators' formulas (CCalculator<float>, with "t"
// replaced). Knows no names: the caller substitutes every name first.
//
// Operators, all left-associative: "+" "-" (precedence 0), "*" "/" (1), and
// "sin" "cos" "tan" "sqrt" "^" (2). Malformed texts never fail: a missing
// operand counts as 0 for "+" and "-" and drops "*", "/" and "^"; division by
// 0 gives 0; unknown words are ignored; an empty text gives 0, and so does a
// result that is not a finite number (e.g. the square root of -1), so callers
// that truncate it to an integer are safe.
//
// Each object keeps no state between two calls. One thread at a time per
// object; not copyable.
#ifndef KEST_UTILS_CALCULATOR_CALCULATOR_H
#define KEST_UTILS_CALCULATOR_CALCULATOR_H

#include "kest/utils/calculator/infixtopostfix.h"
#include "kest/utils/calculator/postfix.h"

#include <cmath>
#include <string>

namespace kest {

template <class T>
class CCalculator
{
public:
    CCalculator()
    {
        Register("sin", &mySine);
        Register("cos", &myCosine);
        Register("tan", &myTangent);
        Register("sqrt", &mySqrt);
        Register("^", &myExponent);
    }
    CCalculator(const CCalculator&) = delete;
    CCalculator& operator=(const CCalculator&) = delete;

    T Calculate(const std::string& infix)
    {
        if (infix.empty()) return T(0);
        const T result = myPostfix.Evaluate(myInfixToPostfix.Convert(infix));
        if (!std::isfinite(result)) return T(0);
        return result;
    }

private:
    void Register(const std::string& name, IPostfixOperand<T>* operand)
    {
        myPostfix.AddOperand(name, operand);
        myInfixToPostfix.AddOperator(name, 2);
    }

    CPostfix<T> myPostfix;
    CInfixToPostfix myInfixToPostfix;
    PostfixOperandSine<T> mySine;
    PostfixOperandCosine<T> myCosine;
    PostfixOperandTangent<T> myTangent;
    PostfixOperandSqrt<T> mySqrt;
    PostfixOperandExponent<T> myExponent;
};

extern template class CCalculator<double>;
extern template class CCalculator<float>;
extern template class CPostfix<int>;

} // namespace kest

#endif
