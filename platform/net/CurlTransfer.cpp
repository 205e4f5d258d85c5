#include "platform/net/CurlTransfer.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <string_view>

namespace sixths {
namespace {

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() &&
         std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
           return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
         });
}

// The result is a view into the caller's characters, so OnHeader copies it into a string before
// libcurl reuses its buffer. Text that is all whitespace comes back empty.
std::string_view Trim(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  return text;
}

// Codes not listed become Network. That includes the write error that follows when OnBody refuses
// data, which is why Finish looks at its own flags before calling this.
HttpFailure FailureOf(CURLcode code) {
  switch (code) {
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT:
      return HttpFailure::InvalidRequest;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
      return HttpFailure::Resolve;
    case CURLE_COULDNT_CONNECT:
      return HttpFailure::Refused;
    case CURLE_OPERATION_TIMEDOUT:
      return HttpFailure::Timeout;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_SSL_ENGINE_INITFAILED:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_SHUTDOWN_FAILED:
    case CURLE_USE_SSL_FAILED:
      return HttpFailure::Tls;
    case CURLE_TOO_MANY_REDIRECTS:
      return HttpFailure::TooManyRedirects;
    case CURLE_FILESIZE_EXCEEDED:
      return HttpFailure::Oversize;
    case CURLE_BAD_CONTENT_ENCODING:
      return HttpFailure::Decoding;
    case CURLE_ABORTED_BY_CALLBACK:
      return HttpFailure::Cancelled;
    default:
      return HttpFailure::Network;
  }
}

}  // namespace

// Get writes the reason into loadError_ while curl_ is being initialised, so loadError_ must stay
// declared before curl_. A missing library or handle is reported later, by Prepare.
CurlTransfer::CurlTransfer(HttpRequest request, const HttpClientOptions& options)
    : request_(std::move(request)), options_(options), curl_(CurlLibrary::Get(&loadError_)) {
  if (curl_ != nullptr) easy_ = curl_->easy_init();
}

// The handle goes before the header list it still points to. A handle added to a multi pool has to
// be removed from it before this runs.
CurlTransfer::~CurlTransfer() {
  if (curl_ == nullptr) return;
  if (easy_ != nullptr) curl_->easy_cleanup(easy_);
  curl_->slist_free_all(headerList_);
}

void CurlTransfer::Fail(HttpFailure failure, std::string why) {
  prepareFailure_ = HttpResponse{};
  prepareFailure_.failure = failure;
  prepareFailure_.error = std::move(why);
}

HttpResponse CurlTransfer::Cancelled(std::string why) {
  HttpResponse response;
  response.failure = HttpFailure::Cancelled;
  response.error = std::move(why);
  return response;
}

