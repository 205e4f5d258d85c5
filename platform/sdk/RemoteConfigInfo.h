// What the remote-configuration service tells about its last fetch: when it succeeded, its status,
// why it failed and until when fetches are throttled. Read by the kit after every fetch.
#pragma once

#include <string_view>

#include "platform/engine/DateTime.h"

namespace sixths {

enum class LastFetchStatus { Success, Failure, Pending };
// Invalid: no failure to report (never fetched, or the last fetch did not fail).
enum class FetchFailureReason { Invalid, Throttled, Error };
// How a fetch task ended.
enum class TaskOutcome { Completed, Faulted, Cancelled };

struct RemoteConfigInfo {
  // The last successful fetch; the Unix epoch when there was none.
  DateTime fetchTime{DateTime::UNIX_EPOCH_TICKS, DateTimeKind::Utc};
  LastFetchStatus lastFetchStatus = LastFetchStatus::Failure;
  FetchFailureReason lastFetchFailureReason = FetchFailureReason::Invalid;
  // Fetches before this time are refused as throttled; the Unix epoch when not throttled.
  DateTime throttledEndTime{DateTime::UNIX_EPOCH_TICKS, DateTimeKind::Utc};
};

[[nodiscard]] std::string_view LastFetchStatusName(LastFetchStatus status);
[[nodiscard]] std::string_view FetchFailureReasonName(FetchFailureReason reason);
[[nodiscard]] std::string_view TaskOutcomeName(TaskOutcome outcome);

}  // namespace sixths
