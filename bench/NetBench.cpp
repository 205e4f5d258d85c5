// The added latency of the game's HTTP path: a loopback GET sent through HttpClient and seen done by
// the frame loop's poll, against a bare libcurl easy request (one reused handle) to the same server
// in the same run. The frame loop either steps back to back (the machinery alone) or at 60 frames a
// second (what a player's frame adds: the wait for the next poll).
#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <chrono>
#include <cstdint>
#include <thread>

#include "platform/engine/Engine.h"
#include "platform/net/HttpClient.h"
#include "tools/devserver/DevServer.h"

namespace sixths {
namespace {

using Clock = std::chrono::steady_clock;
constexpr std::chrono::nanoseconds FRAME_60_HZ{16'666'667};

// One server for all benchmarks of the run, answering the small remote configuration.
DevServer& Server() {
  static DevServer* server = [] {
    auto* made = new DevServer();
    made->SetRemoteConfig({{"inter_delay", "30"}, {"first_inter_delay", "60"}});
    (void)made->Start(0);
    return made;
  }();
  return *server;
}

std::string Url() { return Server().BaseUrl() + DevServer::REMOTE_CONFIG_PATH; }

size_t Discard(char*, size_t size, size_t count, void*) { return size * count; }

void BM_BareCurlEasyGet(benchmark::State& state) {
  HttpClient::GlobalInit();
  CURL* easy = curl_easy_init();
  const std::string url = Url();
  curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Discard);
  for (auto _ : state) {
    if (curl_easy_perform(easy) != CURLE_OK) state.SkipWithError("request failed");
  }
  curl_easy_cleanup(easy);
}
BENCHMARK(BM_BareCurlEasyGet)->Unit(benchmark::kMicrosecond);

// Sends, then runs frames (Engine::Step with the client's poll hook) until the operation is done.
void PolledGet(benchmark::State& state, bool paced) {
  Engine::Reset();
  HttpClient client;
  Engine::AddPollHook([&client] { client.Poll(); });
  const std::string url = Url();
  auto nextFrame = Clock::now();
  std::int64_t frames = 0;
  for (auto _ : state) {
    // Sent as a behaviour would, right after this frame's poll; seen by a later frame's poll.
    const auto start = Clock::now();
    auto operation = client.Send(HttpRequest::Get(url));
    while (!operation->isDone()) {
      if (paced) {
        nextFrame += FRAME_60_HZ;
        std::this_thread::sleep_until(nextFrame);
      }
      Engine::Step();
      ++frames;
    }
    if (!operation->Response().Ok()) state.SkipWithError("request failed");
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
  }
  // Frames stepped per request until its result was delivered.
  state.counters["frames"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kAvgIterations);
  Engine::Reset();
}

void BM_HttpClientGetPolledBackToBack(benchmark::State& state) { PolledGet(state, false); }
BENCHMARK(BM_HttpClientGetPolledBackToBack)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_HttpClientGetPolledAt60Hz(benchmark::State& state) { PolledGet(state, true); }
BENCHMARK(BM_HttpClientGetPolledAt60Hz)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(120);

}  // namespace
}  // namespace sixths
