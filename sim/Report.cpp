/*
 * Turns a run summary into four line charts, a bar chart and an HTML page that shows them. Each
 * line chart is first built as plain data, which is then both drawn as SVG and written as CSV, so
 * the picture and the numbers share one source. The order of the variants in the summary fixes
 * their colours and columns, and the first variant is the one the others are compared with. PLplot
 * keeps its state globally, so one chart must be ended before the next is started. The page is
 * written last, once the files it shows are there.
 */
#include "sim/Report.h"

#include <plplot.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "sim/TextFile.h"

namespace sixths::sim {

namespace {

constexpr int CHART_WIDTH = 900;
constexpr int CHART_HEIGHT = 520;
constexpr int REVENUE_BINS = 25;
// Colour map 0: white page, black axes, then one colour per variant (repeating after ten).
constexpr int VARIANT_COLOURS = 10;
// The three arrays are read in parallel: entry i of each makes one colour. They need 2 +
// VARIANT_COLOURS = 12 entries, or ColourOf would point past the map.
constexpr PLINT RED[] = {255, 0, 31, 255, 44, 214, 148, 140, 227, 127, 188, 23};
constexpr PLINT GREEN[] = {255, 0, 119, 127, 160, 39, 103, 86, 119, 127, 189, 190};
constexpr PLINT BLUE[] = {255, 0, 180, 14, 44, 40, 189, 75, 194, 127, 34, 207};

// Skips the page and axis colours: variant 0 gets 2, variant 9 gets 11, and variant 10 is back at
// 2.
PLINT ColourOf(std::size_t variant) { return static_cast<PLINT>(2 + variant % VARIANT_COLOURS); }

struct Series {
  std::string name;
  std::vector<double> y;  // one value per x of the chart
};

// The values of x must ascend and, with steps set, be evenly spaced: drawing takes the axis range
// from the first and last x and the step width from the first two.
struct LineChart {
  std::string file;       // without extension: NAME.svg and NAME.csv
  std::string title;
  std::string xLabel;
  std::string yLabel;
  std::string xKey;       // the CSV's first column
  std::vector<double> x;
  std::vector<Series> series;
  bool steps = false;     // a histogram drawn as steps around each x
};

std::string Svg(const std::filesystem::path& dir, const std::string& name) { return (dir / (name + ".svg")).string(); }

// Sets device, file, page size, colours and panels before plinit, which opens the stream with
// them. The caller must finish with plend, which completes the file.
void StartChart(const std::string& file, PLINT subX, PLINT subY) {
  plsdev("svg");
  plsfnam(file.c_str());
  plspage(0, 0, CHART_WIDTH, CHART_HEIGHT, 0, 0);
  plscmap0(RED, GREEN, BLUE, static_cast<PLINT>(std::size(RED)));
  plssub(subX, subY);
  plinit();
  plfontld(1);
}

// Entry i takes ColourOf(i) and width 2, the same as the line drawn for series i, so the series
// must come in drawing order. The texts only borrow the names, so the series must stay unchanged
// until pllegend returns.
void Legend(const std::vector<Series>& series) {
  const std::size_t n = series.size();
  std::vector<PLINT> options(n, PL_LEGEND_LINE);
  std::vector<PLINT> colours(n);
  std::vector<PLINT> styles(n, 1);
  std::vector<PLFLT> widths(n, 2.0);
  std::vector<const char*> texts(n);
  for (std::size_t i = 0; i < n; ++i) {
    colours[i] = ColourOf(i);
    texts[i] = series[i].name.c_str();
  }
  PLFLT width = 0;
  PLFLT height = 0;
  pllegend(&width, &height, PL_LEGEND_BACKGROUND | PL_LEGEND_BOUNDING_BOX, PL_POSITION_TOP | PL_POSITION_RIGHT | PL_POSITION_INSIDE,
           0.02, 0.02, 0.08, 0, 1, 1, 0, 0, static_cast<PLINT>(n), options.data(), 1.0, 0.8, 2.0, 0.0, colours.data(),
           texts.data(), nullptr, nullptr, nullptr, nullptr, colours.data(), styles.data(), widths.data(), nullptr, nullptr,
           nullptr, nullptr);
}

void DrawLineChart(const LineChart& chart, const std::filesystem::path& dir) {
  double xMin = chart.x.empty() ? 0.0 : chart.x.front();
  double xMax = chart.x.empty() ? 1.0 : chart.x.back();
  double step = chart.x.size() > 1 ? chart.x[1] - chart.x[0] : 1.0;
  // A step reaches half a width to either side of its x, so the axis grows by that much: centres
  // 1, 2 and 3 need 0.5 to 3.5.
  if (chart.steps) {
    xMin -= step / 2;
    xMax += step / 2;
  }
  // A single x without steps, such as the retention of a one-day run, would give an axis of no
  // length; it gets a length of 1.
  if (xMax <= xMin) xMax = xMin + 1.0;
  double yMax = 0.0;
  for (const Series& s : chart.series) {
    for (const double y : s.y) yMax = std::max(yMax, y);
  }
  yMax = yMax > 0 ? yMax * 1.25 : 1.0;  // room for the legend
  StartChart(Svg(dir, chart.file), 1, 1);
  plcol0(1);
  plenv(xMin, xMax, 0.0, yMax, 0, 2);
  pllab(chart.xLabel.c_str(), chart.yLabel.c_str(), chart.title.c_str());
  plwidth(2.0);
  for (std::size_t i = 0; i < chart.series.size(); ++i) {
    const Series& s = chart.series[i];
    std::vector<PLFLT> x;
    std::vector<PLFLT> y;
    // A series may be shorter than x: its missing points are left off the drawing, while the CSV
    // writes 0 for them.
    for (std::size_t k = 0; k < s.y.size() && k < chart.x.size(); ++k) {
      if (chart.steps) {
        // Two points at the same height span the step. Neighbouring steps share an edge, so a
        // single line also draws the vertical parts: heights 0.2 at x 1 and 0.5 at x 2 give (0.5,
        // 0.2), (1.5, 0.2), (1.5, 0.5), (2.5, 0.5).
        x.push_back(chart.x[k] - step / 2);
        y.push_back(s.y[k]);
        x.push_back(chart.x[k] + step / 2);
        y.push_back(s.y[k]);
      } else {
        x.push_back(chart.x[k]);
        y.push_back(s.y[k]);
      }
    }
    plcol0(ColourOf(i));
    if (!x.empty()) plline(static_cast<PLINT>(x.size()), x.data(), y.data());
    // A series of one point has no visible line, so the marker is what shows it. Beyond 60 points
    // the line stands alone.
    if (!chart.steps && x.size() <= 60) plpoin(static_cast<PLINT>(x.size()), x.data(), y.data(), 17);
  }
  plwidth(1.0);
  plcol0(1);
  Legend(chart.series);
  plend();
}

Result<void> WriteChartCsv(const LineChart& chart, const std::filesystem::path& dir) {
  std::string csv = chart.xKey;
  for (const Series& s : chart.series) csv += "," + s.name;
  csv += "\n";
  for (std::size_t k = 0; k < chart.x.size(); ++k) {
    csv += fmt::format("{:.6g}", chart.x[k]);
    // Filling with 0 keeps the number of columns equal in all rows when a series is shorter than
    // x.
    for (const Series& s : chart.series) csv += fmt::format(",{:.6f}", k < s.y.size() ? s.y[k] : 0.0);
    csv += "\n";
  }
  return WriteText(dir / (chart.file + ".csv"), csv);
}

// The result indexes Metrics() and equally the metrics of a variant. The key must be one that
// Metrics() holds: an unknown one gives 0, the first metric, so a renamed key has to be renamed in
// the callers here too.
std::size_t MetricIndex(std::string_view key) {
  const std::vector<MetricDef>& metrics = Metrics();
  for (std::size_t m = 0; m < metrics.size(); ++m) {
    if (metrics[m].key == key) return m;
  }
  return 0;
}

// Bins are laid out in whole buckets, the integers that Distribution() counts in, and only the x
// values are converted to dollars. All variants share the same bins, so their curves can be
// compared point by point.
LineChart RevenueChart(const RunSummary& summary) {
  const std::size_t m = MetricIndex("revenue");
  const double unit = Metrics()[m].bucketUnit;
  std::int64_t top = 1;
  // Taking the 99th percentile rather than the maximum keeps a few very high revenues from
  // squeezing the other players into the first bins.
  for (const VariantSummary& v : summary.variants) top = std::max(top, v.metrics[m].Percentile(0.99));
  // Rounds up so that the bins reach past top: with top 101 the width is 125 / 25 = 5 and the bins
  // cover buckets 0 to 124, where a width of 4 would end at 99.
  const std::int64_t width = std::max<std::int64_t>(1, (top + REVENUE_BINS - 1) / REVENUE_BINS);
  LineChart chart{"revenue", "Revenue per player", "revenue per player ($)", "share of players", "revenue_bin_center", {}, {}, true};
  // The centre of the bin: with width 5, bin 2 lies at 10 + 2.5 = 12.5 buckets.
  for (int b = 0; b < REVENUE_BINS; ++b) chart.x.push_back((static_cast<double>(b * width) + width / 2.0) * unit);
  for (const VariantSummary& v : summary.variants) {
    Series s{v.name, std::vector<double>(REVENUE_BINS, 0.0)};
    // At least 1, so that a variant without counted players gives zeros and not a division by
    // zero.
    const auto players = static_cast<double>(std::max<std::int64_t>(1, v.metrics[m].Count()));
    for (const auto& [bucket, count] : v.metrics[m].Distribution()) {
      const auto bin = std::clamp<std::int64_t>(bucket / width, 0, REVENUE_BINS - 1);  // the last bin holds the tail
      s.y[static_cast<std::size_t>(bin)] += static_cast<double>(count) / players;
    }
    chart.series.push_back(std::move(s));
  }
  return chart;
}

LineChart ImpressionsChart(const RunSummary& summary) {
  LineChart chart{"impressions_by_minute", "Full-screen ads over session time", "minute of session time",
                  "impressions per player", "minute", {}, {}, false};
  // The longest variant sets the length of the axis; shorter ones keep zeros for the remaining
  // minutes. Starting at 1 leaves one point even when no variant has data.
  std::size_t minutes = 1;
  for (const VariantSummary& v : summary.variants) minutes = std::max(minutes, v.impressionsByMinuteSum.size());
  for (std::size_t k = 0; k < minutes; ++k) chart.x.push_back(static_cast<double>(k));
  for (const VariantSummary& v : summary.variants) {
    Series s{v.name, std::vector<double>(minutes, 0.0)};
    for (std::size_t k = 0; k < v.impressionsByMinuteSum.size(); ++k) {
      // Divides by all players of the variant, not by those still in a session at that minute, so
      // the values over all minutes add up to the mean per player: 90 impressions among 60 players
      // give 1.5.
      s.y[k] = v.players > 0 ? static_cast<double>(v.impressionsByMinuteSum[k]) / v.players : 0.0;
    }
    chart.series.push_back(std::move(s));
  }
  return chart;
}

LineChart RetentionChart(const RunSummary& summary) {
  LineChart chart{"retention", "Retention by day", "day", "share of players still playing", "day", {}, {}, false};
  for (int d = 0; d < summary.days; ++d) chart.x.push_back(d + 1);
  for (const VariantSummary& v : summary.variants) {
    Series s{v.name, {}};
    // The mean is a share of players as long as the accumulator receives 0 or 1 for each player.
    // Index 0 belongs to day 1.
    for (const Accumulator& day : v.retainedByDay) s.y.push_back(day.Mean());
    chart.series.push_back(std::move(s));
  }
  return chart;
}

// The axis runs from the lowest to the highest level in any variant, one step per level. This
// relies on Distribution() being ordered by level, as its first and last entries are taken as the
// extremes.
LineChart LevelChart(const RunSummary& summary) {
  const std::size_t m = MetricIndex("levels");
  std::int64_t low = 0;
  std::int64_t high = 1;
  // Needed because low starts at 0: taking the minimum right away would stretch the axis down to 0
  // even when every player got further. Without any data the range stays 0 to 1.
  bool first = true;
  for (const VariantSummary& v : summary.variants) {
    const auto& distribution = v.metrics[m].Distribution();
    if (distribution.empty()) continue;
    low = first ? distribution.begin()->first : std::min(low, distribution.begin()->first);
    high = first ? distribution.rbegin()->first : std::max(high, distribution.rbegin()->first);
    first = false;
  }
  LineChart chart{"levels", "Level reached", "level reached", "share of players", "level", {}, {}, true};
  for (std::int64_t level = low; level <= high; ++level) chart.x.push_back(static_cast<double>(level));
  for (const VariantSummary& v : summary.variants) {
    Series s{v.name, std::vector<double>(chart.x.size(), 0.0)};
    const auto players = static_cast<double>(std::max<std::int64_t>(1, v.metrics[m].Count()));
    for (const auto& [level, count] : v.metrics[m].Distribution()) {
      // The range above covers every level counted, so the index stays inside y: with low 3, level
      // 5 goes to slot 2.
      s.y[static_cast<std::size_t>(level - low)] = static_cast<double>(count) / players;
    }
    chart.series.push_back(std::move(s));
  }
  return chart;
}

// One panel per metric, a bar per variant with its 95% interval.
constexpr std::string_view SIDE_BY_SIDE[] = {"revenue", "interstitials", "rewarded", "levels"};

// Draws the panels and collects the CSV rows in the same loop, so both use the same means. The 2
// by 2 layout has room for the four keys of SIDE_BY_SIDE; a fifth would need a larger one.
Result<void> VariantsChart(const RunSummary& summary, const std::filesystem::path& dir) {
  std::string csv = "metric,variant,mean,ci95_low,ci95_high\n";
  StartChart(Svg(dir, "variants"), 2, 2);
  const auto count = static_cast<double>(summary.variants.size());
  for (const std::string_view key : SIDE_BY_SIDE) {
    const std::size_t m = MetricIndex(key);
    const MetricDef& metric = Metrics()[m];
    double top = 0.0;
    for (const VariantSummary& v : summary.variants) {
      // Includes the upper end of the interval, so that the error bars fit below the top and not
      // just the bars.
      top = std::max(top, (v.metrics[m].Mean() + v.metrics[m].HalfWidth95()) * metric.unit);
    }
    top = top > 0 ? top * 1.15 : 1.0;
    // This order matters: pladv moves to the next panel, plvsta sets its viewport, and plwind
    // gives that viewport its coordinates, one unit of x per variant.
    pladv(0);
    plvsta();
    plwind(0.0, count, 0.0, top);
    plcol0(1);
    // The x axis gets neither ticks nor numbers, as the variant names are written below it.
    plbox("bc", 0.0, 0, "bcnstv", 0.0, 0);
    plmtex("t", 1.0, 0.5, 0.5, std::string(metric.label).c_str());
    for (std::size_t i = 0; i < summary.variants.size(); ++i) {
      const VariantSummary& v = summary.variants[i];
      const double mean = v.metrics[m].Mean() * metric.unit;
      const double half = v.metrics[m].HalfWidth95() * metric.unit;
      const double left = static_cast<double>(i) + 0.2;
      const double right = static_cast<double>(i) + 0.8;
      PLFLT xs[] = {left, right, right, left};
      PLFLT ys[] = {0.0, 0.0, mean, mean};
      plcol0(ColourOf(i));
      plfill(4, xs, ys);
      plcol0(1);
      PLFLT centre[] = {static_cast<double>(i) + 0.5};
      // Cut at 0, where the axis starts; the CSV keeps the full interval. A mean of 0.3 with half
      // width 0.5 is drawn from 0 but written as -0.2.
      PLFLT low[] = {std::max(0.0, mean - half)};
      PLFLT high[] = {mean + half};
      plwidth(2.0);
      plerry(1, centre, low, high);
      plwidth(1.0);
      // The position is a fraction of the axis, not a coordinate: the second of two variants lies
      // at (1 + 0.5) / 2 = 0.75.
      plmtex("b", 1.2, (static_cast<double>(i) + 0.5) / count, 0.5, v.name.c_str());
      csv += fmt::format("{},{},{:.6f},{:.6f},{:.6f}\n", key, v.name, mean, mean - half, mean + half);
    }
  }
  plend();
  return WriteText(dir / "variants.csv", csv);
}

// Works for element text and for attributes in double quotes; single quotes pass unchanged, so
// attributes must not be written with them. A single pass over the input keeps the ampersands it
// adds from being escaped again.
std::string Escaped(std::string_view text) {
  std::string out;
  for (const char c : text) {
    switch (c) {
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '&': out += "&amp;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

// Uses the position in Metrics() as the row for both tables, and scales mean and half width by the
// metric's unit before combining them. Charts are linked by file name relative to the page, so the
// page must stay in their directory.
std::string Html(const RunSummary& summary, const std::vector<LineChart>& charts) {
  const std::vector<MetricDef>& metrics = Metrics();
  std::string html =
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>sixths simulate: report</title>\n"
      "<style>body{font-family:sans-serif;margin:2em;max-width:1000px}table{border-collapse:collapse;margin:1em 0}"
      "td,th{border:1px solid #ccc;padding:2px 8px;text-align:right}th:first-child,td:first-child{text-align:left}"
      "img{max-width:100%;border:1px solid #ddd;margin:0.5em 0}.noise{color:#888}</style>\n</head>\n<body>\n";
  html += fmt::format("<h1>Simulated players</h1>\n<p>{} players, {} days, seed {}. Variants:", summary.players, summary.days,
                      summary.seed);
  for (std::size_t i = 0; i < summary.variants.size(); ++i) {
    const VariantSummary& v = summary.variants[i];
    html += fmt::format("{} <b>{}</b> ({} players{})", i == 0 ? "" : ",", Escaped(v.name), v.players,
                        v.failed > 0 ? fmt::format(", {} failed", v.failed) : "");
  }
  html += ".</p>\n<h2>Means per player</h2>\n<table>\n<tr><th>metric</th>";
  for (const VariantSummary& v : summary.variants) html += fmt::format("<th>{} (95% interval)</th>", Escaped(v.name));
  html += "</tr>\n";
  for (std::size_t m = 0; m < metrics.size(); ++m) {
    html += fmt::format("<tr><td>{}</td>", Escaped(metrics[m].label));
    for (const VariantSummary& v : summary.variants) {
      const double mean = v.metrics[m].Mean() * metrics[m].unit;
      const double half = v.metrics[m].HalfWidth95() * metrics[m].unit;
      html += fmt::format("<td>{:.4f} [{:.4f}, {:.4f}]</td>", mean, mean - half, mean + half);
    }
    html += "</tr>\n";
  }
  html += "</table>\n<p>Percentiles (p10, p50, p90) are in <a href=\"summary.csv\">summary.csv</a> and "
          "<a href=\"summary.txt\">summary.txt</a>.</p>\n";
  // With a single variant there is nothing to compare, so this table and its link are left out.
  if (summary.variants.size() > 1) {
    html += fmt::format("<h2>Against {} (the same players)</h2>\n<p>Bold: the 95% interval of the difference excludes 0, "
                        "so it is larger than the noise.</p>\n<table>\n<tr><th>metric</th>",
                        Escaped(summary.variants.front().name));
    for (std::size_t v = 1; v < summary.variants.size(); ++v) {
      html += fmt::format("<th>{} minus {}</th>", Escaped(summary.variants[v].name), Escaped(summary.variants.front().name));
    }
    html += "</tr>\n";
    for (std::size_t m = 0; m < metrics.size(); ++m) {
      html += fmt::format("<tr><td>{}</td>", Escaped(metrics[m].label));
      for (std::size_t v = 1; v < summary.variants.size(); ++v) {
        const Accumulator& d = summary.variants[v].differences[m];
        const double mean = d.Mean() * metrics[m].unit;
        const double half = d.HalfWidth95() * metrics[m].unit;
        // The whole interval must lie on one side of 0: 0.05 with half width 0.03 gives 0.02 to
        // 0.08 and is bold, with 0.06 it reaches -0.01 and is not. A single difference says
        // nothing about the spread, hence at least two.
        const bool beyond = d.Count() >= 2 && (mean - half > 0 || mean + half < 0);
        const std::string cell = fmt::format("{:+.4f} [{:+.4f}, {:+.4f}]", mean, mean - half, mean + half);
        html += beyond ? fmt::format("<td><b>{}</b></td>", cell) : fmt::format("<td class=\"noise\">{}</td>", cell);
      }
      html += "</tr>\n";
    }
    html += "</table>\n<p>The numbers: <a href=\"differences.csv\">differences.csv</a>.</p>\n";
  }
  html += "<h2>Charts</h2>\n";
  html += "<h3>Variants side by side</h3>\n<img src=\"variants.svg\" alt=\"variants side by side\">\n"
          "<p><a href=\"variants.csv\">variants.csv</a></p>\n";
  for (const LineChart& chart : charts) {
    html += fmt::format("<h3>{}</h3>\n<img src=\"{}.svg\" alt=\"{}\">\n<p><a href=\"{}.csv\">{}.csv</a></p>\n",
                        Escaped(chart.title), chart.file, Escaped(chart.title), chart.file, chart.file);
  }
  html += "<p>Every player: <a href=\"players.jsonl\">players.jsonl</a>; the run: <a href=\"run.json\">run.json</a>.</p>\n"
          "</body>\n</html>\n";
  return html;
}

}  // namespace

// Stops at the first failure and returns it, leaving the files written so far in place.
Result<void> WriteReport(const RunSummary& summary, const std::filesystem::path& outDir) {
  const std::vector<LineChart> charts = {RevenueChart(summary), ImpressionsChart(summary), RetentionChart(summary),
                                         LevelChart(summary)};
  for (const LineChart& chart : charts) {
    DrawLineChart(chart, outDir);
    if (auto written = WriteChartCsv(chart, outDir); !written) return written;
  }
  if (auto written = VariantsChart(summary, outDir); !written) return written;
  for (const LineChart& chart : charts) {
    std::error_code ec;
    // DrawLineChart returns no result, so the drawn file itself is checked. The error code has to
    // be tested too: for a missing file file_size returns its largest value, not 0.
    if (std::filesystem::file_size(Svg(outDir, chart.file), ec) == 0 || ec) {
      return Error{fmt::format("{}: the chart was not drawn", Svg(outDir, chart.file))};
    }
  }
  return WriteText(outDir / "report.html", Html(summary, charts));
}

}  // namespace sixths::sim
