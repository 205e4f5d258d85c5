/*
 * Writes the ads kit's prefixed log lines while the shared static switch is on.
 */
#include "kit/AdNetworks/IAdUnitCaller.h"

#include <string>

#include "platform/engine/Debug.h"

namespace sixths {

void IAdUnitCaller::Log(std::string_view line) {
  if (!isLogStatic) return;
  std::string text(LOG_PREFIX);
  text += line;
  Debug::Log(text);
}

}  // namespace sixths
