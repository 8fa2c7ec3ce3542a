// Second stage of the calculator: evaluates postfix text (tokens separated by
// blanks) on a value stack of T. Tokens of the operand table run their
// operation; tokens made only of "0123456789.+-" are read as numbers; any
// other token (an unreplaced name, a stray "(") is ignored.
//
// The operand table holds pointers to operation objects owned elsewhere (the
// four basic ones are members). The value stack is emptied for every
// evaluation, so nothing carries over from one text to the next. One thread
// at a time per object; not copyable, as the table points into the object.
#ifndef KEST_UTILS_CALCULATOR_POSTFIX_H
#define KEST_UTILS_CALCULATOR_POSTFIX_H

#include "kest/utils/string/string.h"

#include <cmath>
#include <deque>
#include <map>
#include <string>
#include <type_traits>

namespace kest {

template <class T>
class IPostfixOperand
{
public:
    virtual ~IPostfixOperand() = default;
    // Pops its operands from the back of the stack and pushes its result;
    // does nothing on an empty stack.
    virtual void Evaluate(std::deque<T>& stack) = 0;
};

namespace postfix_detail {

template <class T>
T Pop(std::deque<T>& stack)
{
    const T value = stack.back();
    stack.pop_back();
    return value;
}

// Integers wrap instead of overflowing.
template <class T>
T Add(T a, T b)
{
    if constexpr (std::is_integral_v<T>) {
        using U = std::make_unsigned_t<T>;
        return static_cast<T>(static_cast<U>(a) + static_cast<U>(b));
    } else {
        return a + b;
    }
}

template <class T>
T Subtract(T a, T b)
{
    if constexpr (std::is_integral_v<T>) {
        using U = std::make_unsigned_t<T>;
        return static_cast<T>(static_cast<U>(a) - static_cast<U>(b));
    } else {
        return a - b;
    }
}

template <class T>
T Multiply(T a, T b)
{
    if constexpr (std::is_integral_v<T>) {
        using U = std::make_unsigned_t<T>;
        return static_cast<T>(static_cast<U>(a) * static_cast<U>(b));
    } else {
        return a * b;
    }
}

// Division by 0 gives 0; integers truncate toward zero.
template <class T>
T Divide(T dividend, T divisor)
{
    if (divisor == T(0)) return T(0);
    if constexpr (std::is_integral_v<T> && std::is_signed_v<T>) {
        if (divisor == T(-1)) return Subtract<T>(T(0), dividend);  // the lowest value wraps
    }
    return dividend / divisor;
}

} // namespace postfix_detail

// right = pop; left = pop, or 0 when the stack is now empty.
template <class T>
class PostfixOperandAddition : public IPostfixOperand<T>
{
public:
    void Evaluate(std::deque<T>& stack) override
    {
        if (stack.empty()) return;
        const T right = postfix_detail::Pop(stack);
        const T left = stack.empty() ? T(0) : postfix_detail::Pop(stack);
        stack.push_back(postfix_detail::Add(left, right));
    }
};

template <class T>
class PostfixOperandSubtract : public IPostfixOperand<T>
{
public:
    void Evaluate(std::deque<T>& stack) override
    {
        if (stack.empty()) return;
        const T right = postfix_detail::Pop(stack);
        const T left = stack.empty() ? T(0) : postfix_detail::Pop(stack);
        stack.push_back(postfix_detail::Subtract(left, right));
    }
};

// A missing left operand drops the operation.
template <class T>
class PostfixOperandMultiply : public IPostfixOperand<T>
{
public:
    void Evaluate(std::deque<T>& stack) override
    {
        if (stack.empty()) return;
        const T right = postfix_detail::Pop(stack);
        if (stack.empty()) return;
        const T left = postfix_detail::Pop(stack);
        stack.push_back(postfix_detail::Multiply(left, right));
    }
};

template <class T>
class PostfixOperandDivide : public IPostfixOperand<T>
{
public:
    void Evaluate(std::deque<T>& stack) override
    {
        if (stack.empty()) return;
        const T divisor = postfix_detail::Pop(stack);
        if (stack.empty()) return;
        const T dividend = postfix_detail::Pop(stack);
        stack.push_back(postfix_detail::Divide(dividend, divisor));
    }
};

// Angles in radians.
template <class T>
class PostfixOperandSine : public IPostfixOperand<T>
{
public:
    void Evaluate(std::deque<T>& stack) override
    {
        if (stack.empty()) return;
        stack.push_back(static_cast<T>(std::sin(postfix_detail::Pop(stack))));
    }
};

template <class T>
class PostfixOperandCosine : public IPostfixOperand<T>
{
public:
    void Evaluate(std::deque<T>& stack) override
    {
        if (stack.empty()) return;
        stack.push_back(static_cast<T>(std::cos(postfix_detail::Pop(stack))));
    }
};

template <class T>
class PostfixOperandTangent : public IPostfixOperand<T>
{
public:
    void Evaluate(std::deque<T>& stack) override
    {
        if (stack.empty()) return;
        stack.push_back(static_cast<T>(std::tan(postfix_detail::Pop(stack))));
    }
};

template <class T>
class PostfixOperandSqrt : public IPostfixOperand<T>
{
public:
    void Evaluate(std::deque<T>& stack) override
    {
        if (stack.empty()) return;
        stack.push_back(static_cast<T>(std::sqrt(postfix_detail::Pop(stack))));
    }
};

// base ^ exponent; a missing base drops the operation.
template <class T>
class PostfixOperandExponent : public IPostfixOperand<T>
{
public:
    void Evaluate(std::deque<T>& stack) override
    {
        if (stack.empty()) return;
        const T exponent = postfix_detail::Pop(stack);
        if (stack.empty()) return;
        const T base = postfix_detail::Pop(stack);
        stack.push_back(static_cast<T>(std::pow(base, exponent)));
    }
};

template <class T>
class CPostfix
{
public:
    CPostfix()
    {
        AddOperand("+", &myAddition);
        AddOperand("-", &mySubtract);
        AddOperand("*", &myMultiply);
        AddOperand("/", &myDivide);
    }
    CPostfix(const CPostfix&) = delete;
    CPostfix& operator=(const CPostfix&) = delete;

