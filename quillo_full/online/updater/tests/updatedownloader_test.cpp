// The update downloader against the local web service: what it records for
// a valid offer, that it writes nothing for a hostile one, and when it asks.
#include "quillo_full/online/updater/updatedownloader.h"

#include "kest/testing/files.h"
#include "kest/testing/filesizelimit.h"
#include "kest/testing/logcapture.h"
#include "kest/utils/filesystem/filesystem.h"
#include "quillo_full/online/webapi/tests/servicehelpers.h"
#include "quillo_full/online/webapi/webapi.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using quillo_test::CServiceSpace;

const char* const kPatch = "the bytes of an update";

class UpdateDownloaderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A port of 0 or less means that there is no service to talk to, and the fixture stops
        // here.
        const int port = quillo_test::ServicePort();
        ASSERT_GT(port, 0) << "the web service fixture did not start";
        mySpace.reset(new CServiceSpace(port, quillo_test::TestSpace()));
        ASSERT_TRUE(myWork.Make(mySpace->Base()));
        // The started and abort flags are process-wide and outlive a test; an abort flag left set
        // would make RunUpdateCheck return before it sends anything.
        quillo::ForgetUpdateCheckForTests();
    }
    void TearDown() override
    {
        quillo::CWebApiData::ShutDown();
        if (mySpace) mySpace->Reset();
        myWork.Remove();
    }

    // The checksum the service sends is the engine's file hash.
    std::string PatchChecksum()
    {
        // Hashes a file with the same bytes as the served patch.bin. The length of 32 matches the
        // one checksum length that IsSafeUpdateOffer accepts.
        const std::string probe = myWork.Folder().Path("probe");
        kest_test::WriteText(probe, kPatch);
        return kest::HashFile(probe, 32);
    }
    void Offer(const std::string& offerJson)
    {
        // The offer is pasted in as it stands, so offerJson must itself be valid JSON; the patch
        // text needs no escaping because it has no quotes or backslashes.
        ASSERT_TRUE(mySpace->Configure("{\"files\": {\"patch.bin\": \"" + std::string(kPatch) +
                                       "\"}, \"update\": " + offerJson + "}"));
    }
    // The argument is a piece of JSON with its leading comma, or empty to leave the field out of
    // the offer.
    std::string ValidOffer(const std::string& extension = ", \"extension\": \"bin\"")
    {
        return "{\"update_from\": \"1.0.0\", \"update_to\": \"1.1.0\", \"file\": \"" + mySpace->Base() +
               "files/patch.bin\", \"checksum\": \"" + PatchChecksum() + "\"" + extension + "}";
    }
    int UpdateRequests() const
    {
        int n = 0;
        // A find result of 0 means the line begins with this text, whatever query follows it.
        for (const std::string& line : mySpace->Requests())
            if (line.find("request POST /update.php") == 0) ++n;
        return n;
    }
    static std::string UserFile(const std::string& name) { return kest::GetUserDataPath(name); }
    static std::vector<std::string> TempFiles()
    {
        std::vector<std::string> names;
        // The folder is found by asking for the path of an arbitrary name and taking its parent.
        // Every entry in it is listed, so a test that expects one name also shows that nothing
        // else was left behind.
        const std::string folder = kest::GetFolder(kest::GetUserTempPath("x"));
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
        return names;
    }

    std::unique_ptr<CServiceSpace> mySpace;
    quillo_test::CServiceWorkFolder myWork;
};

TEST_F(UpdateDownloaderTest, AValidOfferIsDownloadedAndRecordedAndNotAskedForAgain)
{
    Offer(ValidOffer());
    quillo::SUpdateCheck check = quillo::MakeUpdateCheck();
    EXPECT_EQ(check.installedVersion, "1.0.0");
    EXPECT_EQ(check.updateServer, mySpace->Base() + "update.php");
    // Nobody is logged in here, so the ids are filled in by hand: MakeForm leaves out empty
    // values, and the id and session parts expected below would be missing.
    check.userId = "u7";
    check.gameSession = "s7";
    // Called directly and not through a worker thread, so the download and both records are
    // finished when it returns.
    quillo::RunUpdateCheck(check);

    const std::vector<std::string> files = TempFiles();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0], check.namePrefix + "c1.0.0c1.1.0.bin");
    const std::string local = check.tempFolder + files[0];
    EXPECT_EQ(kest_test::ReadText(local), kPatch);
    EXPECT_EQ(kest_test::ReadText(UserFile("updates/checksum.txt")), PatchChecksum() + "\n");
    EXPECT_EQ(kest_test::ReadText(UserFile("updates/update_info.xml")),
              "<UpdateInfo checksum_file=\"" + UserFile("updates/checksum.txt") + "\" filename=\"" + local +
                  "\" update_from_version=\"1.0.0\" update_version=\"1.1.0\" >\n</UpdateInfo>\n");
    // One request was made, with exactly these parts in this order.
    EXPECT_EQ(mySpace->PartsOf("/update.php"),
              (std::vector<std::vector<std::string> >{{"id", "session", "v", "app_v", "platform"}}));
    bool queried = false;
    for (const std::string& line : mySpace->Requests()) queried = queried || line == "request POST /update.php v=1.0.0";
    EXPECT_TRUE(queried);

    // The pending update is intact: no request.
    quillo::RunUpdateCheck(quillo::MakeUpdateCheck());
    EXPECT_EQ(UpdateRequests(), 1);
    // Once the program is at the pending update's version, it asks again.
    ASSERT_TRUE(myWork.SetVersion("1.1.0"));
    quillo::RunUpdateCheck(quillo::MakeUpdateCheck());
    EXPECT_EQ(UpdateRequests(), 2);
}

