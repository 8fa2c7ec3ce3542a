// The local web service (tools/webservice.py) as the tests reach it: its
// port from the file the CTest fixture wrote, a space of its own for each
// test (the service keeps one state per /s/<space>/ prefix), its control
// routes and its record of requests.
#ifndef QUILLO_ONLINE_WEBAPI_TESTS_SERVICEHELPERS_H
#define QUILLO_ONLINE_WEBAPI_TESTS_SERVICEHELPERS_H

#include "kest/testing/files.h"
#include "kest/testing/temphome.h"
#include "kest/utils/string/string.h"

#include <curl/curl.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace quillo_test {

// 0 when the fixture did not start the service.
inline int ServicePort()
{
    const char* file = std::getenv("QUILLO_WEBSERVICE_PORT_FILE");
    if (!file) return 0;
    return std::atoi(kest_test::ReadText(file).c_str());
}

// A space per test and process.
inline std::string TestSpace()
{
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    return std::string(info ? info->name() : "none") + "-" + std::to_string(getpid());
}

inline std::string ServiceBase(int port, const std::string& space)
{
    return "http://127.0.0.1:" + std::to_string(port) + "/s/" + space + "/";
}

inline size_t AppendToString(char* data, size_t size, size_t count, void* user)
{
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}

// A plain request to the service; the body, or "" when it failed.
inline std::string ServiceRequest(const std::string& url, const std::string& postBody, bool post)
{
    std::string body;
    CURL* curl = curl_easy_init();
    if (!curl) return body;
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, AppendToString);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 30L);
    if (post) {
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, postBody.c_str());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(postBody.size()));
    }
    if (curl_easy_perform(curl) != CURLE_OK) body.clear();
    curl_easy_cleanup(curl);
    return body;
}

// The control routes of one space.
class CServiceSpace
{
public:
    CServiceSpace(int port, const std::string& space) : myBase(ServiceBase(port, space)) {}

    const std::string& Base() const { return myBase; }
    bool Configure(const std::string& json) const
    {
        return ServiceRequest(myBase + "__test/config", json, true) == "configured\n";
    }
    bool Reset() const { return ServiceRequest(myBase + "__test/reset", "", true) == "reset\n"; }
    // "request <method> <path> <query>" and "part <name> <text|file> <size> <value or file name>".
    std::vector<std::string> Requests() const
    {
        return kest::Split(ServiceRequest(myBase + "__test/requests?format=text", "", false), "\n");
    }
    // The parts of the recorded requests of a path, one "name" or "name<" (a file) each.
    std::vector<std::vector<std::string> > PartsOf(const std::string& path) const
    {
        std::vector<std::vector<std::string> > requests;
        bool inside = false;
        for (const std::string& line : Requests()) {
            const std::vector<std::string> words = kest::Split(line, " ");
            if (words.size() >= 3 && words[0] == "request") {
                inside = words[2] == path;
                if (inside) requests.emplace_back();
            } else if (inside && words.size() >= 4 && words[0] == "part") {
                requests.back().push_back(words[1] + (words[2] == "file" ? "<" : ""));
            }
        }
        return requests;
    }
    // The value of a recorded text part, of the last request that has it.
    std::string PartValue(const std::string& name) const
    {
        std::string value;
        for (const std::string& line : Requests()) {
            const std::string head = "part " + name + " text ";
            if (line.compare(0, head.size(), head) != 0) continue;
            const std::string rest = line.substr(head.size());
            const std::size_t space = rest.find(' ');
            value = space == std::string::npos ? std::string() : rest.substr(space + 1);
        }
        return value;
    }

private:
    std::string myBase;
};

// The game's files for a service space, in a fresh working folder that a
// fresh home goes with: updates/server.xml (plain addresses) and
// version.xml, as a player's own server would have them.
class CServiceWorkFolder
{
public:
    bool Make(const std::string& base, const std::string& version = "1.0.0")
    {
        myCwd.reset();
        if (!myHome.Make() || !myFolder.Make()) return false;
        myCwd.reset(new kest_test::CWorkingFolder(myFolder.GetPath()));
        std::error_code ignored;
        std::filesystem::create_directories(myFolder.Path("updates"), ignored);
        return myCwd->IsEntered() &&
               kest_test::WriteText(myFolder.Path("updates/server.xml"),
                                    "<Server crypted=\"0\"><ServerAddress>" + base +
                                        "</ServerAddress><UpdateServer>" + base +
                                        "update.php</UpdateServer></Server>") &&
               SetVersion(version);
    }
    bool SetVersion(const std::string& version)
    {
        return kest_test::WriteText(myFolder.Path("version.xml"),
                                    "<VersionInfo current_version=\"" + version + "\"></VersionInfo>");
    }
    void Remove()
    {
        myCwd.reset();
        myFolder.Remove();
        myHome.Remove();
    }
    const kest_test::CTempFolder& Folder() const { return myFolder; }
    const kest_test::CTempHome& Home() const { return myHome; }

private:
    kest_test::CTempHome myHome{"quillo_home"};
    kest_test::CTempFolder myFolder{"quillo_work"};
    std::unique_ptr<kest_test::CWorkingFolder> myCwd;
};

} // namespace quillo_test

#endif
