/*
 * Exercises the file system helpers against real files, links, pipes and folders, and pins down
 * their results, including odd ones that callers may rely on. The pure name functions are tested
 * from tables; the other tests run in a fixture that gives each a temporary home and routes
 * reports into one shared list. Many tests count the entries of that list, so it must be cleared
 * before the calls being counted. The expected hashes are fixed values and must stay as they are.
 */
#include "kest/utils/filesystem/filesystem.h"

#include "kest/testing/files.h"
#include "kest/testing/temphome.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

using namespace kest;

namespace {

// Kept at file scope because the reporter is a plain function pointer and has no object to write
// to. The first of each pair is the kind: 3 for an error, 2 for a warning.
std::vector<std::pair<int, std::string>> theReports;

void Capture(int kind, const std::string& message) { theReports.emplace_back(kind, message); }

using kest_test::WriteText;

// A fresh folder that is also HOME and XDG_DATA_HOME; reports are captured.
class FileSystemTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(myHome.Make());
        myRoot = myHome.GetPath();
        // A value from the developer's own session would move the documents folder out of the
        // temporary home; without it the folder is found below HOME.
        unsetenv("XDG_DOCUMENTS_DIR");
        theReports.clear();
        SetFileSystemReporter(&Capture);
    }

    void TearDown() override
    {
        // Taken out before the folder goes, so nothing reported after this test is added to the
        // list.
        SetFileSystemReporter(nullptr);
        myHome.Remove();
    }

    kest_test::CTempHome myHome{"kest_fs_test"};
    std::string myRoot;  // myHome's folder
};

} // namespace

TEST(FileNames, Table)
{
    struct Case { const char* path; const char* folder; const char* name; const char* stem; const char* ext; };
    const Case cases[] = {
        {"a/b/c.xml", "a/b", "c.xml", "c", "xml"},
        {"c.xml", "", "", "", "xml"},  // no "/": no folder and no file name
        {"a/b/c.tar.gz", "a/b", "c.tar.gz", "c.tar", "gz"},
        {"a/B.PNG", "a", "B.PNG", "B", "png"},
        {"a/b.", "a", "b.", "b", ""},
        {"a/b", "a", "b", "b", ""},
        {"a.d/b", "a.d", "b", "b", "d/b"},  // the "." is searched in the whole path
        {"/x", "", "x", "x", ""},
    };
    // The row's path is printed on failure, as the line number alone would not tell which row
    // broke.
    for (const Case& c : cases)
    {
        EXPECT_EQ(GetFolder(c.path), c.folder) << c.path;
        EXPECT_EQ(GetFileName(c.path), c.name) << c.path;
        EXPECT_EQ(GetFileNameNoExtension(c.path), c.stem) << c.path;
        EXPECT_EQ(GetFileExtension(c.path), c.ext) << c.path;
    }
    EXPECT_EQ(ConvertBackslashes("a\\b\\c"), "a/b/c");
}

TEST(MatchWildcard, Table)
{
    struct Case { const char* name; const char* mask; bool match; };
    const Case cases[] = {
        {"abcabc", "*abc", false},  // the first occurrence of abc is not at the end
        {"level_1.xml", "level_*.xml", true},
        {"anything", "*", true},
        {"anything", "", true},
        {"anything", "***", true},
        {"a.xml", "*.xml", true},
        {"a.xml.bak", "*.xml", false},
        {"noext", "*.*", false},
        {"folder.", "*.*", true},
        {"xa.xml", "a*.xml", false},
        {"abc", "abc", true},
        {"abcd", "abc", false},
        {"A.XML", "*.xml", false},
        {"ab", "a*b*", true},
        {"ba", "a*b", false},
    };
    // The mask is printed with the name because several rows share the name "anything".
    for (const Case& c : cases)
        EXPECT_EQ(MatchWildcard(c.name, c.mask), c.match) << c.name << " vs " << c.mask;
}

