/*
 * Translates dependency statuses to names and back by searching one shared table, so the two
 * directions can't disagree.
 */
#include "platform/sdk/DependencyStatus.h"

#include <array>
#include <utility>

namespace sixths {
namespace {

// A status needs a row here to be found in either direction, and the array size has to grow with
// the rows.
constexpr std::array<std::pair<DependencyStatus, std::string_view>, 8> NAMES = {{
    {DependencyStatus::Available, "Available"},
    {DependencyStatus::UnavailableDisabled, "UnavailableDisabled"},
    {DependencyStatus::UnavailableInvalid, "UnavailableInvalid"},
    {DependencyStatus::UnavailableMissing, "UnavailableMissing"},
    {DependencyStatus::UnavailablePermission, "UnavailablePermission"},
    {DependencyStatus::UnavailableUpdating, "UnavailableUpdating"},
    {DependencyStatus::UnavailableUpdaterequired, "UnavailableUpdaterequired"},
    {DependencyStatus::UnavailableOther, "UnavailableOther"},
}};

}  // namespace

std::string_view DependencyStatusName(DependencyStatus status) {
  for (const auto& [value, name] : NAMES) {
    if (value == status) return name;
  }
  // Reached only for a value that has no row.
  return "UnavailableOther";
}

std::optional<DependencyStatus> DependencyStatusFromName(std::string_view name) {
  for (const auto& [value, text] : NAMES) {
    if (text == name) return value;
  }
  // The match is exact and case-sensitive: "available" gives nullopt.
  return std::nullopt;
}

}  // namespace sixths
