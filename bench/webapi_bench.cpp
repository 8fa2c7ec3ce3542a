// The web client's own time beyond the service's: a log-in and a 1 MB level
// download through quillo::CWebApi (worker thread, libcurl, the shared
// record, polled every 0.1 ms), each against the same request made on a
// bare socket, which costs only the service and the loopback. The local
// service (tools/webservice.py) is started here and stopped at the end.
//
// webapi_bench [ROUNDS] [FOLDER]: rounds of each (default 60) and the
// download folder. By default a new folder in /dev/shm (else /tmp): the
// client flushes every download to its disk before the rename, which costs
// the disk's time, not the client's; name a folder on a disk to see it.
// Prints medians and minima in ms; exit 1 when an overhead exceeds 5 ms.
#include "bench/benchclock.h"
#include "quillo_full/base/md5/md5.h"
#include "quillo_full/online/webapi/webapi.h"
#include "quillo_full/online/webapi/webtransfer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path.c_str(), std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

std::string Base64(const std::string& bytes)
{
    static const char kTable[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    std::size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3) {
        const unsigned v = (unsigned char)bytes[i] << 16 | (unsigned char)bytes[i + 1] << 8 | (unsigned char)bytes[i + 2];
        out += kTable[v >> 18];
        out += kTable[v >> 12 & 63];
        out += kTable[v >> 6 & 63];
        out += kTable[v & 63];
    }
    if (i < bytes.size()) {
        const unsigned v = (unsigned char)bytes[i] << 16 | (i + 1 < bytes.size() ? (unsigned char)bytes[i + 1] << 8 : 0);
        out += kTable[v >> 18];
        out += kTable[v >> 12 & 63];
        out += i + 1 < bytes.size() ? kTable[v >> 6 & 63] : '=';
        out += '=';
    }
    return out;
}

// One HTTP/1.1 exchange on a fresh connection; the whole reply, headers
// included, read up to its Content-Length.
std::string BareExchange(int port, const std::string& request)
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
    std::string reply;
    // Head and body in two writes, as libcurl sends them: the service then
    // reads both requests alike.
    const std::size_t head = std::min(request.size(), request.find("\r\n\r\n") + 4);
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
        send(fd, request.data(), head, 0) == static_cast<ssize_t>(head) &&
        (head == request.size() ||
         send(fd, request.data() + head, request.size() - head, 0) == static_cast<ssize_t>(request.size() - head))) {
        char buffer[1 << 16];
        std::size_t want = std::string::npos;
        for (;;) {
            const ssize_t n = recv(fd, buffer, sizeof(buffer), 0);
            if (n <= 0) break;
            reply.append(buffer, static_cast<std::size_t>(n));
            if (want == std::string::npos) {
                const std::size_t end = reply.find("\r\n\r\n");
                const std::size_t length = reply.find("Content-Length: ");
                if (end != std::string::npos && length != std::string::npos && length < end)
                    want = end + 4 + std::strtoul(reply.c_str() + length + 16, nullptr, 10);
            }
            if (reply.size() >= want) break;
        }
    }
    close(fd);
    return reply;
}

std::string Post(const std::string& path, const std::string& body, const std::string& boundary)
{
    return "POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nAccept: */*\r\nContent-Length: " +
           std::to_string(body.size()) + "\r\nContent-Type: multipart/form-data; boundary=" + boundary + "\r\n\r\n" +
           body;
}

