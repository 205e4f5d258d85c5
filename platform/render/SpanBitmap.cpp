#include "platform/render/SpanBitmap.h"

#include <algorithm>
#include <atomic>
#include <functional>

namespace sixths {
namespace {

std::atomic<std::uint64_t> lastSerial{0};

// Opaque runs of one colour at least this long are kept as a colour: shorter ones are copied
// faster than they are filled.
constexpr std::uint32_t MIN_FILL_RUN = 32;
// A bitmap is kept as runs when that stores at most this share of its pixels; below that, the
// turned and scaled blits' need of every texel is not worth a second layout.
constexpr std::size_t PACK_WHEN_AT_MOST_PERCENT = 50;

}  // namespace

std::uint64_t NewBitmapSerial() { return lastSerial.fetch_add(1, std::memory_order_relaxed) + 1; }

SpanBitmap SpanBitmap::FromStraight(const RasterImage& image, Rgba tint) {
  return FromRows(image, tint, [&image](int y, std::uint32_t* row) {
    std::copy_n(image.pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width),
                image.width, row);
  });
}

SpanBitmap SpanBitmap::FromRows(const RasterImage& placement, Rgba tint,
                                const std::function<void(int y, std::uint32_t* row)>& straightRow) {
  SpanBitmap out;
  out.width_ = placement.width;
  out.height_ = placement.height;
  out.left_ = placement.left;
  out.top_ = placement.top;
  out.serial_ = NewBitmapSerial();
  const std::size_t width = static_cast<std::size_t>(std::max(placement.width, 0));
  const std::size_t area = width * static_cast<std::size_t>(std::max(placement.height, 0));
  std::vector<std::uint32_t> row(width);
  const auto premultiplyRow = [&](int y) {
    straightRow(y, row.data());
    for (std::uint32_t& p : row) {
      const std::uint32_t a = p >> 24;
      const std::uint32_t r = ((p >> 16) & 0xFF) * tint.r / 255 * a / 255;
      const std::uint32_t g = ((p >> 8) & 0xFF) * tint.g / 255 * a / 255;
      const std::uint32_t b = (p & 0xFF) * tint.b / 255 * a / 255;
      p = a << 24 | r << 16 | g << 8 | b;
    }
  };

  // One row at a time: its runs, with the long single-coloured stretches of opaque runs split out
  // as fills, and the other runs' pixels stored packed. Once the pixels outside fills pass the share
  // that keeps a bitmap packed, it turns dense (every pixel) for the rest, so a picture is never
  // held whole beside its bitmap.
  out.dense_ = area == 0;
  std::size_t filled = 0;
  const auto addOpaque = [&](std::uint32_t from, std::uint32_t to) {
    std::uint32_t plain = from;
    for (std::uint32_t i = from; i < to;) {
      std::uint32_t j = i + 1;
      while (j < to && row[j] == row[i]) ++j;
      if (j - i >= MIN_FILL_RUN) {
        if (plain < i) out.runs_.push_back(Run{plain, i - plain, 0u, true, false});
        out.runs_.push_back(Run{i, j - i, row[i], true, true});
        filled += j - i;
        plain = j;
      }
      i = j;
    }
    if (plain < to) out.runs_.push_back(Run{plain, to - plain, 0u, true, false});
  };
  // The packed pixels of rows [0, rows) spread into a dense layout.
  const auto makeDense = [&](int rows) {
    std::vector<std::uint32_t> dense(area, 0u);
    for (int y = 0; y < rows; ++y) {
      const std::size_t rowStart = static_cast<std::size_t>(y) * width;
      for (Run* run = out.runs_.data() + out.rowRuns_[static_cast<std::size_t>(y)];
           run != out.runs_.data() + out.rowRuns_[static_cast<std::size_t>(y) + 1]; ++run) {
        if (run->fill) {
          std::fill_n(dense.begin() + static_cast<std::ptrdiff_t>(rowStart + run->x), run->length, run->offset);
          continue;
        }
        std::copy_n(out.pixels_.begin() + run->offset, run->length, dense.begin() + static_cast<std::ptrdiff_t>(rowStart + run->x));
        run->offset = static_cast<std::uint32_t>(rowStart) + run->x;
      }
    }
    out.pixels_.swap(dense);
    out.dense_ = true;
  };
  out.rowRuns_.reserve(static_cast<std::size_t>(std::max(placement.height, 0)) + 1);
  for (int y = 0; y < placement.height; ++y) {
    const std::size_t firstRun = out.runs_.size();
    out.rowRuns_.push_back(static_cast<std::uint32_t>(firstRun));
    premultiplyRow(y);
    int runStart = -1;
    bool runOpaque = false;
    for (int x = 0; x <= placement.width; ++x) {
      const std::uint32_t a = x < placement.width ? row[static_cast<std::size_t>(x)] >> 24 : 0u;
      const bool opaque = a == 255;
      const bool visible = a != 0;
      if (runStart >= 0 && (!visible || opaque != runOpaque)) {
        const auto from = static_cast<std::uint32_t>(runStart), to = static_cast<std::uint32_t>(x);
        if (runOpaque) {
          addOpaque(from, to);
        } else {
          out.runs_.push_back(Run{from, to - from, 0u, false, false});
        }
        runStart = -1;
      }
      if (visible && runStart < 0) {
        runStart = x;
        runOpaque = opaque;
      }
    }
    const std::size_t rowStart = static_cast<std::size_t>(y) * width;
    if (out.dense_) {
      std::copy(row.begin(), row.end(), out.pixels_.begin() + static_cast<std::ptrdiff_t>(rowStart));
    }
    for (Run* run = out.runs_.data() + firstRun; run != out.runs_.data() + out.runs_.size(); ++run) {
      if (run->fill) continue;
      if (out.dense_) {
        run->offset = static_cast<std::uint32_t>(rowStart) + run->x;
        continue;
      }
      run->offset = static_cast<std::uint32_t>(out.pixels_.size());
      out.pixels_.insert(out.pixels_.end(), row.begin() + run->x, row.begin() + run->x + run->length);
    }
    // Pixels outside fills so far; past the share, the bitmap is dense whatever the rows below hold.
    if (!out.dense_ && (rowStart + width - filled) * 100 > area * PACK_WHEN_AT_MOST_PERCENT) {
      out.rowRuns_.push_back(static_cast<std::uint32_t>(out.runs_.size()));
      makeDense(y + 1);
      out.rowRuns_.pop_back();
    }
  }
  out.rowRuns_.push_back(static_cast<std::uint32_t>(out.runs_.size()));
  // Kept for as long as the picture is cached: no growth slack.
  out.runs_.shrink_to_fit();
  if (!out.dense_) out.pixels_.shrink_to_fit();
  return out;
}

const std::uint32_t* SpanBitmap::Texels() const {
  if (dense_) return pixels_.data();
  if (texels_.empty() && width_ > 0 && height_ > 0) {
    texels_.assign(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), 0u);
    for (int y = 0; y < height_; ++y) {
      std::uint32_t* row = texels_.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width_);
      for (const Run* run = RunsBegin(y); run != RunsEnd(y); ++run) {
        if (run->fill) {
          std::fill_n(row + run->x, run->length, run->offset);
        } else {
          std::copy_n(pixels_.data() + run->offset, run->length, row + run->x);
        }
      }
    }
  }
  return texels_.data();
}

}  // namespace sixths
