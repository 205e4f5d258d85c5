/*
 * Performs blocking GET requests and turns each outcome into a Result. The calls that return a
 * body go through Fetch, which keeps it in memory, while SaveLinkToFile streams to disk. Both
 * routes share MakeRequest for the limits and Failed for the error text. Only the text calls
 * decode what arrives.
 */
#include "kit/TarnKit/NetworkManager.h"

#include <fmt/format.h>

#include "kit/core/TextEncoding.h"
#include "platform/net/HttpClient.h"

namespace sixths::TarnKit {

namespace {

enum class Identify { AsBrowser, AsClient };

HttpRequest MakeRequest(const std::string& uri, Identify identify) {
  HttpRequest request = HttpRequest::Get(uri);
  // An AsClient request gets no User-Agent header from this code.
  if (identify == Identify::AsBrowser) request.Header("User-Agent", NetworkManager::USER_AGENT);
  request.maxBodyBytes = NetworkManager::MAX_BODY_BYTES;
  request.totalTimeout = NetworkManager::TOTAL_TIMEOUT;
  return request;
}

// The operation is the public method's name, so a message reads "NetworkManager.GetWWW: (uri)
// failed: (error)".
Error Failed(const char* operation, const std::string& uri, const HttpResponse& response) {
  return Error{fmt::format("NetworkManager.{}: {} failed: {}", operation, uri, response.error)};
}

Result<std::string> Fetch(const char* operation, const std::string& uri, Identify identify) {
  const HttpResponse response = HttpClient::Fetch(MakeRequest(uri, identify));
  if (!response.Ok()) return Failed(operation, uri, response);
  return response.body;
}

std::string DecodeText(const std::string& body) {
  return TextEncoding::DecodeWithByteOrderMark(
      {reinterpret_cast<const std::uint8_t*>(body.data()), body.size()});
}

}  // namespace

Result<std::string> NetworkManager::GetWWW(const std::string& uri) {
  auto body = Fetch("GetWWW", uri, Identify::AsBrowser);
  if (!body) return body;
  return DecodeText(body.Value());
}

Result<void> NetworkManager::SaveLinkToFile(const std::string& uri, const std::filesystem::path& path) {
  HttpRequest request = MakeRequest(uri, Identify::AsBrowser);
  // Replaces the 64 MiB limit from MakeRequest with the 2 GiB one, as this body goes to a file and
  // is not held in memory.
  request.maxBodyBytes = MAX_FILE_BYTES;
  const HttpResponse response = HttpClient::Download(std::move(request), path);
  if (!response.Ok()) return Failed("SaveLinkToFile", uri, response);
  return {};
}

Result<std::string> NetworkManager::DownloadString(const std::string& uri) {
  auto body = Fetch("DownloadString", uri, Identify::AsClient);
  if (!body) return body;
  return DecodeText(body.Value());
}

Result<std::vector<std::uint8_t>> NetworkManager::DownloadBytes(const std::string& uri) {
  auto body = Fetch("DownloadBytes", uri, Identify::AsClient);
  // The result type differs from that of Fetch, so the error is rebuilt around the same message.
  if (!body) return Error{body.ErrorMessage()};
  const std::string& bytes = body.Value();
  // The bytes stay as received, with any byte-order mark kept. Each char converts modulo 256, so a
  // signed -1 becomes 255.
  return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

}  // namespace sixths::TarnKit
