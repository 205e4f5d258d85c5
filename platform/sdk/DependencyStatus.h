// The outcome of the Firebase dependency check: available, or the reason it is not. Names are what
// logs and settings use ("Available", "UnavailableUpdating", ...).
#pragma once

#include <optional>
#include <string_view>

namespace sixths {

enum class DependencyStatus {
  Available,
  UnavailableDisabled,
  UnavailableInvalid,
  UnavailableMissing,
  UnavailablePermission,
  UnavailableUpdating,
  UnavailableUpdaterequired,
  UnavailableOther,
};

[[nodiscard]] std::string_view DependencyStatusName(DependencyStatus status);
[[nodiscard]] std::optional<DependencyStatus> DependencyStatusFromName(std::string_view name);

}  // namespace sixths
