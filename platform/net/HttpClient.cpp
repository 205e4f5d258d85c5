#include "platform/net/HttpClient.h"

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <map>
#include <mutex>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/engine/CallbackGuard.h"
#include "platform/net/CurlLibrary.h"
#include "platform/net/CurlTransfer.h"

namespace sixths {
namespace {

// How long the worker sleeps in curl_multi_poll when nothing happens; wake-ups cut it short.
constexpr int WORKER_IDLE_WAIT_MS = 1000;
// Connections opened to one host at the same time; further transfers wait for a free one.
constexpr long MAX_CONNECTIONS_PER_HOST = 8;

std::atomic<HttpClient*> defaultClient{nullptr};

}  // namespace

void HttpOperation::Cancel() {
  if (!done_ && cancel_) cancel_(id_);
}

struct HttpClient::Impl {
  struct Outgoing {
    std::uint64_t id;
    HttpRequest request;
  };
  struct Delivered {
    std::uint64_t id;
    HttpResponse response;
  };
  struct Waiting {
    std::shared_ptr<HttpOperation> operation;
    Completion onDone;
  };

  HttpClientOptions options;
  // Made by the worker once libcurl is loaded; null before (and for good when it cannot be loaded).
  std::atomic<CURLM*> multi{nullptr};
  // Written by the worker before `multi`, read by others only once `multi` is set.
  const CurlLibrary* curl = nullptr;
  std::thread worker;

  // Shared with the worker, under `mutex`.
  std::mutex mutex;
  std::condition_variable deliveredChanged;
  // Wakes a worker that has no libcurl to wait in.
  std::condition_variable workChanged;
  bool stopping = false;
  std::vector<Outgoing> outgoing;
  std::vector<std::uint64_t> cancels;
  std::deque<Delivered> delivered;

  // Worker only.
  std::unordered_map<std::uint64_t, std::unique_ptr<CurlTransfer>> running;

  // Owner thread only.
  std::uint64_t nextId = 1;
  std::map<std::uint64_t, Waiting> waiting;

  void Deliver(std::uint64_t id, HttpResponse response) {
    {
      std::lock_guard lock(mutex);
      delivered.push_back({id, std::move(response)});
    }
    deliveredChanged.notify_all();
  }

  // Wakes the worker after a change to `outgoing`, `cancels` or `stopping`.
  void Wake() {
    if (CURLM* m = multi.load(std::memory_order_acquire)) curl->multi_wakeup(m);
    workChanged.notify_all();
  }

  void Start(Outgoing out) {
    auto transfer = std::make_unique<CurlTransfer>(std::move(out.request), options);
    transfer->SetId(out.id);
    if (!transfer->Prepare()) {
      Deliver(out.id, transfer->Failed());
      return;
    }
    if (curl->multi_add_handle(multi.load(std::memory_order_relaxed), transfer->Handle()) != CURLM_OK) {
      HttpResponse failed;
      failed.failure = HttpFailure::Network;
      failed.error = "could not start the transfer";
      Deliver(out.id, std::move(failed));
      return;
    }
    running.emplace(out.id, std::move(transfer));
  }

  void Stop(std::uint64_t id, const char* why) {
    const auto it = running.find(id);
    if (it == running.end()) return;  // already finished; its result is on its way
    curl->multi_remove_handle(multi.load(std::memory_order_relaxed), it->second->Handle());
    Deliver(id, CurlTransfer::Cancelled(why));
    running.erase(it);
  }

  void CollectFinished() {
    CURLM* m = multi.load(std::memory_order_relaxed);
    int queued = 0;
    while (CURLMsg* message = curl->multi_info_read(m, &queued)) {
      if (message->msg != CURLMSG_DONE) continue;
      CurlTransfer* transfer = nullptr;
      curl->easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &transfer);
      const CURLcode code = message->data.result;
      curl->multi_remove_handle(m, message->easy_handle);
      const auto it = running.find(transfer->Id());
      Deliver(transfer->Id(), transfer->Finish(code));
      running.erase(it);
    }
  }

