// Starts a log-in on a service that stalls and ends the program while the
// worker waits; the test times the end. Argument: the service space's URL.
#include "kest/utils/log/log.h"
#include "quillo_full/online/webapi/webapi.h"

#include <curl/curl.h>

#include <chrono>
#include <string>
#include <thread>

namespace {

size_t Append(char* data, size_t size, size_t count, void* user)
{
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}

std::string Get(const std::string& url)
{
    std::string body;
    CURL* curl = curl_easy_init();
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Append);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 10L);
    curl_easy_perform(curl);
    curl_easy_cleanup(curl);
    return body;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) return 2;
    const std::string space = argv[1];
    kest::CLog::GetSingletonPtr()->Write("exitprobe: starting\n");
    quillo::CWebApiData::GetSingletonPtr()->LoginWithPassword("ann@example.org", "secret");
    // Until the service holds the request, so the worker surely waits on it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (Get(space + "__test/requests?format=text").find("api_brelvox.php") == std::string::npos &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    kest::CLog::GetSingletonPtr()->Write("exitprobe: ending\n");
    return 0;
}