TEST_F(FileSystemTest, UserPathsCreateFoldersOnTheWay)
{
    const std::string data = GetUserDataPath("a/b/c.txt");
    // The folders on the way are made, but not the file itself: "a/b" exists afterwards and
    // "c.txt" does not until WriteText below creates it.
    EXPECT_EQ(data, myRoot + "/Quillotopia/a/b/c.txt");
    EXPECT_TRUE(PathExists(myRoot + "/Quillotopia/a/b"));
    EXPECT_FALSE(PathExists(data));

    EXPECT_EQ(GetUserTempPath("x.bin"), myRoot + "/Quillotopia/temp/x.bin");
    EXPECT_TRUE(PathExists(myRoot + "/Quillotopia/temp"));

    EXPECT_EQ(GetDocumentsPath("levels/l.xml"), myRoot + "/Documents/Quillotopia/levels/l.xml");
    EXPECT_TRUE(PathExists(myRoot + "/Documents/Quillotopia/levels"));

    // Found only when the per-user copy exists; never creates anything.
    EXPECT_EQ(FindUserFile("new/n.txt"), "new/n.txt");
    EXPECT_FALSE(PathExists(myRoot + "/Quillotopia/new"));
    WriteText(data, "x");
    // The same call that gave back its argument for a missing file gives the full per-user path
    // once the file is there.
    EXPECT_EQ(FindUserFile("a/b/c.txt"), data);
    EXPECT_EQ(FindDocumentsFile("levels/l.xml"), "levels/l.xml");
    EXPECT_TRUE(theReports.empty());
}

TEST_F(FileSystemTest, JoinsRefuseNamesThatLeaveTheFolder)
{
    // The name is a std::string and not a char pointer, since one row holds a NUL. Its length of
    // 14 is given by hand: 9 for "level.xml", 1 for the NUL and 4 for ".png".
    struct Case { std::string name; bool safe; };
    const Case cases[] = {
        {"../x", false}, {"a/../../b", false}, {"a/..", false}, {"..", false},
        {"..\\x", false}, {"/etc/passwd", false}, {"\\etc\\passwd", false},
        {"a..b/c", true}, {"..a/b", true}, {"a/b..", true}, {"levels/x.xml", true},
        {"./x", true}, {"", true},
        // A NUL cut the name at the system call; control characters reached the log raw.
        {std::string("level.xml\0.png", 14), false}, {"a\nb", false}, {"tab\tname", false}, {"\x1b[2J", false},
        {"del\x7f", false}, {"caf\xc3\xa9.xml", true},
    };
    for (const Case& c : cases)
    {
        const std::string& name = c.name;
        EXPECT_EQ(IsSafeRelativeName(name), c.safe) << c.name;
        // Safe names stop here. Joining them would create folders, and the last check of this test
        // needs the root to be still empty.
        if (c.safe) continue;
        theReports.clear();
        EXPECT_EQ(GetUserDataPath(name), "") << c.name;
        EXPECT_EQ(GetDocumentsPath(name), "") << c.name;
        EXPECT_EQ(GetUserTempPath(name), "") << c.name;
        EXPECT_EQ(FindUserFile(name), "") << c.name;
        EXPECT_EQ(FindDocumentsFile(name), "") << c.name;
        // Five joins were called, and each must report its refusal exactly once.
        ASSERT_EQ(theReports.size(), 5u) << c.name;
        EXPECT_EQ(theReports[0].first, 3);
        // rfind with position 0 can match only at the start, so this tests the beginning of the
        // message and leaves the rest of the wording free.
        EXPECT_EQ(theReports[0].second.rfind("GetUserDataPath() - refused", 0), 0u);
    }
    // An iterator equal to the end iterator means an empty folder: the refusals came before a
    // single folder was made.
    EXPECT_EQ(std::filesystem::directory_iterator(myRoot), std::filesystem::directory_iterator());
}

