#include "kest/utils/calculator/infixtopostfix.h"

#include "kest/utils/string/string.h"

#include <vector>

namespace kest {

namespace {
const char* const kBlanks = " \t";
} // namespace

CInfixToPostfix::CInfixToPostfix()
{
    AddOperator("+", 0);
    AddOperator("-", 0);
    AddOperator("*", 1);
    AddOperator("/", 1);
}

void CInfixToPostfix::AddOperator(const std::string& op, int precedence)
{
    // An empty operator would be found everywhere and never consume text.
    if (op.empty()) return;
    myOperators.insert(std::make_pair(op, precedence));
}

int CInfixToPostfix::GetPrecedence(const std::string& op) const
{
    const auto it = myOperators.find(op);
    return it == myOperators.end() ? 0 : it->second;
}

bool CInfixToPostfix::IsSign(const CToken& token)
{
    return token.kind == TokenOperator && (token.text == "+" || token.text == "-");
}

namespace {
constexpr std::size_t kUnsearched = std::string::npos - 1;
} // namespace

// One token without the unary-sign rule.
CInfixToPostfix::CToken CInfixToPostfix::ReadToken(const std::string& text, std::size_t start,
                                                   CSearchCache& cache) const
{
    CToken token;
    token.end = text.size();
    const std::size_t first = text.find_first_not_of(kBlanks, start);
    if (first == std::string::npos) return token;

    std::size_t candidate = std::string::npos;
    std::size_t candidateLength = 0;
    TokenKind candidateKind = TokenNone;
    const std::size_t slots = myOperators.size() + 2;
    if (cache.found.size() != slots) cache.found.assign(slots, kUnsearched);
    std::size_t slot = 0;
    const auto consider = [&](const std::string& what, TokenKind kind) {
        std::size_t& at = cache.found[slot++];
        // A position before start is stale; none found stays none further on.
        if (at == kUnsearched || (at != std::string::npos && at < start))
            at = text.find(what, start);
        if (at != std::string::npos && (candidate == std::string::npos || at < candidate)) {
            candidate = at;
            candidateLength = what.size();
            candidateKind = kind;
        }
    };
    for (const auto& entry : myOperators) consider(entry.first, TokenOperator);
    consider(myParenthesisOpen, TokenOpening);
    consider(myParenthesisClose, TokenClosing);

    if (candidate == std::string::npos || first < candidate) {
        const std::size_t end = candidate == std::string::npos ? text.size() : candidate;
        token.text = Trim(text.substr(start, end - start));
        token.kind = token.text.empty() ? TokenNone : TokenOperand;
        token.end = end;
        return token;
    }

    token.text = text.substr(candidate, candidateLength);
    token.kind = candidateKind;
    token.end = candidate + candidateLength;
    return token;
}

CInfixToPostfix::CToken CInfixToPostfix::GetNextToken(const std::string& text, std::size_t start)
{
    CSearchCache cache;
    return NextToken(text, start, cache);
}

CInfixToPostfix::CToken CInfixToPostfix::NextToken(const std::string& text, std::size_t start,
                                                   CSearchCache& cache)
{
    CToken token = ReadToken(text, start, cache);
    if (token.kind == TokenNone) return token;  // blanks: the previous kind stays

    const bool operandExpected = myPreviousKind == TokenNone ||
                                 myPreviousKind == TokenOperator ||
                                 myPreviousKind == TokenOpening;
    if (IsSign(token) && operandExpected && token.end < text.size() &&
        token.end > cache.noJoinBefore) {
        // A sign joins the operand after it; a run of signs ("- -5") joins
        // only when it ends in an operand. Walked in a loop so that a long
        // run of signs cannot exhaust the stack.
        std::string signs = token.text;
        std::size_t position = token.end;
        // The look-ahead reads further than a lone sign consumes, so it
        // searches on a copy that is kept only when the sign joins.
        CSearchCache ahead = cache;
        while (true) {
            CToken next = ReadToken(text, position, ahead);
            if (next.kind == TokenNone && next.end < text.size() && next.end > position) {
                position = next.end;  // a piece that trims to nothing
                continue;
            }
            if (next.kind == TokenOperand) {
                token.text = signs + next.text;
                token.kind = TokenOperand;
                token.end = next.end;
                cache = ahead;
                break;
            }
            if (IsSign(next) && next.end < text.size()) {
                signs += next.text;
                position = next.end;
                continue;
            }
            cache.noJoinBefore = position;
            break;  // the first sign stays an operator
        }
    }

    myPreviousKind = token.kind;
    return token;
}

std::string CInfixToPostfix::Convert(const std::string& infix)
{
    myPreviousKind = TokenNone;
    const std::string text = Trim(infix);
    CSearchCache cache;

    std::string output;
    std::vector<std::string> stack;
    std::size_t position = 0;
    while (position < text.size()) {
        const CToken token = NextToken(text, position, cache);
        if (token.end <= position) break;  // no progress: never loop forever
        position = token.end;

        switch (token.kind) {
        case TokenNone:
            break;
        case TokenOperand:
            output += token.text + mySeparator;
            break;
        case TokenOperator: {
            const int precedence = GetPrecedence(token.text);
            while (!stack.empty() && stack.back() != myParenthesisOpen &&
                   GetPrecedence(stack.back()) >= precedence) {
                output += stack.back() + mySeparator;
                stack.pop_back();
            }
            stack.push_back(token.text);
            break;
        }
        case TokenOpening:
            stack.push_back(token.text);
            break;
        case TokenClosing:
            while (!stack.empty() && stack.back() != myParenthesisOpen) {
                output += stack.back() + mySeparator;
                stack.pop_back();
            }
            if (!stack.empty()) stack.pop_back();  // the "(" itself; an unmatched ")" is dropped
            break;
        }
    }

    // An unmatched "(" is written too; the evaluation ignores it.
    while (!stack.empty()) {
        output += stack.back() + mySeparator;
        stack.pop_back();
    }
    if (!output.empty()) output.erase(output.size() - 1);
    return output;
}

} // namespace kest