TEST_F(UpdateDownloaderTest, AnOfferWithoutExtensionEndsInTmp)
{
    // An UpdateOffer starts with "tmp" as its extension, and that value stays when the reply names
    // none.
    Offer(ValidOffer(""));
    const quillo::SUpdateCheck check = quillo::MakeUpdateCheck();
    quillo::RunUpdateCheck(check);
    EXPECT_EQ(TempFiles(), (std::vector<std::string>{check.namePrefix + "c1.0.0c1.1.0.tmp"}));
}

TEST_F(UpdateDownloaderTest, HostileOffersWriteNothing)
{
    const std::string file = mySpace->Base() + "files/patch.bin";
    const std::string checksum = PatchChecksum();
    const std::string good = "\"update_from\": \"1.0.0\", \"update_to\": \"1.1.0\"";
    // Each offer spoils one value and keeps the others good: a path in the extension, in the new
    // version and in the old version, a file address, a checksum of 31 characters, and a quote in
    // the extension.
    const std::vector<std::string> offers = {
        "{" + good + ", \"file\": \"" + file + "\", \"checksum\": \"" + checksum + "\", \"extension\": \"../x\"}",
        "{\"update_from\": \"1.0.0\", \"update_to\": \"../../1\", \"file\": \"" + file + "\", \"checksum\": \"" +
            checksum + "\"}",
        "{\"update_from\": \"1.0.0/..\", \"update_to\": \"1.1.0\", \"file\": \"" + file + "\", \"checksum\": \"" +
            checksum + "\"}",
        "{" + good + ", \"file\": \"file:///etc/passwd\", \"checksum\": \"" + checksum + "\"}",
        "{" + good + ", \"file\": \"" + file + "\", \"checksum\": \"" + checksum.substr(0, 31) + "\"}",
        "{" + good + ", \"file\": \"" + file + "\", \"checksum\": \"" + checksum + "\", \"extension\": \"b\\\"in\"}",
    };
    for (const std::string& offer : offers)
    {
        SCOPED_TRACE(offer);
        Offer(offer);
        quillo::RunUpdateCheck(quillo::MakeUpdateCheck());
        EXPECT_FALSE(kest::FileExists(UserFile("updates/checksum.txt")));
        EXPECT_FALSE(kest::FileExists(UserFile("updates/update_info.xml")));
        EXPECT_TRUE(TempFiles().empty());
    }
    // One request for each offer shows that the refusal came after the reply was read, and not
    // because a check had ended early.
    EXPECT_EQ(UpdateRequests(), static_cast<int>(offers.size()));
}

// A record written over in place is empty or torn when the write is cut
// short (a kill, a full disk): each is replaced whole, and a failed write or
// check says so in the log.
TEST_F(UpdateDownloaderTest, AWriteCutShortLeavesTheOldRecordWholeAndAFailedCheckIsLogged)
{
    Offer(ValidOffer());
    const std::string info = UserFile("updates/update_info.xml");
    const std::string sum = UserFile("updates/checksum.txt");
    // The old record is for 1.0.0, the version already installed, so it does not count as a
    // pending update and the check goes on to ask the service.
    const std::string oldInfo = quillo::UpdateInfoText(sum, "/old/update.bin", "0.9.0", "1.0.0");
    ASSERT_TRUE(kest_test::WriteText(sum, "old\n"));
    ASSERT_TRUE(kest_test::WriteText(info, oldInfo));
    kest_test::CLogCapture log;
    {
        // The checksum line (33 bytes) fits, the record does not.
        kest_test::CFileSizeLimit limit(48);
        ASSERT_TRUE(limit.IsHeld());
        // The patch itself is 22 bytes and also fits under the limit of 48, so the update record
        // is the one write that fails.
        quillo::RunUpdateCheck(quillo::MakeUpdateCheck());
    }
    EXPECT_EQ(kest_test::ReadText(info), oldInfo);
    // The checksum is written before the record, so it is already the new one while the record is
    // still the old.
    EXPECT_EQ(kest_test::ReadText(sum), PatchChecksum() + "\n");
    EXPECT_TRUE(log.Has("CUpdateDownloaderTask - " + info + " cannot be written: File too large", kest::LOG_ERROR));
    EXPECT_FALSE(kest::FileExists(info + ".tmp"));

    // The size limit ended with the block above, so this check fails through the service's answer
    // alone. The record left in place still does not count as pending, and a request is sent.
    ASSERT_TRUE(mySpace->Configure(R"({"faults": {"update": {"status": 500, "body": "<html>down</html>"}}})"));
    quillo::RunUpdateCheck(quillo::MakeUpdateCheck());
    EXPECT_TRUE(log.Has("CUpdateDownloaderTask - the update check failed - the service answered 500", kest::LOG_ERROR));
    EXPECT_EQ(kest_test::ReadText(info), oldInfo);
}

TEST_F(UpdateDownloaderTest, TheTaskChecksOnlyForALoggedInUserAndParksItself)
{
    kest_test::CLogCapture log;
    quillo::CUpdateDownloaderTask task;
    // Every path of the start returns false, so this line alone proves little; the started flag,
    // the log and the request count below show that nothing was begun.
    EXPECT_FALSE(task.InitWithParameters(nullptr));
    EXPECT_FALSE(quillo::UpdateCheckStarted());
    EXPECT_FALSE(log.Has("Starting the automatic patch downloading"));
    EXPECT_EQ(UpdateRequests(), 0);
}

} // namespace