  // libcurl is loaded here, on the worker, at the first request, so that neither the constructor
  // nor the first frame waits for it.
  void Run() {
    {
      // Nothing to load for until the first request.
      std::unique_lock lock(mutex);
      workChanged.wait(lock, [this] { return stopping || !outgoing.empty(); });
      if (stopping) return;
    }
    std::string error;
    curl = CurlLibrary::Get(&error);
    CURLM* m = curl != nullptr ? curl->multi_init() : nullptr;
    if (m == nullptr) {
      RunWithoutLibrary(error.empty() ? "could not create the transfer pool" : error);
      return;
    }
    curl->multi_setopt(m, CURLMOPT_MAX_HOST_CONNECTIONS, MAX_CONNECTIONS_PER_HOST);
    multi.store(m, std::memory_order_release);
    for (;;) {
      std::vector<Outgoing> toStart;
      std::vector<std::uint64_t> toCancel;
      {
        std::lock_guard lock(mutex);
        if (stopping) break;
        toStart.swap(outgoing);
        toCancel.swap(cancels);
      }
      // Starting first means a cancel that followed its send in the same batch finds the transfer.
      for (auto& out : toStart) Start(std::move(out));
      for (const auto id : toCancel) Stop(id, "cancelled");
      int active = 0;
      curl->multi_perform(m, &active);
      CollectFinished();
      curl->multi_poll(m, nullptr, 0, WORKER_IDLE_WAIT_MS, nullptr);
    }
    for (auto& [id, transfer] : running) curl->multi_remove_handle(m, transfer->Handle());
    running.clear();
  }

  // Every request fails with why libcurl is not there; cancels have nothing to stop.
  void RunWithoutLibrary(const std::string& why) {
    std::unique_lock lock(mutex);
    for (;;) {
      workChanged.wait(lock, [this] { return stopping || !outgoing.empty(); });
      if (stopping) return;
      std::vector<Outgoing> failed;
      failed.swap(outgoing);
      cancels.clear();
      lock.unlock();
      for (const Outgoing& out : failed) {
        HttpResponse response;
        response.failure = HttpFailure::Network;
        response.error = why;
        Deliver(out.id, std::move(response));
      }
      lock.lock();
    }
  }
};

void HttpClient::GlobalInit() { (void)CurlLibrary::Get(); }

HttpClient::HttpClient(HttpClientOptions options) : impl_(std::make_unique<Impl>()) {
  impl_->options = std::move(options);
  impl_->worker = std::thread([impl = impl_.get()] { impl->Run(); });
}

HttpClient::~HttpClient() {
  {
    std::lock_guard lock(impl_->mutex);
    impl_->stopping = true;
  }
  impl_->Wake();
  impl_->worker.join();
  if (CURLM* m = impl_->multi.load()) impl_->curl->multi_cleanup(m);
  for (auto& [id, waiting] : impl_->waiting) {
    waiting.operation->cancel_ = nullptr;
    waiting.operation->Complete(CurlTransfer::Cancelled("the HTTP client shut down"));
  }
  HttpClient* self = this;
  defaultClient.compare_exchange_strong(self, nullptr);
}

std::shared_ptr<HttpOperation> HttpClient::Send(HttpRequest request, Completion onDone) {
  auto operation = std::make_shared<HttpOperation>();
  const std::uint64_t id = impl_->nextId++;
  operation->id_ = id;
  operation->cancel_ = [this](std::uint64_t which) { Cancel(which); };
  impl_->waiting.emplace(id, Impl::Waiting{operation, std::move(onDone)});
  {
    std::lock_guard lock(impl_->mutex);
    impl_->outgoing.push_back({id, std::move(request)});
  }
  impl_->Wake();
  return operation;
}