// Each failed check leaves its reason through Fail. Call this once per object, since a second call
// would append the headers again.
bool CurlTransfer::Prepare() {
  if (curl_ == nullptr) {
    Fail(HttpFailure::Network, loadError_);
    return false;
  }
  if (easy_ == nullptr) {
    Fail(HttpFailure::Network, "could not create a transfer handle");
    return false;
  }
  const bool https = StartsWithNoCase(request_.url, "https://");
  if (!https && !StartsWithNoCase(request_.url, "http://")) {
    Fail(HttpFailure::InvalidRequest, fmt::format("not an http or https address: \"{}\"", request_.url));
    return false;
  }
  // A zero or negative timeout is replaced, because libcurl takes a total timeout of 0 as no
  // limit.
  if (request_.connectTimeout.count() <= 0) request_.connectTimeout = HttpRequest::DEFAULT_CONNECT_TIMEOUT;
  if (request_.totalTimeout.count() <= 0) request_.totalTimeout = HttpRequest::DEFAULT_TOTAL_TIMEOUT;

  for (const auto& [name, value] : request_.headers) {
    // A line break would end this header and begin another, and a colon in the name would move
    // where the value starts.
    if (name.empty() || name.find_first_of(":\r\n") != std::string::npos ||
        value.find_first_of("\r\n") != std::string::npos) {
      Fail(HttpFailure::InvalidRequest, fmt::format("header \"{}\" is not a valid header", name));
      return false;
    }
    // "Name;" is how libcurl sends a header with an empty value.
    const std::string line = value.empty() ? name + ";" : name + ": " + value;
    headerList_ = curl_->slist_append(headerList_, line.c_str());
  }
  if (request_.method == HttpRequest::Method::Post) {
    // Without this libcurl waits for "100 Continue" before sending larger bodies.
    headerList_ = curl_->slist_append(headerList_, "Expect:");
  }

  CURL* h = easy_;
  curl_->easy_setopt(h, CURLOPT_URL, request_.url.c_str());
  // Keeps libcurl from using signals for its timeouts, which do not suit a process with several
  // threads.
  curl_->easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  curl_->easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
  // A redirect never leaves https for plain http.
  curl_->easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, https ? "https" : "http,https");
  curl_->easy_setopt(h, CURLOPT_FOLLOWLOCATION, request_.maxRedirects > 0 ? 1L : 0L);
  // A negative count is raised to 0 because libcurl reads -1 as unlimited. With 0, following is
  // off and Finish receives the redirect reply itself.
  curl_->easy_setopt(h, CURLOPT_MAXREDIRS, std::max(0L, request_.maxRedirects));
  curl_->easy_setopt(h, CURLOPT_ACCEPT_ENCODING, "");  // every encoding this libcurl decodes
  curl_->easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_->easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!options_.caFile.empty()) curl_->easy_setopt(h, CURLOPT_CAINFO, options_.caFile.c_str());
  curl_->easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(request_.connectTimeout.count()));
  curl_->easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(request_.totalTimeout.count()));
  // Refuses early when the server announces a longer body; OnBody enforces the limit on what arrives.
  curl_->easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request_.maxBodyBytes));
  curl_->easy_setopt(h, CURLOPT_USERAGENT, options_.userAgent.c_str());
  curl_->easy_setopt(h, CURLOPT_HTTPHEADER, headerList_);
  curl_->easy_setopt(h, CURLOPT_ERRORBUFFER, errorBuffer_);
  curl_->easy_setopt(h, CURLOPT_WRITEFUNCTION, &CurlTransfer::OnBody);
  curl_->easy_setopt(h, CURLOPT_WRITEDATA, this);
  curl_->easy_setopt(h, CURLOPT_HEADERFUNCTION, &CurlTransfer::OnHeader);
  curl_->easy_setopt(h, CURLOPT_HEADERDATA, this);
  curl_->easy_setopt(h, CURLOPT_PRIVATE, this);
  // OnProgress has to be called before this point, or no callback is installed. libcurl also
  // leaves progress reports off until NOPROGRESS is 0.
  if (progress_) {
    curl_->easy_setopt(h, CURLOPT_XFERINFOFUNCTION, &CurlTransfer::OnTransferInfo);
    curl_->easy_setopt(h, CURLOPT_XFERINFODATA, this);
    curl_->easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
  }
  if (request_.method == HttpRequest::Method::Post) {
    curl_->easy_setopt(h, CURLOPT_POST, 1L);
    // libcurl keeps this pointer without copying the body, so request_ must stay unchanged until
    // the transfer ends. The explicit size lets the body contain zero bytes.
    curl_->easy_setopt(h, CURLOPT_POSTFIELDS, request_.body.data());
    curl_->easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request_.body.size()));
  } else {
    curl_->easy_setopt(h, CURLOPT_HTTPGET, 1L);
  }
  return true;
}

// The limit counts decoded bytes and refuses a whole chunk: with a limit of 1000 and 900 stored, a
// chunk of 200 is dropped and 900 remain.
size_t CurlTransfer::OnBody(char* data, size_t size, size_t count, void* self) {
  auto& t = *static_cast<CurlTransfer*>(self);
  const size_t bytes = size * count;
  // Chunked and compressed bodies pass libcurl's own size check, so the limit is enforced here.
  if (t.bodyBytes_ + bytes > t.request_.maxBodyBytes) {
    // Returning fewer bytes than were delivered makes libcurl abort with a plain write error, so
    // the flag keeps the real cause for Finish.
    t.oversize_ = true;
    return 0;
  }
  t.bodyBytes_ += bytes;
  if (t.file_ != nullptr) {
    if (std::fwrite(data, 1, bytes, t.file_) != bytes) {
      t.fileError_ = true;
      return 0;
    }
  } else {
    t.body_.append(data, bytes);
  }
  return bytes;
}

