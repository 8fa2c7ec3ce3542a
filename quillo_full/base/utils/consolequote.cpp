/*
 * Builds console lines in two ways. BuildConsoleLine gives up at the first argument that
 * IsQuotableConsoleText refuses, while QuotedConsoleLine alters each text as needed and cannot
 * refuse.
 */
#include "quillo_full/base/utils/consolequote.h"

namespace quillo {

bool IsQuotableConsoleText(const std::string& text)
{
    return text.find_first_of("\",();\r\n") == std::string::npos;
}

bool QuoteConsoleArgument(const std::string& text, std::string& quoted)
{
    if (!IsQuotableConsoleText(text)) return false;
    quoted = "\"" + text + "\"";
    return true;
}

bool BuildConsoleLine(const std::string& prefix, const std::vector<std::string>& args,
                      std::string& line)
{
    // Collected apart from line, so a refusal at a later argument leaves the caller's text as it
    // was.
    std::string built = prefix + "(";
    for (size_t i = 0; i < args.size(); ++i)
    {
        std::string quoted;
        if (!QuoteConsoleArgument(args[i], quoted)) return false;
        built += (i == 0 ? " " : ", ") + quoted;
    }
    built += args.empty() ? ")" : " )";
    line = built;
    return true;
}

std::string QuoteConsoleText(const std::string& text)
{
    std::string quoted = "\"";
    for (char c : text)
    {
        // Where char is signed, bytes from 0x80 up are negative; without the cast they would be
        // dropped as control characters.
        if (c == '"')
            quoted += '\'';
        else if ((static_cast<unsigned char>(c) >= 0x20 && c != 0x7f) || c == '\n')
            quoted += c;
    }
    return quoted + "\"";
}

std::string QuotedConsoleLine(const std::string& prefix, const std::vector<std::string>& texts)
{
    std::string line = prefix + "(";
    for (std::size_t i = 0; i < texts.size(); ++i) line += (i ? ", " : "") + QuoteConsoleText(texts[i]);
    return line + ")";
}

} // namespace quillo
