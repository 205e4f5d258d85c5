/*
 * Reads and writes PNG files through libpng's simplified API, with one word per pixel in both
 * directions. WORD_FORMAT makes libpng do the channel ordering, so neither function swaps bytes
 * itself.
 */
#include "platform/render/PngFile.h"

#include <png.h>

#include <bit>

namespace sixths {
namespace {

// libpng's byte orders that match a 0xAARRGGBB word in memory.
constexpr png_uint_32 WORD_FORMAT = std::endian::native == std::endian::little ? PNG_FORMAT_BGRA : PNG_FORMAT_ARGB;

}  // namespace

RasterImage PngFile::Load(const std::string& path, std::string* error) {
  RasterImage image;
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&png, path.c_str()) == 0) {
    if (error) *error = "cannot read " + path + ": " + png.message;
    png_image_free(&png);
    return image;
  }
  // The header read has filled in width and height; setting the format now selects the conversion
  // for the decode below, whatever the file stores.
  png.format = WORD_FORMAT;
  // Decoding goes into a local buffer, so a file that breaks off midway still yields an empty
  // image.
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(png.width) * png.height);
  if (png_image_finish_read(&png, nullptr, pixels.data(), 0, nullptr) == 0) {
    if (error) *error = "cannot read " + path + ": " + png.message;
    png_image_free(&png);
    return image;
  }
  image.width = static_cast<int>(png.width);
  image.height = static_cast<int>(png.height);
  image.pixels = std::move(pixels);
  return image;
}

Result<void> PngFile::Save(const std::string& path, const std::uint32_t* pixels, int width, int height) {
  if (width <= 0 || height <= 0) return Error{"cannot write screenshot " + path + ": the picture is empty"};
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  png.width = static_cast<png_uint_32>(width);
  png.height = static_cast<png_uint_32>(height);
  png.format = WORD_FORMAT;
  // The zero turns off conversion to 8 bits, since the words are already 8 bits per channel. The
  // stride is four bytes per pixel, with no padding between rows.
  if (png_image_write_to_file(&png, path.c_str(), 0, pixels, width * 4, nullptr) == 0) {
    Error error{"cannot write screenshot " + path + ": " + png.message};
    png_image_free(&png);
    return error;
  }
  return {};
}

}  // namespace sixths
