// The development server's cost to the game. Memory under a long run: 600,000 requests from four kept-alive libcurl
// clients (a third of them POSTs with an 8 KB body, a third progress reports, a third configuration
// reads) against a server with the embedded defaults. Reports the process's resident memory before
// the server starts and after the last request; the request log and the body limit keep it flat.
// And the time its start adds before the first frame.
#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <atomic>
#include <cstdint>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/net/HttpClient.h"
#include "tools/devserver/DevServer.h"

namespace sixths {
namespace {

constexpr int SOAK_REQUESTS = 600'000;
constexpr int SOAK_CLIENTS = 4;
constexpr std::size_t POST_BYTES = 8 * 1024;

// VmRSS of this process in MiB.
double ResidentMiB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
  }
  return 0.0;
}

size_t Discard(char*, size_t size, size_t count, void*) { return size * count; }

// Sends `count` requests over one reused handle; returns how many failed.
int Client(const std::string& base, int count, int offset) {
  CURL* easy = curl_easy_init();
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Discard);
  const std::string body(POST_BYTES, 'p');
  const std::string config = base + DevServer::REMOTE_CONFIG_PATH;
  int failed = 0;
  for (int i = 0; i < count; ++i) {
    const int kind = (i + offset) % 3;
    if (kind == 0) {
      curl_easy_setopt(easy, CURLOPT_URL, config.c_str());
      curl_easy_setopt(easy, CURLOPT_POSTFIELDS, body.c_str());
      curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
    } else {
      // libcurl copies the address, so the temporary may go.
      const std::string url =
          kind == 1 ? base + "/games/progress?game_id=soak&gaid=g&score=" + std::to_string(i) + "&is_new_record=True"
                    : config;
      curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
      curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    }
    if (curl_easy_perform(easy) != CURLE_OK) ++failed;
  }
  curl_easy_cleanup(easy);
  return failed;
}

void BM_DevServerMemoryAfter600kRequests(benchmark::State& state) {
  HttpClient::GlobalInit();
  for (auto _ : state) {
    const double before = ResidentMiB();
    DevServer server;
    server.SetRemoteConfig({{"inter_delay", "30"}, {"first_inter_delay", "60"}});
    if (!server.Start(0).Ok()) {
      state.SkipWithError("the server did not start");
      return;
    }
    std::atomic<int> failed{0};
    std::vector<std::thread> clients;
    for (int c = 0; c < SOAK_CLIENTS; ++c) {
      clients.emplace_back([&, c] { failed += Client(server.BaseUrl(), SOAK_REQUESTS / SOAK_CLIENTS, c); });
    }
    for (auto& client : clients) client.join();
    const double after = ResidentMiB();
    state.counters["rss_before_MiB"] = before;
    state.counters["rss_after_MiB"] = after;
    state.counters["requests"] = static_cast<double>(server.RequestCount());
    state.counters["failed"] = failed.load();
    state.counters["log_entries"] = static_cast<double>(server.Requests().size());
  }
}
BENCHMARK(BM_DevServerMemoryAfter600kRequests)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// What starting the embedded server adds to the game's start-up: binding the port and starting the
// accept thread (Stop, untimed, joins it again).
void BM_DevServerStart(benchmark::State& state) {
  for (auto _ : state) {
    DevServer server;
    if (!server.Start(0).Ok()) state.SkipWithError("the server did not start");
    state.PauseTiming();
    server.Stop();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_DevServerStart)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
}  // namespace sixths
