/*
 * Keeps one process-wide placement text in static members and builds it on request from a remote
 * part and a custom part. RetrievePlacements feeds the remote part through Set, at once or when
 * the configuration reports its update, and Get joins the two. Custom entries may be added before
 * or after retrieval, since Get reads them afresh on each call.
 */
#include "kit/AdNetworks/Placements.h"

#include <algorithm>

#include "kit/AdNetworks/AdsRemoteValues.h"
#include "platform/engine/Debug.h"
#include "platform/engine/Engine.h"

namespace sixths {

void Placements::EnsureResetHook() {
  // The static initialiser runs its lambda once per process, so repeated calls add a single hook.
  static const bool hooked = [] {
    Engine::AddResetHook([] {
      _placementCurrent.reset();
      _isRetrieved = false;
      _placementsCustom.clear();
    });
    return true;
  }();
  (void)hooked;
}

void Placements::DebugLog(const std::string& line) {
  if (isDebugLog) Debug::Log("### [DEBUG]: " + line);
}

void Placements::RetrievePlacements() {
  EnsureResetHook();
  IAdsRemoteValues* remote = AdsRemoteValues::Current();
  if (remote == nullptr) return;
  if (remote->IsUpdated()) {
    Set(remote->GetText(std::string(PLACEMENT_KEY_REMOTE)));
    return;
  }
  remote->WhenUpdated([] { RetrievePlacements(); });
}

void Placements::Set(std::optional<std::string> plc) {
  EnsureResetHook();
  // Set even for an empty optional: Get then returns an empty remote part plus the customs, not
  // PLACEMENT_INVALID.
  _isRetrieved = true;
  _placementCurrent = std::move(plc);
  DebugLog("Retrieved placement: " + _placementCurrent.value_or(""));
}

std::string Placements::Get() {
  if (!_isRetrieved) return std::string(PLACEMENT_INVALID);
  return _placementCurrent.value_or("") + _GetPlacementsCust();
}

void Placements::AddPlacementCustom(const std::string& placement, const std::string& identifier) {
  EnsureResetHook();
  // The generated id is the current entry count: with two entries stored, the next unnamed one
  // becomes plc_2.
  const std::string id = identifier.empty() ? "plc_" + std::to_string(_placementsCustom.size()) : identifier;
  auto found = std::find_if(_placementsCustom.begin(), _placementsCustom.end(),
                            [&](const auto& entry) { return entry.first == id; });
  if (found != _placementsCustom.end()) found->second = placement;
  else _placementsCustom.emplace_back(id, placement);
}

std::string Placements::_GetPlacementsCust() {
  std::string part;
  if (!_placementsCustom.empty()) {
    // Entries x and y give "|x y"; without entries the bar is left out too.
    part = "|";
    for (std::size_t i = 0; i < _placementsCustom.size(); ++i) {
      if (i > 0) part += ' ';
      part += _placementsCustom[i].second;
    }
  }
  DebugLog("Placement custom: " + part);
  return part;
}

}  // namespace sixths
