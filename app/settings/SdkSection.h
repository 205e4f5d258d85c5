// Settings section "sdk": how the service stand-ins behave (fill rate, latencies, failures, installed apps).
// Each field is read in Read by its JSON key; a key that Read does not read is reported as unknown.
#pragma once

#include <cmath>

#include "app/SettingsReader.h"
#include "platform/sdk/DesktopAdvertisingIdPlugin.h"

namespace sixths {

// "sdk.advertisingId": how the advertising-id plugin stand-in answers.
struct AdvertisingIdRecord {
  // The first this many requests are answered with an error.
  int errorsFirst = 0;
  // Real seconds from a request to its answer.
  float delaySeconds = 0.f;
  // The plugin takes requests and never answers.
  bool neverAnswer = false;

  void Read(SettingsReader& reader) {
    reader.Read("errorsFirst", errorsFirst);
    reader.Read("delaySeconds", delaySeconds);
    reader.Read("neverAnswer", neverAnswer);
    if (errorsFirst < 0) reader.Invalid("errorsFirst", "must be 0 or more");
    if (!std::isfinite(delaySeconds) || delaySeconds < 0.f) reader.Invalid("delaySeconds", "must be 0 or more seconds");
  }
  [[nodiscard]] DesktopAdvertisingIdPlugin::Options Options() const { return {errorsFirst, delaySeconds, neverAnswer}; }
};

struct SdkSection {
  AdvertisingIdRecord advertisingId;

  void Read(SettingsReader& reader) { reader.Read("advertisingId", advertisingId); }
};

}  // namespace sixths
