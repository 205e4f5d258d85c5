/*
 * Gives fixed texts for the fetch enums, with "Unknown" for a value outside the enumerators.
 * RemoteConfigState writes the status and reason names into its JSON and matches them when
 * parsing, so changing one of those texts makes previously written states unreadable.
 */
#include "platform/sdk/RemoteConfigInfo.h"

namespace sixths {

std::string_view LastFetchStatusName(LastFetchStatus status) {
  switch (status) {
    case LastFetchStatus::Success: return "Success";
    case LastFetchStatus::Failure: return "Failure";
    case LastFetchStatus::Pending: return "Pending";
  }
  return "Unknown";
}

std::string_view FetchFailureReasonName(FetchFailureReason reason) {
  switch (reason) {
    case FetchFailureReason::Invalid: return "Invalid";
    case FetchFailureReason::Throttled: return "Throttled";
    case FetchFailureReason::Error: return "Error";
  }
  return "Unknown";
}

std::string_view TaskOutcomeName(TaskOutcome outcome) {
  switch (outcome) {
    case TaskOutcome::Completed: return "Completed";
    case TaskOutcome::Faulted: return "Faulted";
    case TaskOutcome::Cancelled: return "Cancelled";
  }
  return "Unknown";
}

}  // namespace sixths