TEST_F(FileSystemTest, NamesOfVeryManyPartsAreRefusedQuickly)
{
    // 80 KB of "a/" took 8 s and 1.6 GB, 200 KB aborted: folders were made
    // by recursion over ever shorter copies of the name.
    std::string name;
    // 100000 parts of two characters make a name of 200000, far above the system limit but without
    // a "..", so the name check lets it through and CreateDirectories has to refuse it.
    for (int i = 0; i < 100000; ++i) name += "a/";
    name += "x.txt";
    theReports.clear();
    const std::string path = GetUserDataPath(name);
    // The joined path is still returned although its folders were not made; the one report is the
    // only sign of it.
    EXPECT_EQ(path, myRoot + "/Quillotopia/" + name);
    ASSERT_EQ(theReports.size(), 1u);
    EXPECT_EQ(theReports[0].first, 3);
    EXPECT_EQ(theReports[0].second.rfind("CreateDirectories() - refused a name of ", 0), 0u);
    EXPECT_FALSE(PathExists(myRoot + "/Quillotopia/a"));

    // As deep as the system allows is still made, folder by folder.
    std::string deep;
    // 1000 parts of two characters make 2000, which together with the root stays below the limit
    // on a path, so every level must be created without a report.
    for (int i = 0; i < 1000; ++i) deep += "b/";
    theReports.clear();
    GetUserDataPath(deep + "y.txt");
    EXPECT_TRUE(theReports.empty());
    EXPECT_TRUE(PathExists(myRoot + "/Quillotopia/" + deep));
    // Doubled and trailing slashes leave empty parts, which must be skipped and not end the walk.
    CreateDirectories(myRoot + "//c//d/");
    EXPECT_TRUE(PathExists(myRoot + "/c/d"));
}

TEST_F(FileSystemTest, FolderFallbacks)
{
    // Marks a variable to be removed from the environment, as opposed to one that is set to some
    // text.
    const std::string unset = "<unset>";
    struct Case { std::string data, documents, appdata, docs; };
    const std::string home = myRoot + "/home";
    // An absolute value is used, less its trailing "/". A relative one is passed over in favour of
    // the folder below HOME, just as if the variable were not set.
    const Case cases[] = {
        {myRoot + "/xdg/", myRoot + "/docs", myRoot + "/xdg", myRoot + "/docs"},
        {"relative", "relative", home + "/.local/share", home + "/Documents"},
        {unset, unset, home + "/.local/share", home + "/Documents"},
    };
    setenv("HOME", home.c_str(), 1);
    for (const Case& c : cases)
    {
        if (c.data != unset) setenv("XDG_DATA_HOME", c.data.c_str(), 1); else unsetenv("XDG_DATA_HOME");
        if (c.documents != unset) setenv("XDG_DOCUMENTS_DIR", c.documents.c_str(), 1);
        else unsetenv("XDG_DOCUMENTS_DIR");
        EXPECT_EQ(GetSpecialFolderPath(FOLDER_APPDATA), c.appdata) << c.data;
        EXPECT_EQ(GetSpecialFolderPath(FOLDER_DOCUMENTS), c.docs) << c.documents;
    }
    // A number that stands for no known folder gives an empty path and, as the next line checks,
    // no report.
    EXPECT_EQ(GetSpecialFolderPath(7), "");
    EXPECT_TRUE(theReports.empty());

    // No usable HOME either: the working folder, with one warning per folder.
    setenv("HOME", "not/absolute", 1);
    unsetenv("XDG_DATA_HOME");
    unsetenv("XDG_DOCUMENTS_DIR");
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof(cwd)), nullptr);
    EXPECT_EQ(GetSpecialFolderPath(FOLDER_APPDATA), cwd);
    // The repeated call is deliberate: three calls for two folders must leave two reports, so the
    // second request for the same folder stays silent.
    EXPECT_EQ(GetSpecialFolderPath(FOLDER_APPDATA), cwd);
    EXPECT_EQ(GetSpecialFolderPath(FOLDER_DOCUMENTS), cwd);
    ASSERT_EQ(theReports.size(), 2u);
    EXPECT_EQ(theReports[0].first, 2);
}

