#include "platform/render/SpanBitmap.h"

#include <algorithm>
#include <atomic>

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

SpanBitmap SpanBitmap::FromStraight(const RasterImage& image, Rgba tint) {
  SpanBitmap out;
  out.width_ = image.width;
  out.height_ = image.height;
  out.left_ = image.left;
  out.top_ = image.top;
  out.serial_ = lastSerial.fetch_add(1, std::memory_order_relaxed) + 1;
  const auto premultiplied = [&](int x, int y) {
    const std::uint32_t p = image.At(x, y);
    const std::uint32_t a = p >> 24;
    const std::uint32_t r = ((p >> 16) & 0xFF) * tint.r / 255 * a / 255;
    const std::uint32_t g = ((p >> 8) & 0xFF) * tint.g / 255 * a / 255;
    const std::uint32_t b = (p & 0xFF) * tint.b / 255 * a / 255;
    return a << 24 | r << 16 | g << 8 | b;
  };

  // First the runs, with the long single-coloured stretches of opaque runs split out as fills;
  // only one row of pixels is held, so a large flat picture never has its whole area in memory twice.
  std::vector<std::uint32_t> row(static_cast<std::size_t>(std::max(image.width, 0)));
  const auto premultiplyRow = [&](int y) {
    for (int x = 0; x < image.width; ++x) row[static_cast<std::size_t>(x)] = premultiplied(x, y);
  };
  // The opaque run [from, to) of the current row, as fills and the plain runs between them.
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
  out.rowRuns_.reserve(static_cast<std::size_t>(image.height) + 1);
  for (int y = 0; y < image.height; ++y) {
    out.rowRuns_.push_back(static_cast<std::uint32_t>(out.runs_.size()));
    premultiplyRow(y);
    int runStart = -1;
    bool runOpaque = false;
    for (int x = 0; x <= image.width; ++x) {
      const std::uint32_t a = x < image.width ? row[static_cast<std::size_t>(x)] >> 24 : 0u;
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
  }
  out.rowRuns_.push_back(static_cast<std::uint32_t>(out.runs_.size()));

  // Then the pixels: every one (dense), or only those of the runs that are not fills.
  const std::size_t area = image.pixels.size();
  out.dense_ = area == 0 || (area - filled) * 100 > area * PACK_WHEN_AT_MOST_PERCENT;
  if (out.dense_) {
    out.pixels_.resize(area);
  } else {
    out.pixels_.reserve(area - filled);
  }
  for (int y = 0; y < image.height; ++y) {
    premultiplyRow(y);
    const std::size_t rowStart = static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width);
    if (out.dense_) std::copy(row.begin(), row.end(), out.pixels_.begin() + static_cast<std::ptrdiff_t>(rowStart));
    for (Run* run = out.runs_.data() + out.rowRuns_[static_cast<std::size_t>(y)];
         run != out.runs_.data() + out.rowRuns_[static_cast<std::size_t>(y) + 1]; ++run) {
      if (run->fill) continue;
      if (out.dense_) {
        run->offset = static_cast<std::uint32_t>(rowStart) + run->x;
        continue;
      }
      run->offset = static_cast<std::uint32_t>(out.pixels_.size());
      out.pixels_.insert(out.pixels_.end(), row.begin() + run->x, row.begin() + run->x + run->length);
    }
  }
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
