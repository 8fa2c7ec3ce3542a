/*
 * Reads and writes the level map's graph and keeps its indexes usable. Reading turns the child
 * elements into a list of entries placed by id, marks which are completed, and then drops
 * connections whose ends lie outside that list. Writing puts the entries out in index order,
 * followed by the connections, after spreading island numbers over a copy when the map is being
 * edited. Numbers are parsed by a small reader of its own, while writing goes through the engine's
 * XML functions. Completion is not stored in the file but asked of the level list, which must
 * therefore be available when a map is read outside editing.
 */
#include "quillo_full/map/mapdata/levelmapdata.h"

#include "quillo_full/base/progress/levellist.h"

#include "kest/utils/filesystem/filesystem.h"
#include "kest/utils/log/log.h"
#include "kest/utils/xml/xmlnode.h"
#include "kest/utils/xml/xmlparser.h"

#include <charconv>
#include <system_error>

namespace quillo {

const char* const MAP_DATA_FILE = "data/map/map_data.xml";

// An existing path is checked for kind and size before the XML reader opens it, so a folder or an
// oversized file is never parsed. Callers have to expect null.
kest::CXmlNode* ReadMapFile(const std::string& file)
{
    // A missing file is the reader's to report.
    if (kest::PathExists(file) && !kest::IsReadableRegularFile(file, MAP_FILE_MAX_BYTES)) {
        // The shift by 20 turns bytes into megabytes for the message: 32 << 20 bytes print as 32.
        kest::CLog::GetSingletonPtr()->Warning()
            << "ReadMapFile() - refused " << file << ": no readable regular file of at most "
            << (MAP_FILE_MAX_BYTES >> 20) << " MB" << std::endl;
        return nullptr;
    }
    return kest::XmlReadFile(file);
}

namespace {

// The number at the front of the text, after blanks, as the engine's binder
// reads it; false (value kept) when none reads. The binder goes through a
// stream and its containers: a map of some thousand numbers reads several
// times faster this way.
bool ReadInt(const std::string& text, int& value)
{
    const char* begin = text.data();
    const char* const end = begin + text.size();
    while (begin < end && (*begin == ' ' || *begin == '\t' || *begin == '\n' || *begin == '\r')) ++begin;
    // std::from_chars takes a minus sign but no plus, so without this step "+5" would not read.
    if (begin < end && *begin == '+') ++begin;
    int read = 0;
    // Parsing stops at the first character that is not part of the number, so "12abc" gives 12.
    const std::from_chars_result result = std::from_chars(begin, end, read);
    // Covers text without a number and numbers too large for an int, such as 99999999999; both
    // leave the caller's value as it was.
    if (result.ec != std::errc()) return false;
    value = read;
    return true;
}

// Ties an attribute's name to the int it fills. The pointer is not owned and has to stay valid for
// the call to ReadIntAttributes.
struct SIntField
{
    const char* name;
    int* value;
};

// The named attributes of the node that hold numbers.
template <std::size_t N>
void ReadIntAttributes(const kest::CXmlNode* node, const SIntField (&fields)[N])
{
    // A null node, as for a missing child element, skips the loop, so the fields keep their
    // values. The attributes are walked once and may stand in any order; unknown names are
    // ignored.
    for (int i = 0; node && i < node->GetAttributeCount(); ++i) {
        const std::string& name = node->GetAttributeName(i);
        for (const SIntField& field : fields)
            if (name == field.name) ReadInt(node->GetAttributeText(i), *field.value);
    }
}

} // namespace

// Serves both directions. The names appear once in the writing branch and once in the reading one,
// and the two have to stay the same or a written map would not read back.
void LevelEntry::Serialize(kest::CXmlSerializeContext& context)
{
    if (context.IsWriting()) {
        kest::XmlSerializeAttribute(context, id, "id");
        kest::XmlSerializeAttribute(context, type, "type");
        kest::XmlSerializeAttribute(context, island_id, "island_id");
        kest::XmlSerialize(context, LevelFilename, "LevelFilename");
        kest::XmlSerialize(context, GfxPosition, "GfxPosition");
        kest::XmlSerialize(context, StarAmount, "StarAmount");
        return;
    }
    const SIntField attributes[] = {{"id", &id}, {"type", &type}, {"island_id", &island_id}};
    ReadIntAttributes(context.GetCurrentNode(), attributes);
    // A missing child leaves the member as the constructor set it. The children are asked for in
    // the order in which the writing branch puts them out.
    if (const kest::CXmlNode* file = context.NextChild("LevelFilename")) LevelFilename = file->GetContent();
    // Each coordinate stands alone: with only x given, y stays at the constructor's 384.
    const SIntField position[] = {{"x", &GfxPosition.x}, {"y", &GfxPosition.y}};
    ReadIntAttributes(context.NextChild("GfxPosition"), position);
    if (const kest::CXmlNode* stars = context.NextChild("StarAmount")) ReadInt(stars->GetContent(), StarAmount);
}

void Connection::Serialize(kest::CXmlSerializeContext& context)
{
    if (context.IsWriting()) {
        kest::XmlSerializeAttribute(context, id_first, "id_first");
        kest::XmlSerializeAttribute(context, id_second, "id_second");
        return;
    }
    const SIntField ends[] = {{"id_first", &id_first}, {"id_second", &id_second}};
    ReadIntAttributes(context.GetCurrentNode(), ends);
}

// The level list is asked last, so editing and the two sea types need no lookup. TYPE_NO_ENTRY has
// no rule of its own and goes by the list like a normal level.
bool IsEntryCompleted(const LevelEntry& entry, bool mapEditing)
{
    if (mapEditing) return true;
    if (entry.type == LevelEntry::TYPE_TO_SEA || entry.type == LevelEntry::TYPE_SEA_EXIT) return true;
    return CQuilloLevelList::GetSingletonPtr()->IsLevelFileCompleted(entry.LevelFilename);
}

void ReadLevelMapGraph(const kest::CXmlNode* node, bool mapEditing, std::vector<LevelEntry>& entries,
                       std::vector<Connection>& connections)
{
    // Emptied before the node is looked at, so a null node leaves both lists empty and not with
    // their old content.
    entries.clear();
    connections.clear();
    kest::CLog* log = kest::CLog::GetSingletonPtr();
    int refusedIds = 0;
    int firstRefusedId = 0;
    for (int i = 0; node && i < node->GetChildCount(); ++i) {
        const kest::CXmlNode* child = node->GetChild(i);
        if (!child) continue;
        if (child->GetName() == "LevelEntry") {
            LevelEntry entry;
            // An entry without a readable id keeps the constructor's 0 and so lands at index 0.
            kest::XmlNodeToValue(child, entry);
            // A negative id would write before the list, a huge one grow it
            // without end.
            if (entry.id < 0 || entry.id > MAX_ENTRY_ID) {
                // Only the first refused id is kept, for the single log line after the loop.
                if (refusedIds++ == 0) firstRefusedId = entry.id;
                continue;
            }
            const std::size_t at = static_cast<std::size_t>(entry.id);
            // Grows the list just far enough: ids 0 and 3 give four entries, with 1 and 2 as
            // defaults. A smaller id later on finds its place already there.
            if (at >= entries.size()) entries.resize(at + 1);
            entry.completed = IsEntryCompleted(entry, mapEditing);
            // A second element with the same id replaces the first as a whole, not field by field.
            entries[at] = entry;
        } else if (child->GetName() == "Connection") {
            Connection connection;
            kest::XmlNodeToValue(child, connection);
            // Taken over unchecked for now, since a connection may stand before the entries it
            // joins.
            connections.push_back(connection);
        }
    }
    // Gap fillers take their index and stay not completed.
    for (std::size_t i = 0; i < entries.size(); ++i) entries[i].id = static_cast<int>(i);
    if (refusedIds > 0)
        log->Warning() << "ReadLevelMapGraph() - " << refusedIds << " map entries refused (first id "
                       << firstRefusedId << "): ids lie in 0.." << MAX_ENTRY_ID << std::endl;

    // Ends are known only once every entry is read.
    const int count = static_cast<int>(entries.size());
    // Tests the range only, so a connection to a gap filler is kept. With three nodes, 0 - 2
    // passes and 2 - 3 is refused.
    const auto inside = [count](int id) { return id >= 0 && id < count; };
    std::vector<Connection> kept;
    kept.reserve(connections.size());
    int refusedConnections = 0;
    Connection firstRefused;
    for (const Connection& connection : connections) {
        if (inside(connection.id_first) && inside(connection.id_second)) {
            kept.push_back(connection);
        } else if (refusedConnections++ == 0) {
            firstRefused = connection;
        }
    }
    // The kept connections stay in document order, which matters to SpreadIslandIds.
    connections.swap(kept);
    if (refusedConnections > 0)
        log->Warning() << "ReadLevelMapGraph() - " << refusedConnections << " connections refused (first "
                       << firstRefused.id_first << " - " << firstRefused.id_second << "): they join nodes the map has not got ("
                       << count << " nodes)" << std::endl;
}

void WriteLevelMapGraph(kest::CXmlSerializeContext& context, const std::vector<LevelEntry>& entries,
                        const std::vector<Connection>& connections, bool mapEditing)
{
    std::vector<LevelEntry> spread;
    if (mapEditing) {
        // A copy, so the caller's island numbers stay as they were and only the written file
        // carries the spread ones.
        spread = entries;
        SpreadIslandIds(spread, connections);
    }
    const std::vector<LevelEntry>& written = mapEditing ? spread : entries;
    for (std::size_t i = 0; i < written.size(); ++i) {
        LevelEntry entry = written[i];
        // Connections name entries by index, so the id written has to be the index, whatever the
        // entry held.
        entry.id = static_cast<int>(i);
        kest::XmlWriteChild(context, entry, "LevelEntry");
    }
    for (const Connection& connection : connections) kest::XmlWriteChild(context, connection, "Connection");
}

void SpreadIslandIds(std::vector<LevelEntry>& entries, const std::vector<Connection>& connections)
{
    const int count = static_cast<int>(entries.size());
    // A pass runs in list order, so an island can travel far in one pass or just one link. With
    // connections 0-1, 1-2, 2-3, an island on node 0 reaches node 3 in the first pass, but one on
    // node 3 needs three passes to reach node 0. Longer chains in the unfavourable order are
    // filled only up to five links away.
    for (int pass = 0; pass < 5; ++pass) {
        for (const Connection& connection : connections) {
            const int a = connection.id_first;
            const int b = connection.id_second;
            // The lists may come from a caller and not from ReadLevelMapGraph, so the ends are
            // checked again before they are used as indexes.
            if (a < 0 || a >= count || b < 0 || b >= count) continue;
            LevelEntry& first = entries[static_cast<std::size_t>(a)];
            LevelEntry& second = entries[static_cast<std::size_t>(b)];
            // Also skips pairs that both still have 0, where there is nothing to pass on yet.
            if (first.island_id == second.island_id) continue;
            // Two different islands that meet keep their numbers, so a connection between them
            // stays a border.
            if (first.island_id != 0 && second.island_id != 0) continue;
            // Islands do not spread through sea exits or other special nodes.
            if (first.type != LevelEntry::TYPE_LEVEL || second.type != LevelEntry::TYPE_LEVEL) continue;
            // Exactly one side is 0 by now, so only one of these two lines changes anything.
            if (first.island_id == 0) first.island_id = second.island_id;
            if (second.island_id == 0) second.island_id = first.island_id;
        }
    }
}

// Walks the whole list on each call, gap fillers included, and compares names exactly.
bool CLevelMapData::HasLevelFile(const std::string& file) const
{
    for (const LevelEntry& entry : myEntries)
        if (entry.LevelFilename == file) return true;
    return false;
}

void CLevelMapData::Serialize(kest::CXmlSerializeContext& context)
{
    if (context.IsWriting()) {
        // Leaves mapEditing at its default of false, so island numbers are written as they stand.
        WriteLevelMapGraph(context, myEntries, myConnections);
        return;
    }
    // Passes false for mapEditing, so completed follows the entry's type and the level list.
    ReadLevelMapGraph(context.GetCurrentNode(), false, myEntries, myConnections);
}

} // namespace quillo
