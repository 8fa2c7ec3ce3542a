/*
 * Keeps one process-wide list of save callbacks and runs them on demand, logging each name just
 * before its call, so the log shows which writer was under way if the process ends there.
 */
#include "kest/utils/savenow/savenow.h"

#include "kest/utils/log/log.h"

#include <utility>
#include <vector>

namespace kest {

namespace {

struct SWriter
{
    int id;
    std::string name;
    std::function<void()> write;
};

std::vector<SWriter>& Writers()
{
    // Built at the first call, so static initialisers in other source files can register writers
    // too.
    static std::vector<SWriter> writers;
    return writers;
}

int gNextId = 1;
bool gRunning = false;

} // namespace

int AddSaveNowWriter(const std::string& name, std::function<void()> writer)
{
    // Ids start at 1, which leaves 0 to mean refused.
    if (!writer) return 0;
    const int id = gNextId++;
    Writers().push_back(SWriter{id, name, std::move(writer)});
    return id;
}

void RemoveSaveNowWriter(int id)
{
    std::vector<SWriter>& writers = Writers();
    for (auto it = writers.begin(); it != writers.end(); ++it)
        if (it->id == id)
        {
            writers.erase(it);
            return;
        }
}

int SaveNow(const std::string& reason)
{
    if (gRunning || Writers().empty()) return 0;
    gRunning = true;
    CLog::GetSingletonPtr()->Debug() << "SaveNow() - " << reason << std::endl;
    // A copy: a writer may add or remove writers.
    const std::vector<SWriter> writers = Writers();
    // A writer added during the run waits for the next one; one removed during it still runs here.
    for (const SWriter& writer : writers)
    {
        CLog::GetSingletonPtr()->Debug() << "SaveNow() - writing " << writer.name << std::endl;
        writer.write();
    }
    gRunning = false;
    return static_cast<int>(writers.size());
}

} // namespace kest