TEST_F(FileSystemTest, ExistenceIsLiteralUnlessAPatternIsAsked)
{
    const std::string dir = myRoot + "/d";
    CreateDirectories(dir + "/sub/deeper");
    EXPECT_TRUE(PathExists(dir + "/sub/deeper"));
    WriteText(dir + "/a.xml", "");
    WriteText(dir + "/x.xml", "");
    WriteText(dir + "/x1.xml", "");

    EXPECT_TRUE(FileExists(dir + "/a.xml"));
    // A folder counts as existing too; the function does not ask for a regular file.
    EXPECT_TRUE(FileExists(dir + "/sub"));
    // Without the pattern flag the "*" is an ordinary character, and no file has that literal
    // name.
    EXPECT_FALSE(FileExists(dir + "/*.xml"));
    EXPECT_TRUE(FileExists(dir + "/*.xml", true));
    EXPECT_TRUE(FileExists(dir + "/su*", true));
    EXPECT_FALSE(FileExists(dir + "/*.png", true));
    // The folder to scan is missing, which counts as no match and not as an error.
    EXPECT_FALSE(FileExists(myRoot + "/none/*", true));
    EXPECT_FALSE(FileExists(""));

    // x.xml and x1.xml were written above, so 2 is the first free number; y.xml is free and keeps
    // its plain name.
    EXPECT_EQ(MakeUniqueFileName(dir + "/x", "xml"), dir + "/x2");
    EXPECT_EQ(MakeUniqueFileName(dir + "/y", "xml"), dir + "/y");
}

TEST_F(FileSystemTest, DirectoryListing)
{
    const std::string dir = myRoot + "/dir";
    CreateDirectories(dir + "/sub");
    CreateDirectories(dir + "/b.d");
    for (const char* name : {"a.xml", "B.xml", "c.xml.bak", "noext"}) WriteText(dir + "/" + name, "");

    typedef std::vector<std::string> Names;
    CDirectoryListing listing;
    listing.Read(dir + "/*.xml");
    EXPECT_EQ(listing.GetNames(), (Names{"a.xml", "B.xml"}));  // "sub." and "b.d." do not end in .xml
    // The blanks at both ends are trimmed and the backslash is converted. "sub" then falls away as
    // the last part, so dir itself is listed; "noext" is absent because it has no ".".
    listing.Read(" " + dir + "\\sub\t");  // no "." in the last part: mask *.*
    EXPECT_EQ(listing.GetNames(), (Names{"b.d", "sub", "a.xml", "B.xml", "c.xml.bak"}));
    listing.ReadFiles(dir + "/*");  // "*" has no ".": the mask is *.* again
    EXPECT_EQ(listing.GetNames(), (Names{"a.xml", "B.xml", "c.xml.bak"}));
    // The constructor reads folders only, so the files that match the same mask are left out.
    EXPECT_EQ(CDirectoryListing(dir + "/*.*").GetNames(), (Names{"b.d", "sub"}));

    char previous[4096];
    ASSERT_NE(getcwd(previous, sizeof(previous)), nullptr);
    // The working folder belongs to the whole process. The names are therefore copied and the old
    // folder restored before anything is compared, so a failed comparison cannot leave later tests
    // in the wrong place.
    ASSERT_EQ(chdir(dir.c_str()), 0);
    listing.Read(".");
    const Names here = listing.GetNames();
    // A mask without "/" applies to the working folder.
    listing.Read("*.bak");
    const Names bak = listing.GetNames();
    ASSERT_EQ(chdir(previous), 0);
    EXPECT_EQ(here, (Names{"b.d", "sub", "a.xml", "B.xml", "c.xml.bak"}));
    EXPECT_EQ(bak, (Names{"c.xml.bak"}));

    listing.Read(dir + "/*.xml");
    EXPECT_FALSE(listing.IsEmpty());
    EXPECT_EQ(listing.Next(), "a.xml");
    EXPECT_FALSE(listing.IsEnd());
    EXPECT_EQ(listing.Next(), "B.xml");
    EXPECT_TRUE(listing.IsEnd());
    // Asked twice past the end, to show that the cursor stays there and the answer remains empty.
    EXPECT_EQ(listing.Next(), "");
    EXPECT_EQ(listing.Next(), "");

    listing.Read(myRoot + "/missing/*.xml");
    EXPECT_TRUE(listing.IsEmpty());
    EXPECT_TRUE(listing.IsEnd());
}

