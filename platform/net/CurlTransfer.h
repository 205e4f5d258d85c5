// One libcurl easy handle configured from an HttpRequest, with the buffers its callbacks fill. Used
// only inside platform/net: HttpClient runs these on its worker, the blocking calls on the caller.
// Every handle gets the same safety settings: TLS verification, timeouts, redirect and size limits.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

#include "platform/net/CurlLibrary.h"
#include "platform/net/HttpRequest.h"
#include "platform/net/HttpResponse.h"

namespace sixths {

class CurlTransfer {
 public:
  // Receives bytes received and total bytes (0 while unknown); returning false cancels the transfer.
  using Progress = std::function<bool(std::uint64_t received, std::uint64_t total)>;

  CurlTransfer(HttpRequest request, const HttpClientOptions& options);
  ~CurlTransfer();
  CurlTransfer(const CurlTransfer&) = delete;
  CurlTransfer& operator=(const CurlTransfer&) = delete;

  // Sets every option on the handle. False when the request cannot be sent; Failed() then holds why.
  [[nodiscard]] bool Prepare();
  // Writes the body to `file` instead of memory; the size limit still applies. Call before Prepare.
  void WriteTo(std::FILE* file) { file_ = file; }
  void OnProgress(Progress progress) { progress_ = std::move(progress); }

  [[nodiscard]] CURL* Handle() const { return easy_; }
  // The loaded libcurl, nullptr when it could not be loaded (Prepare then fails with the reason).
  [[nodiscard]] const CurlLibrary* Library() const { return curl_; }
  [[nodiscard]] std::uint64_t Id() const { return id_; }
  void SetId(std::uint64_t id) { id_ = id; }

  // The response for a transfer that ended with `code`.
  [[nodiscard]] HttpResponse Finish(CURLcode code);
  // The response of a transfer that never ran or was stopped.
  [[nodiscard]] HttpResponse Failed() const { return prepareFailure_; }
  [[nodiscard]] static HttpResponse Cancelled(std::string why);

 private:
  static size_t OnBody(char* data, size_t size, size_t count, void* self);
  static size_t OnHeader(char* data, size_t size, size_t count, void* self);
  static int OnTransferInfo(void* self, curl_off_t total, curl_off_t received, curl_off_t, curl_off_t);
  void Fail(HttpFailure failure, std::string why);

  HttpRequest request_;
  HttpClientOptions options_;
  std::string loadError_;
  const CurlLibrary* curl_ = nullptr;
  CURL* easy_ = nullptr;
  curl_slist* headerList_ = nullptr;
  std::FILE* file_ = nullptr;
  Progress progress_;
  std::uint64_t id_ = 0;

  std::string body_;
  std::uint64_t bodyBytes_ = 0;
  bool oversize_ = false;
  bool fileError_ = false;
  bool progressCancelled_ = false;
  std::string statusText_;
  std::vector<std::pair<std::string, std::string>> headers_;
  char errorBuffer_[CURL_ERROR_SIZE] = {};
  HttpResponse prepareFailure_;
};

}  // namespace sixths
