#include "kit/TarnKit/TarnDebug.h"

#include <string>

#include "platform/engine/Debug.h"

namespace sixths::TarnKit {

namespace {

// The engine has normal and error lines only, so a warning is a normal line.
std::string Line(std::string_view msg) { return std::string(TarnDebug::PREFIX) + std::string(msg); }

}  // namespace

void TarnDebug::Log(std::string_view msg) {
  if (isLog) Debug::Log(Line(msg));
}

void TarnDebug::LogWarning(std::string_view msg) {
  if (isLog) Debug::Log(Line(msg));
}

void TarnDebug::LogError(std::string_view msg) {
  if (isLog) Debug::LogError(Line(msg));
}

}  // namespace sixths::TarnKit
