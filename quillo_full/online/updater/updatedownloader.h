// The update downloader (task type "updatedownloader"): after a successful
// log in with automatic updates allowed, asks the update server whether an
// update exists for the installed version, downloads the offered file into
// the per-user temporary folder and records it in "updates/checksum.txt"
// and "updates/update_info.xml" of the per-user folder. The check runs at
// most once per run of the program, on a worker thread of its own.
//
// It only fetches and records: nothing here or anywhere in the game runs a
// downloaded file. An installer would first need a signature check, which
// the protocol does not offer (the checksum comes from the same server).
//
// Every value of the server's offer is checked before any file is named or
// written: versions [0-9.]{1,16}, extension [A-Za-z0-9]{1,8}, the file's
// address http or https, the checksum 32 printable characters; otherwise
// the worker ends and writes nothing.
#ifndef QUILLO_ONLINE_UPDATER_UPDATEDOWNLOADER_H
#define QUILLO_ONLINE_UPDATER_UPDATEDOWNLOADER_H

#include "kest/tasks/task.h"
#include "quillo_full/online/protocol/webprotocol.h"

#include <string>

namespace quillo {

class CUpdateDownloaderTask : public kest::CTask
{
public:
    CUpdateDownloaderTask();

    // Starts the check when the user is logged in and no check has begun in
    // this run; false, so the kernel parks the task.
    bool InitWithParameters(kest::CConsoleArgs* args) override;
    bool Init() override;
    void Update() override {}
    void Stop() override {}
    void Pause() override {}
    void Resume() override {}
    bool ExecuteCommand(const std::string&) override { return false; }
    bool PauseOnFocusLoss() const override { return false; }
};

// What the worker needs, taken on the main thread.
struct SUpdateCheck
{
    std::string installedVersion;
    std::string pendingVersion;      // update_info.xml's update_version
    std::string pendingFromVersion;  // update_from_version
    std::string pendingChecksumFile;
    std::string pendingFile;
    std::string updateServer;
    std::string checksumFile;    // per-user updates/checksum.txt
    std::string updateInfoFile;  // per-user updates/update_info.xml
    std::string tempFolder;      // per-user temp/, with a trailing "/"
    std::string namePrefix;      // 8 random characters of the file's name
    std::string userId;
    std::string gameSession;
};

// The check's inputs as they stand now (files, client user).
SUpdateCheck MakeUpdateCheck();
// Starts the worker for the check; false when no thread could start.
bool StartUpdateWorker(const SUpdateCheck& check);
// The worker's whole job, on the calling thread (the worker runs it).
void RunUpdateCheck(const SUpdateCheck& check);

// The offer may be used to name and write files.
bool IsSafeUpdateOffer(const UpdateOffer& offer);
// The update-info file's text: "<UpdateInfo " and checksum_file, filename,
// update_from_version, update_version, each name="value" and a blank (the
// values escaped), ">", a line end, "</UpdateInfo>", a line end.
std::string UpdateInfoText(const std::string& checksumFile, const std::string& fileName,
                           const std::string& fromVersion, const std::string& toVersion);

// Whether this run's check has begun; tests clear it.
bool UpdateCheckStarted();
void ForgetUpdateCheckForTests();

// Workers still running.
int LiveUpdateWorkers();
// Ends the workers' transfers and waits for them up to waitMs; after it no
// worker logs or writes. True when none is left.
bool ShutDownUpdateWorkers(int waitMs = 2000);

} // namespace quillo

#endif
