// First stage of the calculator: turns an infix arithmetic text into postfix
// text (tokens separated by one blank) with a shunting-yard pass over an
// operator table of texts and precedences. Operators are found as plain
// substrings, also inside longer words; a "+" or "-" where an operand is
// expected joins the operand that follows it ("- 5" gives "-5").
//
// One converter per user; the kind of the previous token is kept per object,
// so converters on different threads do not disturb each other.
#ifndef KEST_UTILS_CALCULATOR_INFIXTOPOSTFIX_H
#define KEST_UTILS_CALCULATOR_INFIXTOPOSTFIX_H

#include <cstddef>
#include <map>
#include <string>
#include <vector>

namespace kest {

class CInfixToPostfix
{
public:
    enum TokenKind { TokenNone, TokenOperand, TokenOperator, TokenOpening, TokenClosing };

    struct CToken
    {
        std::string text;
        TokenKind kind = TokenNone;
        std::size_t end = 0;  // position just after the token in the text read
    };

    // "+" and "-" at precedence 0, "*" and "/" at precedence 1.
    CInfixToPostfix();

    // A text already present keeps its precedence; an empty text is refused.
    void AddOperator(const std::string& op, int precedence);

    std::string Convert(const std::string& infix);

    // Reads the token that begins at start. A blank rest gives kind TokenNone
    // with end at the text's end; so does a piece that trims to nothing.
    CToken GetNextToken(const std::string& text, std::size_t start);

    // Unregistered texts have precedence 0.
    int GetPrecedence(const std::string& op) const;

private:
    // Where each operator and parenthesis was last found in one text, so that
    // a long text is searched once per operator, not once per token. Valid
    // for one text read from left to right.
    struct CSearchCache
    {
        std::vector<std::size_t> found;
        // Signs before this position are known not to join an operand, so a
        // long run of signs is looked through once, not once per sign.
        std::size_t noJoinBefore = 0;
    };

    CToken NextToken(const std::string& text, std::size_t start, CSearchCache& cache);
    CToken ReadToken(const std::string& text, std::size_t start, CSearchCache& cache) const;
    static bool IsSign(const CToken& token);

    std::map<std::string, int> myOperators;
    const std::string myParenthesisOpen = "(";
    const std::string myParenthesisClose = ")";
    const std::string mySeparator = " ";
    TokenKind myPreviousKind = TokenNone;
};

} // namespace kest

#endif