    // A token already present keeps its operand. The operand is not owned
    // and must outlive this object; a null operand is refused.
    void AddOperand(const std::string& token, IPostfixOperand<T>* operand)
    {
        if (token.empty() || !operand) return;
        myOperands.insert(std::make_pair(token, operand));
    }

    // The top of the stack after the last token; 0 when the stack is empty.
    T Evaluate(const std::string& postfix)
    {
        myStack.clear();
        // Split in one pass (empty pieces dropped): texts may be long.
        std::size_t begin = 0;
        while (begin <= postfix.size()) {
            std::size_t end = postfix.find(mySeparator, begin);
            if (end == std::string::npos) end = postfix.size();
            const std::string piece = Trim(postfix.substr(begin, end - begin));
            begin = end + mySeparator.size();
            if (piece.empty()) continue;
            const auto it = myOperands.find(piece);
            if (it != myOperands.end()) {
                it->second->Evaluate(myStack);
            } else if (IsNumeric(piece)) {
                T value;
                if (ReadNumber(piece, value)) myStack.push_back(value);
            }
        }
        if (myStack.empty()) return T(0);
        const T result = myStack.back();
        myStack.clear();
        return result;
    }

private:
    // The longest leading number. A run of signs folds into one ("--5" is 5);
    // a piece with no digits after its signs (".", "+-") reads nothing.
    static bool ReadNumber(const std::string& piece, T& value)
    {
        std::size_t signs = 0;
        bool negative = false;
        while (signs < piece.size() && (piece[signs] == '+' || piece[signs] == '-')) {
            if (piece[signs] == '-') negative = !negative;
            ++signs;
        }
        if (signs == piece.size()) return false;
        const std::string number = (negative ? "-" : "") + piece.substr(signs);
        kest::stl::stringstream in(number);
        T read{};
        if (!(in >> read)) return false;
        value = read;
        return true;
    }

    std::deque<T> myStack;
    std::map<std::string, IPostfixOperand<T>*> myOperands;
    const std::string mySeparator = " ";
    PostfixOperandAddition<T> myAddition;
    PostfixOperandSubtract<T> mySubtract;
    PostfixOperandMultiply<T> myMultiply;
    PostfixOperandDivide<T> myDivide;
};

} // namespace kest

#endif
