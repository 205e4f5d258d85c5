/*
 * Wraps the dlfcn calls, turning a failed load into a null handle plus readable text.
 */
#include "platform/engine/SharedLibrary.h"

#include <dlfcn.h>

namespace sixths::SharedLibrary {

void* Open(const char* fileName, std::string& error) {
  void* handle = dlopen(fileName, RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    // Reading dlerror clears it, so the message is fetched once and kept.
    const char* why = dlerror();
    error = std::string("cannot load ") + fileName + ": " + (why ? why : "unknown error");
  }
  return handle;
}

void* Symbol(void* handle, const char* name) { return dlsym(handle, name); }

void Close(void* handle) {
  if (handle != nullptr) dlclose(handle);
}

}  // namespace sixths::SharedLibrary
