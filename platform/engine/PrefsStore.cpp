/*
 * Gives each preference kind its fixed text, and "?" for a value outside the enum.
 */
#include "platform/engine/PrefsStore.h"

namespace sixths {

std::string_view KindName(PrefKind kind) {
  switch (kind) {
    case PrefKind::Int:
      return "int";
    case PrefKind::Float:
      return "float";
    case PrefKind::String:
      return "string";
  }
  return "?";
}

}  // namespace sixths
