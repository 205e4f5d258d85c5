// The placement text sent with every show: the remote value of "max_placement" (retrieved once the
// remote configuration is active), followed by "|" and the custom placements in insertion order.
// Before a retrieval it is "max_placement_invalid". Process-wide, main thread only.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace sixths {

class Placements {
 public:
  static constexpr std::string_view PLACEMENT_KEY_REMOTE = "max_placement";
  static constexpr std::string_view PLACEMENT_INVALID = "max_placement_invalid";
  // The kit's debug lines ("Retrieved placement: ", "Placement custom: "); off, as the kit ships.
  static inline bool isDebugLog = false;

  static void RetrievePlacements();
  static void Set(std::optional<std::string> plc);
  [[nodiscard]] static std::string Get();
  static void AddPlacementCustom(const std::string& placement, const std::string& identifier = {});

 private:
  static void EnsureResetHook();
  static void DebugLog(const std::string& line);
  [[nodiscard]] static std::string _GetPlacementsCust();

  static inline std::optional<std::string> _placementCurrent;
  static inline bool _isRetrieved = false;
  // Kept in insertion order; a replaced entry keeps its place.
  static inline std::vector<std::pair<std::string, std::string>> _placementsCustom;
};

}  // namespace sixths
