// Log listeners for tests (needs kest_log). CLogLines keeps every text the
// log hands it, indentation notices included, as (text, kind) pairs, and is
// added and removed by hand (for tests of the listener list itself).
// CLogCapture is one that is on the log's list for its whole lifetime.
// Creating one makes the log when there is none yet, and the log places its
// file by HOME at that moment: create it after the temporary home is set.
//
// The log calls listeners under its lock, so lines of several threads arrive
// one at a time; read them once those threads are done.
#ifndef KEST_TESTING_LOGCAPTURE_H
#define KEST_TESTING_LOGCAPTURE_H

#include "kest/utils/log/log.h"

#include <string>
#include <utility>
#include <vector>

namespace kest_test {

class CLogLines : public kest::ILogListener
{
public:
    // In the look-ups below: a line of any kind, but no indentation notice
    // (those are looked up by their own kind).
    static constexpr int ANY_KIND = -10;

    void Write(const std::string& text, int kind) override { lines.emplace_back(text, kind); }

    // Lines that contain part, of that kind.
    int Count(const std::string& part, int kind = ANY_KIND) const
    {
        int n = 0;
        for (const auto& line : lines)
            if (line.first.find(part) != std::string::npos && Fits(line.second, kind)) ++n;
        return n;
    }
    bool Has(const std::string& part, int kind = ANY_KIND) const { return Count(part, kind) > 0; }

    // A line whose whole text is text ("\n" included), of that kind.
    bool HasLine(const std::string& text, int kind = ANY_KIND) const
    {
        for (const auto& line : lines)
            if (line.first == text && Fits(line.second, kind)) return true;
        return false;
    }

    // The texts of the lines of that kind, in order.
    std::vector<std::string> Texts(int kind = ANY_KIND) const
    {
        std::vector<std::string> texts;
        for (const auto& line : lines)
            if (Fits(line.second, kind)) texts.push_back(line.first);
        return texts;
    }

    // The lines as "<kind>:<text>", in order.
    std::vector<std::string> Tagged() const
    {
        std::vector<std::string> tagged;
        for (const auto& line : lines)
            if (Fits(line.second, ANY_KIND))
                tagged.push_back(std::to_string(line.second) + ":" + line.first);
        return tagged;
    }
    // Tagged(), then forgets every line.
    std::vector<std::string> TakeTagged()
    {
        std::vector<std::string> tagged = Tagged();
        Clear();
        return tagged;
    }

    void Clear() { lines.clear(); }

    std::vector<std::pair<std::string, int> > lines;  // text, kind

private:
    static bool Fits(int kind, int wanted)
    {
        return wanted == ANY_KIND ? kind >= kest::LOG_DEBUG : kind == wanted;
    }
};

class CLogCapture : public CLogLines
{
public:
    CLogCapture() { kest::CLog::GetSingletonPtr()->AddListener(this); }
    ~CLogCapture() override { kest::CLog::GetSingletonPtr()->RemoveListener(this); }
    CLogCapture(const CLogCapture&) = delete;
    CLogCapture& operator=(const CLogCapture&) = delete;
};

} // namespace kest_test

#endif
