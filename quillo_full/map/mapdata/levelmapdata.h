// The level map's graph: nodes (LevelEntry: a level or a way to the sea, its
// place on the map and its island) and undirected edges (Connection), read
// from and written to "data/map/map_data.xml" (root "MapData"). The map view
// loads the lists each time the map opens; the maintenance command merges
// them with the level list. One island numbering serves the map data, the
// island data, the sea routes and the camera table (island 0: not yet
// assigned, or the sea).
//
// Map files are read through ReadMapFile: regular files of a bounded size
// only. Ids outside 0..MAX_ENTRY_ID and connections to nodes that are not
// there are refused with a log line, so a hostile file cannot grow the list
// without end or lead a reader out of it. Main thread only.
#ifndef QUILLO_MAP_MAPDATA_LEVELMAPDATA_H
#define QUILLO_MAP_MAPDATA_LEVELMAPDATA_H

#include "kest/utils/math/vector2.h"
#include "kest/utils/xml/xmlserialize.h"

#include <string>
#include <utility>
#include <vector>

namespace quillo {

extern const char* const MAP_DATA_FILE;   // "data/map/map_data.xml"
const int MAX_ENTRY_ID = 100000;
// Larger map files are refused: a real one is some kilobytes.
const unsigned long long MAP_FILE_MAX_BYTES = 32ull << 20;

// The tree of a map file, or null: a missing file is logged by the XML
// reader, one that is no regular file or too large gets a line of its own.
// The caller frees the tree.
kest::CXmlNode* ReadMapFile(const std::string& file);

// Each child of the node with that name, read into a new T and handed to
// add, in document order; other children are skipped.
template <typename T, typename Add>
void ReadChildrenNamed(const kest::CXmlNode* node, const std::string& name, Add add)
{
    for (int i = 0; node && i < node->GetChildCount(); ++i) {
        const kest::CXmlNode* child = node->GetChild(i);
        if (!child || child->GetName() != name) continue;
        T value;
        kest::XmlNodeToValue(child, value);
        add(std::move(value));
    }
}

struct LevelEntry
{
    enum EType
    {
        TYPE_LEVEL = 0,
        TYPE_TO_SEA = 1,        // a way out to the sea map
        TYPE_NO_ENTRY = 2,      // never entered
        TYPE_SEA_EXIT = 3       // the island's sea-map exit
    };

    LevelEntry() : GfxPosition(512, 384), id(0), type(TYPE_LEVEL), StarAmount(0), island_id(0), completed(false) {}

    // Attributes id, type, island_id; children LevelFilename, GfxPosition,
    // StarAmount. completed is never read or written.
    void Serialize(kest::CXmlSerializeContext& context);

    std::string LevelFilename;   // exact, case-sensitive
    CVector2<int> GfxPosition;
    int id;
    int type;
    int StarAmount;   // kept, not interpreted
    int island_id;
    bool completed;
};

struct Connection
{
    Connection() : id_first(0), id_second(0) {}
    Connection(int first, int second) : id_first(first), id_second(second) {}
    void Serialize(kest::CXmlSerializeContext& context);

    int id_first;
    int id_second;
};

// Types 1 and 3 always; otherwise the level list's flag for the file (false
// for a file it does not know). mapEditing completes everything.
bool IsEntryCompleted(const LevelEntry& entry, bool mapEditing);

// Reads the "LevelEntry" and "Connection" children of node into the lists,
// which are emptied first: gaps are filled with default entries, a later
// element of the same id wins, every id ends equal to its index. Refused
// elements are logged once per kind with their count.
void ReadLevelMapGraph(const kest::CXmlNode* node, bool mapEditing, std::vector<LevelEntry>& entries,
                       std::vector<Connection>& connections);
// Entries in index order (id = index), then the connections. With
// mapEditing (the map view's "_out" file) the island numbers are first
// spread along the connections of a copy (SpreadIslandIds).
void WriteLevelMapGraph(kest::CXmlSerializeContext& context, const std::vector<LevelEntry>& entries,
                        const std::vector<Connection>& connections, bool mapEditing = false);
// Five passes: along each connection between two type-0 nodes of which
// exactly one has an island, the other takes it.
void SpreadIslandIds(std::vector<LevelEntry>& entries, const std::vector<Connection>& connections);

class CLevelMapData
{
public:
    int GetLevelCount() const { return static_cast<int>(myEntries.size()); }
    // index in 0 .. count - 1.
    const LevelEntry& GetEntry(int index) const { return myEntries[static_cast<std::size_t>(index)]; }
    bool HasLevelFile(const std::string& file) const;

    // Reading: ReadLevelMapGraph without the mapEditing switch. Writing:
    // WriteLevelMapGraph.
    void Serialize(kest::CXmlSerializeContext& context);

    std::vector<LevelEntry> myEntries;
    std::vector<Connection> myConnections;
};

} // namespace quillo

#endif
