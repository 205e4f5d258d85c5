/*
 * Keeps one set of server addresses for the whole process behind a mutex; readers get their own
 * copy.
 */
#include "platform/net/ServerAddresses.h"

#include <mutex>

namespace sixths {
namespace {

std::mutex mutex;
ServerAddresses current;

}  // namespace

ServerAddresses ServerAddresses::Get() {
  std::lock_guard lock(mutex);
  return current;
}

void ServerAddresses::Set(ServerAddresses addresses) {
  std::lock_guard lock(mutex);
  current = std::move(addresses);
}

}  // namespace sixths
