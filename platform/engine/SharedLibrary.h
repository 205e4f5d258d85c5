// Loading a shared library at run time and finding its functions by name, for the libraries a start
// does not need before its first frame (libcurl, libcrypto).
#pragma once

#include <string>

namespace sixths::SharedLibrary {

// dlopen with the symbols kept local; nullptr with `error` saying why.
[[nodiscard]] void* Open(const char* fileName, std::string& error);
[[nodiscard]] void* Symbol(void* handle, const char* name);
void Close(void* handle);

// Fills `function` with the library's `name`; the first name not found goes to `missing`, so that a
// series of look-ups reports the first gap.
template <typename F>
void Find(void* handle, const char* name, F& function, std::string& missing) {
  function = reinterpret_cast<F>(Symbol(handle, name));
  if (function == nullptr && missing.empty()) missing = name;
}

}  // namespace sixths::SharedLibrary