TEST_F(FileSystemTest, ReadingFiles)
{
    const std::string path = myRoot + "/f.bin";
    // The length is passed because a plain literal would end at the NUL; the reads must return the
    // bytes on both sides of it.
    WriteText(path, std::string("ab\0cd", 5));
    EXPECT_EQ(GetFileSize(path), 5);
    CFileBuffer buffer;
    ASSERT_TRUE(ReadWholeFile(path, buffer));
    ASSERT_EQ(buffer.GetSize(), 5);
    EXPECT_EQ(std::string(buffer.GetData(), 5), std::string("ab\0cd", 5));

    std::ifstream stream(path, std::ios::binary);
    // Moved off the start on purpose: the length must be that of the whole stream, and the
    // position must be 2 again afterwards.
    stream.seekg(2);
    EXPECT_EQ(GetStreamLength(stream), 5);
    EXPECT_EQ(stream.tellg(), 2);

    // A missing file: one error each, the buffer untouched.
    EXPECT_EQ(GetFileSize(myRoot + "/none"), 0);
    EXPECT_FALSE(ReadWholeFile(myRoot + "/none", buffer));
    EXPECT_EQ(buffer.GetSize(), 5);
    EXPECT_EQ(HashFile(myRoot + "/none", 32), "");
    // One report each from GetFileSize, ReadWholeFile and HashFile; entry 1 is therefore the one
    // from ReadWholeFile.
    ASSERT_EQ(theReports.size(), 3u);
    EXPECT_EQ(theReports[1], std::make_pair(3, "Error! Could not open " + myRoot + "/none for reading"));

    WriteText(path, "");
    // An empty file is a successful read that replaces the old five bytes, unlike a missing file,
    // which leaves them.
    ASSERT_TRUE(ReadWholeFile(path, buffer));
    EXPECT_EQ(buffer.GetSize(), 0);
}

TEST_F(FileSystemTest, LimitedReadsRefuseDevicesFoldersAndLargeFiles)
{
    const std::string path = myRoot + "/f.bin";
    WriteText(path, std::string("ab\0cd", 5));
    std::string bytes = "old";
    // The limit is inclusive: 5 bytes pass a limit of 5, and the same file is refused below with
    // 4.
    ASSERT_TRUE(ReadFileLimited(path, bytes, 5));
    EXPECT_EQ(bytes, std::string("ab\0cd", 5));

    bytes = "old";
    // Only the regular file gets the tight limit. The device, the folder and the missing file get
    // 1048576 bytes, so it is not a small limit that turns them away.
    for (const std::string& bad : {path, std::string("/dev/zero"), myRoot, myRoot + "/none"})
        EXPECT_FALSE(ReadFileLimited(bad, bytes, bad == path ? 4 : 1 << 20)) << bad;
    // Four refusals in a row must leave the caller's string as it was.
    EXPECT_EQ(bytes, "old");
    ASSERT_EQ(theReports.size(), 4u);
    EXPECT_EQ(theReports[0], std::make_pair(3, "Error! " + path + " is larger than 4 bytes"));
    EXPECT_EQ(theReports[1], std::make_pair(3, std::string("Error! /dev/zero is no regular file, not read")));
}

