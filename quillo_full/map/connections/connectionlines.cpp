/*
 * Turns the connections between level boxes into point lists and wraps those as drawings in two
 * collections. Each connection is first classified by the completion, type, island and file name
 * of its two ends; the result decides which colour and line shape it gets and whether it is drawn
 * at all. A scribble is built on a fresh wobbly line, so both shapes start from the same pulled-in
 * ends. The shapes draw on the shared random generator, so the order of connections affects the
 * result under a fixed seed. A separate helper extends a connection list without creating
 * duplicates.
 */
#include "quillo_full/map/connections/connectionlines.h"

#include "quillo_full/look/drawing/drawingdata.h"

#include "kest/utils/random/random.h"

namespace quillo {

namespace {

// The tests compare against these literal values, so a change here has to be made there too.
const kest::CColor<unsigned char> LIGHT_COLOR(125, 125, 125, 200);
const kest::CColor<unsigned char> DARK_COLOR(65, 65, 65, 225);

CVector2<float> ToFloat(const CVector2<int>& p) { return CVector2<float>(static_cast<float>(p.x), static_cast<float>(p.y)); }

bool IsValid(const std::vector<LevelEntry>& levels, int index)
{
    // The sign is checked before callers cast to size_t, where -1 would become a huge index.
    return index >= 0 && index < static_cast<int>(levels.size());
}

bool IsIslandOneSeaWay(const LevelEntry& e) { return e.type == LevelEntry::TYPE_TO_SEA && e.island_id == 1; }
bool IsSeaExit(const LevelEntry& e) { return e.type == LevelEntry::TYPE_SEA_EXIT; }

CQuilloDrawingData* MakeLine(const std::vector<CVector2<float> >& points, const kest::CColor<unsigned char>& color)
{
    CQuilloDrawingData* line = new CQuilloDrawingData(points, color, CVector2<int>(0, 0));
    line->myBrushFile = CQuilloDrawingData::DEFAULT_BRUSH_FILE;
    return line;
}

} // namespace

std::vector<CVector2<float> > MakeWobblyLine(const CVector2<int>& a, const CVector2<int>& b)
{
    const CVector2<float> fa = ToFloat(a), fb = ToFloat(b);
    const CVector2<float> d = (fb - fa).Normalize();
    const CVector2<float> start = fa + CONNECTION_END_GAP * d;
    const CVector2<float> end = fb - CONNECTION_END_GAP * d;
    const float length = (end - start).Length();
    // About one step for two pixels: boxes 300 apart leave a length of 235, so n is 117 and the
    // result has 119 points. A length below 2 gives n = 0, which must return before the division
    // below. n alone can't detect crossed ends: boxes 10 apart give a length of 55 and n = 27.
    const int n = static_cast<int>(length * 0.5f);
    // Boxes closer than the two gaps have their ends crossed over: no room
    // for a wandering line (and none at all for equal boxes).
    if (n < 1 || (fb - fa).Length() <= 2 * CONNECTION_END_GAP) return {start, end};

    const float step = length / static_cast<float>(n);
    const CVector2<float> r = (end - start).Normalize();
    float turn = kest::Randomf(-0.075f, 0.075f);
    CVector2<float> h = r;
    h.Rotate(turn);

    std::vector<CVector2<float> > points;
    points.reserve(static_cast<std::size_t>(n) + 2);
    points.push_back(start);
    // s marches evenly along the straight line as a reference, while w wanders and supplies the
    // points.
    CVector2<float> s = start, w = start;
    for (int i = 0; i < n; ++i) {
        s += step * r;
        w += step * h;
        // More than 5 pixels from the reference, the curve changes its turning side and its
        // heading is mixed with the direction to the end. The mix is not normalized again, so h
        // can become shorter than one and w then advances by less than step.
        if ((w - s).LengthSquared() > 25.0f) {
            turn = -turn;
            const float t = kest::Randomf(0, 1);
            h = t * (end - w).Normalize() + (1 - t) * h;
        }
        h.Rotate(turn * kest::Randomf(0, 1));
        points.push_back(w);
    }
    // The wandering point rarely lands on the end, so the exact end is added to close the line.
    points.push_back(end);
    return points;
}

std::vector<CVector2<float> > MakeScribbleLine(const CVector2<int>& a, const CVector2<int>& b)
{
    const std::vector<CVector2<float> > wobbly = MakeWobblyLine(a, b);
    std::vector<CVector2<float> > points;
    // Kept outside the loop so that strokes go on alternating sides from one segment to the next;
    // the wobbly segments are usually too short for more than one stroke.
    float sign = -1;
    for (std::size_t i = 0; i + 1 < wobbly.size(); ++i) {
        const CVector2<float> p = wobbly[i], q = wobbly[i + 1];
        CVector2<float> pos = p;
        CVector2<float> d = (q - p).Normalize();
        const CVector2<float> v = 10.0f * d;
        // pos walks straight towards q by 2.5 to 10 a step, so it stops
        // within 10 of q before it could pass it.
        do {
            pos += kest::Randomf(0.25f, 1) * v;
            d.Rotate(kest::Randomf(-2.5f, -0.7f) * sign);
            points.push_back(pos + kest::Randomf(7.5f, 18) * d);
            sign = -sign;
        } while ((q - pos).Length() > 10.0f);
    }
    return points;
}

EConnectionLook ClassifyConnection(const std::vector<LevelEntry>& levels, const Connection& connection,
                                   int island, const std::string& levelName, bool* swapped)
{
    // Written before any return, so a skipped connection also leaves the caller a defined value.
    if (swapped) *swapped = false;
    if (!IsValid(levels, connection.id_first) || !IsValid(levels, connection.id_second)) return CONNECTION_SKIPPED;
    const LevelEntry& f = levels[static_cast<std::size_t>(connection.id_first)];
    const LevelEntry& s = levels[static_cast<std::size_t>(connection.id_second)];
    if (island != -1 && (f.island_id != island || s.island_id != island)) return CONNECTION_SKIPPED;

    // Boats have no file: an empty level name must not match them.
    const bool playedFirst = !levelName.empty() && f.LevelFilename == levelName;
    const bool playedSecond = !levelName.empty() && s.LevelFilename == levelName;
    // Just the far end has to be open; whether the played level itself is completed is not checked
    // here. This test comes before the light rules, so it wins over them.
    const bool onPath = (playedFirst && !s.completed) || (playedSecond && !f.completed);
    if (swapped) *swapped = playedSecond;
    if (onPath) return CONNECTION_PATH;

    // A completed sea exit, or island 1's way to the sea, does not darken a road to an open level.
    // Two ends that are each open or a sea exit stay light too. A sea exit joined to a completed
    // ordinary level is dark.
    const bool light = (IsIslandOneSeaWay(f) && !s.completed) || (IsIslandOneSeaWay(s) && !f.completed) ||
                       (IsSeaExit(f) && !s.completed) || (IsSeaExit(s) && !f.completed) ||
                       ((!f.completed || IsSeaExit(f)) && (!s.completed || IsSeaExit(s)));
    return light ? CONNECTION_LIGHT : CONNECTION_DARK;
}

SConnectionDrawings BuildConnectionDrawings(const std::vector<LevelEntry>& levels,
                                            const std::vector<Connection>& connections, int island,
                                            const std::string& levelName)
{
    SConnectionDrawings result;
    result.lines = new CQuilloDrawingDataCollection;
    result.path = new CQuilloDrawingDataCollection;
    for (const Connection& connection : connections) {
        bool swapped = false;
        const EConnectionLook look = ClassifyConnection(levels, connection, island, levelName, &swapped);
        // Must come before the lookups below, because a skipped connection may hold indices
        // outside levels.
        if (look == CONNECTION_SKIPPED) continue;
        CVector2<int> from = levels[static_cast<std::size_t>(connection.id_first)].GfxPosition;
        CVector2<int> to = levels[static_cast<std::size_t>(connection.id_second)].GfxPosition;
        if (swapped) std::swap(from, to);
        // A path connection takes the light branch here and gets its dark scribble below. The two
        // are generated separately, so the scribble does not trace the outline's exact wobble.
        if (look == CONNECTION_DARK)
            result.lines->AddDrawingData(MakeLine(MakeScribbleLine(from, to), DARK_COLOR));
        else
            result.lines->AddDrawingData(MakeLine(MakeWobblyLine(from, to), LIGHT_COLOR));
        if (look == CONNECTION_PATH) result.path->AddDrawingData(MakeLine(MakeScribbleLine(from, to), DARK_COLOR));
    }
    return result;
}

bool AddConnectionOnce(std::vector<Connection>& connections, int pressed, int released)
{
    // Indices are not checked against a level list; a new pair goes at the end, leaving existing
    // positions unchanged.
    if (pressed == released) return false;
    for (const Connection& c : connections)
        if ((c.id_first == pressed && c.id_second == released) || (c.id_first == released && c.id_second == pressed))
            return false;
    connections.emplace_back(pressed, released);
    return true;
}

} // namespace quillo