void HttpClient::Cancel(std::uint64_t id) {
  {
    std::lock_guard lock(impl_->mutex);
    impl_->cancels.push_back(id);
  }
  impl_->Wake();
}

std::size_t HttpClient::Poll() {
  // Called every frame: most find nothing, and should not pay for an empty batch.
  {
    std::lock_guard lock(impl_->mutex);
    if (impl_->delivered.empty()) return 0;
  }
  std::deque<Impl::Delivered> arrived;
  {
    std::lock_guard lock(impl_->mutex);
    arrived.swap(impl_->delivered);
  }
  std::size_t count = 0;
  for (auto& [id, response] : arrived) {
    const auto it = impl_->waiting.find(id);
    if (it == impl_->waiting.end()) continue;
    Impl::Waiting waiting = std::move(it->second);
    impl_->waiting.erase(it);
    waiting.operation->cancel_ = nullptr;
    waiting.operation->Complete(std::move(response));
    ++count;
    // A completion that throws ends only itself: the other replies of this poll still arrive.
    if (waiting.onDone) GuardEntry("HttpClient.onDone", [&] { waiting.onDone(waiting.operation->Response()); });
  }
  return count;
}

std::size_t HttpClient::Pending() const { return impl_->waiting.size(); }

bool HttpClient::WaitForResults(std::chrono::microseconds limit) {
  std::unique_lock lock(impl_->mutex);
  return impl_->deliveredChanged.wait_for(lock, limit, [this] { return !impl_->delivered.empty(); });
}

bool HttpClient::WaitForAllResults(std::chrono::microseconds limit) {
  // Every request sent is answered exactly once (a cancelled one with its cancellation), so all are
  // ready when as many results wait as requests do.
  const std::size_t sent = impl_->waiting.size();
  std::unique_lock lock(impl_->mutex);
  return impl_->deliveredChanged.wait_for(lock, limit, [this, sent] { return impl_->delivered.size() >= sent; });
}

HttpClient* HttpClient::Default() { return defaultClient.load(); }

void HttpClient::SetDefault(HttpClient* client) { defaultClient.store(client); }

HttpResponse HttpClient::Fetch(HttpRequest request, const HttpClientOptions& options, DownloadProgress progress) {
  CurlTransfer transfer(std::move(request), options);
  if (progress) transfer.OnProgress(std::move(progress));
  if (!transfer.Prepare()) return transfer.Failed();
  return transfer.Finish(transfer.Library()->easy_perform(transfer.Handle()));
}

HttpResponse HttpClient::Download(HttpRequest request, const std::filesystem::path& file,
                                  DownloadProgress progress, const HttpClientOptions& options) {
  std::filesystem::path partial = file;
  partial += ".part";
  std::FILE* out = std::fopen(partial.c_str(), "wb");
  if (out == nullptr) {
    HttpResponse failed;
    failed.failure = HttpFailure::File;
    failed.error = "could not open " + partial.string() + " for writing";
    return failed;
  }
  CurlTransfer transfer(std::move(request), options);
  transfer.WriteTo(out);
  if (progress) transfer.OnProgress(std::move(progress));
  HttpResponse response = transfer.Prepare() ? transfer.Finish(transfer.Library()->easy_perform(transfer.Handle()))
                                             : transfer.Failed();
  const bool closed = std::fclose(out) == 0;
  if (response.Ok() && !closed) {
    response.failure = HttpFailure::File;
    response.error = "could not finish writing " + partial.string();
  }
  std::error_code ignored;
  if (!response.Ok()) {
    std::filesystem::remove(partial, ignored);
    return response;
  }
  std::error_code renameError;
  std::filesystem::rename(partial, file, renameError);
  if (renameError) {
    std::filesystem::remove(partial, ignored);
    response.failure = HttpFailure::File;
    response.error = "could not move the download to " + file.string() + ": " + renameError.message();
  }
  return response;
}

}  // namespace sixths
