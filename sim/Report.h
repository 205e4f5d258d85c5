// DIR/report.html: the summary's tables and the charts (SVG files drawn by PLplot beside it), with
// the numbers behind every chart as a CSV file of the same name.
#pragma once

#include <filesystem>

#include "platform/engine/Result.h"
#include "sim/Summary.h"

namespace sixths::sim {

// Writes revenue.svg, impressions_by_minute.svg, retention.svg, levels.svg, variants.svg, their
// CSV files and report.html into outDir.
[[nodiscard]] Result<void> WriteReport(const RunSummary& summary, const std::filesystem::path& outDir);

}  // namespace sixths::sim