// Opening a pipe that has no writer waits for ever: every reader is refused
// at once, through a link too, and so is a device that never ends.
TEST_F(FileSystemTest, ReadsRefusePipesWithoutWaiting)
{
    const std::string pipe = myRoot + "/pipe.xml";
    const std::string link = myRoot + "/link.png";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    ASSERT_EQ(::symlink(pipe.c_str(), link.c_str()), 0);
    ASSERT_EQ(::symlink("/dev/zero", (myRoot + "/zero.xml").c_str()), 0);
    kest_test::CHangGuard guard;
    for (const std::string& bad : {pipe, link, myRoot + "/zero.xml"}) {
        SCOPED_TRACE(bad);
        // Cleared for each path, so that the count of six below covers one path only.
        theReports.clear();
        std::string bytes = "old";
        EXPECT_FALSE(ReadFileLimited(bad, bytes));
        EXPECT_EQ(bytes, "old");
        EXPECT_EQ(OpenFileLimited(bad), -1);
        CFileBuffer buffer;
        EXPECT_FALSE(ReadWholeFile(bad, buffer));
        std::vector<std::string> lines;
        EXPECT_FALSE(ReadTextLines(bad, lines));
        EXPECT_EQ(HashFile(bad, 32), "");
        EXPECT_EQ(GetFileSize(bad), 0);
        // One report for each of the six readers called above, HashFile and GetFileSize included.
        ASSERT_EQ(theReports.size(), 6u);
        EXPECT_EQ(theReports[0], std::make_pair(3, "Error! " + bad + " is no regular file, not read"));
    }
    // A regular file comes back open for blocking reads, with its size.
    const std::string path = myRoot + "/f.txt";
    WriteText(path, "abc");
    std::size_t size = 0;
    // The limit equals the size of "abc", so the file is accepted. The caller owns the descriptor
    // and closes it below.
    const int fd = OpenFileLimited(path, 3, &size);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(size, 3u);
    // The flag must be gone from the returned descriptor, or callers would get one that behaves
    // differently from an ordinary open file.
    EXPECT_EQ(::fcntl(fd, F_GETFL) & O_NONBLOCK, 0);
    ::close(fd);
}

TEST_F(FileSystemTest, AtomicWritesReplaceWholeFilesOrNothing)
{
    const std::string path = myRoot + "/kept.bin";
    ASSERT_TRUE(WriteFileAtomically(path, "first"));
    // Seven bytes with a NUL in the middle: the content is written by its length and not up to the
    // first NUL.
    ASSERT_TRUE(WriteFileAtomically(path, std::string("se\0cond", 7)));
    EXPECT_EQ(kest_test::ReadText(path), std::string("se\0cond", 7));

    // A stale temporary planted as a link is replaced, never written through.
    const std::string outside = myRoot + "/outside.txt";
    WriteText(outside, "untouched");
    // The link takes the name the writer uses for its temporary, the target plus ".tmp", so this
    // test depends on that name.
    ASSERT_EQ(::symlink(outside.c_str(), (path + ".tmp").c_str()), 0);
    ASSERT_TRUE(WriteFileAtomically(path, "third"));
    EXPECT_EQ(kest_test::ReadText(path), "third");
    EXPECT_EQ(kest_test::ReadText(outside), "untouched");
    // The temporary became the target, so nothing may remain under its name.
    EXPECT_FALSE(PathExists(path + ".tmp"));

    // A folder that is not there: the reason is given and nothing is left.
    std::string error;
    EXPECT_FALSE(WriteFileAtomically(myRoot + "/no/such/file", "x", &error));
    // The text is the system's own for a missing path, not a message made up by the writer.
    EXPECT_EQ(error, "No such file or directory");
    EXPECT_FALSE(WriteFileAtomically("", "x", &error));
}

