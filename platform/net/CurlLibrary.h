// libcurl, loaded at run time the first time a transfer needs it rather than by the dynamic linker
// at start-up: with its protocol, TLS, name and authentication libraries it is about a third of
// the libraries a start would otherwise map and relocate before the first frame. The first call
// loads it and runs curl_global_init, on whichever thread asks (a worker, as a rule); later calls
// only read. The library stays loaded for the rest of the process.
#pragma once

#include <curl/curl.h>

#include <string>

namespace sixths {

struct CurlLibrary {
  static constexpr const char* FILE_NAME = "libcurl.so.4";

  // The loaded library, or nullptr when it cannot be loaded (the reason in `error`, if given).
  // Thread safe.
  [[nodiscard]] static const CurlLibrary* Get(std::string* error = nullptr);
  // Loads `fileName` and runs curl_global_init: false with the reason in `error` when the file
  // cannot be loaded, lacks a function or does not start. Get() does this once, for FILE_NAME.
  [[nodiscard]] bool Open(const char* fileName, std::string& error);

  CURLcode (*global_init)(long flags) = nullptr;
  CURL* (*easy_init)() = nullptr;
  void (*easy_cleanup)(CURL*) = nullptr;
  CURLcode (*easy_setopt)(CURL*, CURLoption, ...) = nullptr;
  CURLcode (*easy_getinfo)(CURL*, CURLINFO, ...) = nullptr;
  CURLcode (*easy_perform)(CURL*) = nullptr;
  const char* (*easy_strerror)(CURLcode) = nullptr;
  curl_slist* (*slist_append)(curl_slist*, const char*) = nullptr;
  void (*slist_free_all)(curl_slist*) = nullptr;
  CURLM* (*multi_init)() = nullptr;
  CURLMcode (*multi_cleanup)(CURLM*) = nullptr;
  CURLMcode (*multi_setopt)(CURLM*, CURLMoption, ...) = nullptr;
  CURLMcode (*multi_add_handle)(CURLM*, CURL*) = nullptr;
  CURLMcode (*multi_remove_handle)(CURLM*, CURL*) = nullptr;
  CURLMcode (*multi_perform)(CURLM*, int*) = nullptr;
  CURLMcode (*multi_poll)(CURLM*, curl_waitfd*, unsigned, int, int*) = nullptr;
  CURLMcode (*multi_wakeup)(CURLM*) = nullptr;
  CURLMsg* (*multi_info_read)(CURLM*, int*) = nullptr;
};

}  // namespace sixths