std::string FormBody(const std::vector<std::pair<std::string, std::string> >& fields, const std::string& boundary)
{
    std::string body;
    for (const auto& field : fields)
        body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + field.first + "\"\r\n\r\n" +
                field.second + "\r\n";
    return body + "--" + boundary + "--\r\n";
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

double Min(const std::vector<double>& values)
{
    return values.empty() ? 0 : *std::min_element(values.begin(), values.end());
}

// The times of one operation made three ways; the differences are taken per
// round, so that the load of a busy machine weighs on both sides alike.
struct SMeasures
{
    std::vector<double> client, curl, bare, overhead, ours;

    template <typename F>
    static double Time(F f, bool& ok)
    {
        const double start = kest_bench::MonotonicMs();
        ok = f() && ok;
        return kest_bench::MonotonicMs() - start;
    }

    // Negative rounds warm up and are not kept.
    template <typename A, typename B, typename C>
    bool Round(int round, A clientWay, B curlWay, C bareWay)
    {
        bool ok = true;
        double c = 0, l = 0, b = 0;
        switch ((round + 6) % 3) {
        case 0: c = Time(clientWay, ok); l = Time(curlWay, ok); b = Time(bareWay, ok); break;
        case 1: l = Time(curlWay, ok); b = Time(bareWay, ok); c = Time(clientWay, ok); break;
        default: b = Time(bareWay, ok); c = Time(clientWay, ok); l = Time(curlWay, ok); break;
        }
        if (round >= 0) {
            client.push_back(c);
            curl.push_back(l);
            bare.push_back(b);
            overhead.push_back(c - b);
            ours.push_back(c - l);
        }
        return ok;
    }

    // Least disturbed: the fastest of each way.
    double Overhead() const { return Min(client) - Min(bare); }

    void Print(const char* name) const
    {
        std::printf("%-15s median %8.3f %8.3f %8.3f %10.3f %10.3f\n", name, Median(client), Median(curl),
                    Median(bare), Median(overhead), Median(ours));
        std::printf("%-15s min    %8.3f %8.3f %8.3f %10.3f %10.3f\n", "", Min(client), Min(curl), Min(bare),
                    Overhead(), Min(client) - Min(curl));
    }
};

// Polls every 0.1 ms, far below the game's 10 ms, so the time measured is
// the client's and not a poll period; a spinning poll would take a core
// from the worker and the service.
bool WaitForResult(quillo::CWebApi& api)
{
    const double start = kest_bench::MonotonicMs();
    while (!api.PollResult()) {
        if (kest_bench::MonotonicMs() - start > 30000) return false;
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    return true;
}

// A download posts its own outcome, not the shared result: polled until it
// comes. True when the file arrived.
bool WaitForDownload(quillo::CWebApi& api)
{
    const double start = kest_bench::MonotonicMs();
    for (;;) {
        api.PollResult();
        const std::vector<quillo::SDownloadOutcome> outcomes = api.TakeDownloadOutcomes();
        if (!outcomes.empty()) return outcomes.front().ok;
        if (kest_bench::MonotonicMs() - start > 30000) return false;
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
}

} // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(5, std::atoi(argv[1])) : 60;
    std::string folder = argc > 2 ? argv[2] : std::string();
    const bool ownFolder = folder.empty();
    if (ownFolder) {
        std::string pattern = std::filesystem::is_directory("/dev/shm") ? "/dev/shm/webapi_bench_XXXXXX"
                                                                         : "/tmp/webapi_bench_XXXXXX";
        if (!mkdtemp(&pattern[0])) return 2;
        folder = pattern;
    }
    const std::string service = std::string(KEST_SOURCE_DIR) + "/tools/webservice.py";
    const std::string files = folder + "/service";
    const std::string start = std::string(QUILLO_PYTHON) + " " + service + " --test --detach --port-file " + files +
                              ".port --pid-file " + files + ".pid --max-seconds 600 > /dev/null";
    if (std::system(start.c_str()) != 0) {
        std::fprintf(stderr, "webapi_bench: the web service did not start\n");
        return 2;
    }
    const int port = std::atoi(ReadFile(files + ".port").c_str());
    const std::string base = "http://127.0.0.1:" + std::to_string(port) + "/s/bench/";

    // A 1 MB "level": the PNG signature, then filler.
    std::string level("\x89PNG\r\n\x1a\n", 8);
    level.resize(1 << 20, 'q');
    const std::string config =
        "{\"accounts\": [{\"email\": \"ann@example.org\", \"user\": \"Ann\", \"password\": \"secret\"}], "
        "\"levels\": {\"L1\": \"" + Base64(level) + "\"}}";
    if (BareExchange(port, "POST /s/bench/__test/config HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: " +
                               std::to_string(config.size()) + "\r\n\r\n" + config)
            .find("configured") == std::string::npos) {
        std::fprintf(stderr, "webapi_bench: the web service took no configuration\n");
        return 2;
    }

    {
        std::ofstream server((folder + "/server.xml").c_str());
        server << "<Server crypted=\"0\"><ServerAddress>" << base << "</ServerAddress></Server>";
    }
    quillo::CWebApi api(folder + "/server.xml");
    api.LoginWithPassword("ann@example.org", "secret");
    if (!WaitForResult(api) || !api.GetWebUser().loggedIn) {
        std::fprintf(stderr, "webapi_bench: no log-in\n");
        return 2;
    }
    const quillo::WebUser user = api.GetWebUser();
    const std::string url = api.GetLevelDownloadUrl("L1");
    const std::string target = folder + "/level.png";

    const std::string boundary = "------------------------benchboundary01";
    const std::string bareLoginRequest =
        Post("/s/bench/api_brelvox.php",
             FormBody({{"email", "ann@example.org"}, {"pass", quillo::Md5Hex("secret")}, {"sublogin", "1"}}, boundary),
             boundary);
    const std::string bareDownloadRequest = "GET /s/bench/api_download.php?id=" + user.userId + "&session=" +
                                     user.gameSession + "&level_id=L1 HTTP/1.1\r\nHost: 127.0.0.1\r\nAccept: */*\r\n\r\n";

    // Three ways per operation, in a new order each round so that none
    // always follows the same one: the client, libcurl alone on this thread
    // (the same transfer helper, no worker), and the bare socket.
    auto clientLogin = [&] {
        api.LoginWithPassword("ann@example.org", "secret");
        return WaitForResult(api) && api.GetWebUser().loggedIn;
    };
    auto curlLogin = [&] {
        return quillo::ParseLoginReply(
                   quillo::HttpPostForm(quillo::ServiceScriptUrl(base),
                                        quillo::LoginForm("ann@example.org", quillo::Md5Hex("secret")))
                       .body)
            .loggedIn;
    };
    auto bareLogin = [&] { return BareExchange(port, bareLoginRequest).find("logged_in:1") != std::string::npos; };
    auto clientDownload = [&] {
        return api.StartDownload(url, target) != 0 && WaitForDownload(api);
    };
    auto curlDownload = [&] { return quillo::HttpDownloadToFile(url, target).ok; };
    auto bareDownload = [&] { return BareExchange(port, bareDownloadRequest).size() > level.size(); };

    SMeasures login, download;
    for (int i = -5; i < rounds; ++i) {
        if (!login.Round(i, clientLogin, curlLogin, bareLogin) ||
            !download.Round(i, clientDownload, curlDownload, bareDownload)) {
            std::fprintf(stderr, "webapi_bench: a request failed\n");
            return 2;
        }
    }
    api.ShutDown();
    std::system((std::string(QUILLO_PYTHON) + " " + service + " --stop --pid-file " + files + ".pid").c_str());
    if (ownFolder) std::filesystem::remove_all(folder);

    std::printf("%-15s %-6s %8s %8s %8s %10s %10s\n", "ms", "", "client", "libcurl", "bare", "overhead", "ours");
    login.Print("log-in");
    download.Print("1 MB download");
    std::printf("%d rounds. overhead = client - bare (median: of the per-round differences; min: of the\n"
                "fastest rounds, the figure held to 5 ms, since a busy machine only ever adds time);\n"
                "ours = client - libcurl alone: the worker thread, the shared record and the poll.\n",
                rounds);
    return login.Overhead() <= 5.0 && download.Overhead() <= 5.0 ? 0 : 1;
}