size_t CurlTransfer::OnHeader(char* data, size_t size, size_t count, void* self) {
  auto& t = *static_cast<CurlTransfer*>(self);
  const size_t bytes = size * count;
  const std::string_view line = Trim(std::string_view(data, bytes));
  if (StartsWithNoCase(line, "HTTP/")) {
    // A new status line: an interim or redirect reply came before, so start over.
    t.headers_.clear();
    t.statusText_.clear();
    const auto firstSpace = line.find(' ');
    if (firstSpace != std::string_view::npos) {
      // "HTTP/1.1 404 Not Found" has its second space at index 12, which gives "Not Found".
      // "HTTP/2 200" has none, so the text stays empty and Finish supplies a name.
      const auto secondSpace = line.find(' ', firstSpace + 1);
      if (secondSpace != std::string_view::npos) t.statusText_ = std::string(Trim(line.substr(secondSpace + 1)));
    }
    return bytes;
  }
  const auto colon = line.find(':');
  // Skips the blank line that ends the headers. Only the first colon splits, so "Date: 10:30"
  // keeps "10:30", and a repeated name adds another entry.
  if (colon != std::string_view::npos && colon > 0) {
    t.headers_.emplace_back(std::string(Trim(line.substr(0, colon))), std::string(Trim(line.substr(colon + 1))));
  }
  return bytes;
}

int CurlTransfer::OnTransferInfo(void* self, curl_off_t total, curl_off_t received, curl_off_t, curl_off_t) {
  auto& t = *static_cast<CurlTransfer*>(self);
  if (!t.progress_(static_cast<std::uint64_t>(std::max<curl_off_t>(0, received)),
                   static_cast<std::uint64_t>(std::max<curl_off_t>(0, total)))) {
    t.progressCancelled_ = true;
    return 1;
  }
  return 0;
}

HttpResponse CurlTransfer::Finish(CURLcode code) {
  HttpResponse response;
  long status = 0;
  curl_->easy_getinfo(easy_, CURLINFO_RESPONSE_CODE, &status);
  response.status = status;
  char* effective = nullptr;
  if (curl_->easy_getinfo(easy_, CURLINFO_EFFECTIVE_URL, &effective) == CURLE_OK && effective != nullptr) {
    response.effectiveUrl = effective;
  }
  curl_->easy_getinfo(easy_, CURLINFO_TOTAL_TIME, &response.elapsedSeconds);
  response.statusText = statusText_.empty() && status != 0 ? std::string(HttpStatusName(status)) : statusText_;
  response.headers = std::move(headers_);

  if (code != CURLE_OK) {
    if (oversize_ || code == CURLE_FILESIZE_EXCEEDED) {
      response.failure = HttpFailure::Oversize;
      response.error = fmt::format("reply body larger than {} bytes", request_.maxBodyBytes);
    } else if (fileError_) {
      response.failure = HttpFailure::File;
      response.error = "could not write the downloaded file";
    } else if (progressCancelled_) {
      response.failure = HttpFailure::Cancelled;
      response.error = "cancelled";
    } else {
      response.failure = FailureOf(code);
      response.error = errorBuffer_[0] != '\0' ? std::string(errorBuffer_) : std::string(curl_->easy_strerror(code));
      // TLS library errors come as bare codes (its error strings are not loaded): say which step failed.
      if (response.failure == HttpFailure::Tls && errorBuffer_[0] != '\0') {
        response.error = std::string(curl_->easy_strerror(code)) + ": " + response.error;
      }
    }
    return response;
  }
  response.body = std::move(body_);
  // A redirect that ends here was not followed (no Location, or redirects refused): the caller did
  // not get what it asked for, so it fails like any other status that is not a success.
  if (status >= 300) {
    response.failure = HttpFailure::HttpStatus;
    response.error = fmt::format("HTTP {} {}", status, response.statusText);
  }
  return response;
}

}  // namespace sixths