// Files written as they grow: never through a link in the last component,
// never into a pipe (and without waiting for its reader); a linked folder on
// the way is followed.
TEST_F(FileSystemTest, GrowingWritesFollowNoLinkInTheLastPart)
{
    const std::string path = myRoot + "/grow.txt";
    ASSERT_TRUE(WriteFileNoFollow(path, "one\n", false));
    // The flag chooses between adding to the end and starting over: true keeps "one", while false
    // below leaves only "new".
    ASSERT_TRUE(WriteFileNoFollow(path, "two\n", true));
    EXPECT_EQ(kest_test::ReadText(path), "one\ntwo\n");
    ASSERT_TRUE(WriteFileNoFollow(path, "new\n", false));
    EXPECT_EQ(kest_test::ReadText(path), "new\n");

    const std::string outside = myRoot + "/outside.txt";
    WriteText(outside, "untouched");
    const std::string link = myRoot + "/link.txt";
    ASSERT_EQ(::symlink(outside.c_str(), link.c_str()), 0);
    const std::string pipe = myRoot + "/pipe.txt";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    kest_test::CHangGuard guard;
    // Both modes are tried because they open the file differently, and neither may follow the link
    // or wait on the pipe.
    for (bool append : {false, true}) {
        std::string error;
        EXPECT_FALSE(WriteFileNoFollow(link, "x", append, &error)) << append;
        // This is the system's text for a link refused in the last part, which shows that the open
        // itself failed and not a check made before it.
        EXPECT_EQ(error, "Too many levels of symbolic links");
        EXPECT_FALSE(WriteFileNoFollow(pipe, "x", append, &error)) << append;
        // For the pipe only the presence of a reason is required, not its wording.
        EXPECT_FALSE(error.empty());
    }
    EXPECT_EQ(kest_test::ReadText(outside), "untouched");
    std::string error;
    EXPECT_FALSE(WriteFileNoFollow("", "x", false, &error));
    EXPECT_EQ(error, "no file name");

    const std::string folder = myRoot + "/linked";
    ASSERT_TRUE(std::filesystem::create_directory(myRoot + "/real"));
    ASSERT_EQ(::symlink((myRoot + "/real").c_str(), folder.c_str()), 0);
    ASSERT_TRUE(WriteFileNoFollow(folder + "/in.txt", "in", false));
    EXPECT_EQ(kest_test::ReadText(myRoot + "/real/in.txt"), "in");
    ASSERT_TRUE(WriteFileAtomically(folder + "/kept.txt", "kept"));
    EXPECT_EQ(kest_test::ReadText(myRoot + "/real/kept.txt"), "kept");
}

TEST_F(FileSystemTest, TextLinesEndInLfOrCrLf)
{
    const std::string path = myRoot + "/t.txt";
    // Covers both line ends, an empty line made of "\r\n" alone, and a last line without an end,
    // which still counts: four lines in all.
    WriteText(path, "one\r\ntwo\n\r\nthree");
    std::vector<std::string> lines;
    ASSERT_TRUE(ReadTextLines(path, lines));
    EXPECT_EQ(lines, (std::vector<std::string>{"one", "two", "", "three"}));
    EXPECT_FALSE(ReadTextLines(myRoot + "/none", lines));
}

TEST_F(FileSystemTest, FileTimeStampIsLocalYYMMDDhhmm)
{
    const std::string path = myRoot + "/stamp.txt";
    WriteText(path, "x");
    struct Case { int year, month, day, hour, minute; const char* stamp; };
    // The first row reads 12 01 03 09 41: two digits each for year, month, day, hour and minute.
    // The second row has single digits that must be padded with zeros.
    const Case cases[] = {{2012, 1, 3, 9, 41, "1201030941"}, {2009, 3, 5, 8, 5, "0903050805"}};
    for (const Case& c : cases)
    {
        std::tm local = {};
        local.tm_year = c.year - 1900;
        local.tm_mon = c.month - 1;
        local.tm_mday = c.day;
        local.tm_hour = c.hour;
        local.tm_min = c.minute;
        // Leaves it to mktime to find out whether summer time applies. The time is built from
        // local fields and the stamp is read back as local time, so the result does not depend on
        // the time zone of the machine.
        local.tm_isdst = -1;
        const std::time_t when = std::mktime(&local);
        const timeval times[2] = {{when, 0}, {when, 0}};
        ASSERT_EQ(utimes(path.c_str(), times), 0);
        EXPECT_EQ(GetFileTimeStamp(path), c.stamp);
    }
    EXPECT_EQ(GetFileTimeStamp(myRoot + "/none"), "");
}

TEST_F(FileSystemTest, FileVersionChangesWithTheTimeOrTheSize)
{
    const std::string path = myRoot + "/version.txt";
    WriteText(path, "x");
    const timeval first[2] = {{1000000, 0}, {1000000, 0}};
    ASSERT_EQ(utimes(path.c_str(), first), 0);
    const std::string version = GetFileVersion(path);
    EXPECT_FALSE(version.empty());
    EXPECT_EQ(GetFileVersion(path), version);
    WriteText(path, "xy");
    // Writing changed the time, so it is set back; only the size then differs from the first
    // version.
    ASSERT_EQ(utimes(path.c_str(), first), 0);
    EXPECT_NE(GetFileVersion(path), version) << "same time, other size";
    WriteText(path, "x");
    // The second field is in microseconds, so a version built from whole seconds would miss this
    // change.
    const timeval later[2] = {{1000000, 1}, {1000000, 1}};
    ASSERT_EQ(utimes(path.c_str(), later), 0);
    EXPECT_NE(GetFileVersion(path), version) << "same size, a microsecond later";
    WriteText(path, "x");
    ASSERT_EQ(utimes(path.c_str(), first), 0);
    // The file was rewritten several times, yet the same size and time give the same version
    // again.
    EXPECT_EQ(GetFileVersion(path), version);
    EXPECT_EQ(GetFileVersion(myRoot + "/none"), "");
    EXPECT_EQ(GetFileVersion(""), "");
}

TEST_F(FileSystemTest, Hashes)
{
    // Empty input has no hash whatever length is asked for, so callers can tell it from a real
    // one, which has n letters.
    for (int n : {1, 16, 32}) EXPECT_EQ(HashString("", n), "") << n;
    EXPECT_EQ(HashBuffer(CFileBuffer(), 32), "");
    EXPECT_EQ(HashString("abc", 0), "");

    // Fixed for good: stored checksums and seals are compared with these.
    EXPECT_EQ(HashString("level", 32), "psboossqqssoosiggssoossiiuelaees");
    EXPECT_EQ(HashString("<Level name=\"x\"/>", 16), "jsstuosqodsooxag");

    // The two last bytes lie above 0x7f and are negative as signed chars, so the test reaches that
    // side of the arithmetic too.
    const std::string text = "some level text \x80\xff";
    const std::string hash = HashString(text, 32);
    ASSERT_EQ(hash.size(), 32u);
    for (char c : hash) EXPECT_TRUE(c >= 'a' && c <= 'z') << hash;
    EXPECT_EQ(HashString(text, 32), hash);
    EXPECT_NE(HashString(text + " ", 32), hash);
    // The length asked for is also the number of words that the position wraps around, so a
    // shorter hash is computed afresh and not cut from a longer one.
    EXPECT_EQ(HashString(text, 16).size(), 16u);

    const std::string path = myRoot + "/h.bin";
    WriteText(path, text);
    // The file, the buffer and the string must agree, because a hash taken one way is compared
    // with one taken another.
    EXPECT_EQ(HashFile(path, 32), hash);
    CFileBuffer buffer;
    ASSERT_TRUE(ReadWholeFile(path, buffer));
    EXPECT_EQ(HashBuffer(buffer, 32), hash);

    // Bytes count as signed: -1 and 1 add the same to the state, and a last
    // byte moves nothing after it.
    EXPECT_EQ(HashString("\xff", 32), HashString("\x01", 32));
    EXPECT_NE(HashString("\x02", 32), HashString("\x01", 32));
}
