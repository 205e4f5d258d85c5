/*
 * Opens each font face on first use and keeps one handle per weight, which measuring and rendering
 * share. Both go through Open, which sets that handle to the requested size, so a returned font
 * holds its size only until the next Open of the same weight. Rendered text is copied into a plain
 * pixel array, so no SDL surface outlives the call.
 */
#include "platform/render/FontLibrary.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>

namespace sixths {

FontLibrary::FontLibrary(std::string fontDirectory) : directory_(std::move(fontDirectory)) {}

FontLibrary::~FontLibrary() {
  // The font is closed before its mapping goes, because FreeType may read the file's bytes through
  // it until then. A face opened by name has no mapping.
  for (Face* face : {&regular_, &bold_}) {
    if (face->font) TTF_CloseFont(face->font);
    if (face->mapped) munmap(face->mapped, face->mappedBytes);
  }
}

namespace {

// The whole file mapped read-only, or nullptr (the caller then opens it by name).
void* MapFile(const std::string& path, std::size_t& bytes) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat info {};
  void* mapped = nullptr;
  // mmap refuses a length of zero, so an empty file is left unmapped and yields nullptr.
  if (fstat(fd, &info) == 0 && info.st_size > 0) {
    bytes = static_cast<std::size_t>(info.st_size);
    mapped = mmap(nullptr, bytes, PROT_READ, MAP_PRIVATE, fd, 0);
    if (mapped == MAP_FAILED) mapped = nullptr;
  }
  // A mapping stays valid after its descriptor is closed.
  close(fd);
  return mapped;
}

}  // namespace

std::string FontLibrary::Check() {
  for (FontWeight weight : {FontWeight::Regular, FontWeight::Bold}) {
    // The size tried here binds nothing, since a later Open changes it on the same handle. A
    // successful check leaves both faces open for the first text.
    if (Open(16, weight) == nullptr) {
      return "cannot open the font " + directory_ + "/" + (weight == FontWeight::Bold ? BOLD_FONT : REGULAR_FONT) +
             ": " + TTF_GetError() + " (install fonts-dejavu-core)";
    }
  }
  return {};
}

TTF_Font* FontLibrary::Open(int pixelSize, FontWeight weight) {
  Face& face = weight == FontWeight::Bold ? bold_ : regular_;
  if (face.font == nullptr) {
    // A face that failed once is not tried again, so a missing file does not cost an attempt per
    // string.
    if (face.failed) return nullptr;
    const std::string path = directory_ + "/" + (weight == FontWeight::Bold ? BOLD_FONT : REGULAR_FONT);
    face.mapped = MapFile(path, face.mappedBytes);
    // SDL takes the length as an int; a larger file is opened by name below.
    if (face.mapped != nullptr && face.mappedBytes <= static_cast<std::size_t>(INT32_MAX)) {
      SDL_RWops* memory = SDL_RWFromConstMem(face.mapped, static_cast<int>(face.mappedBytes));
      // The 1 makes SDL_ttf close the stream itself; the mapped bytes still belong to the face.
      face.font = memory ? TTF_OpenFontRW(memory, 1, pixelSize) : nullptr;
    }
    if (face.font == nullptr) {
      if (face.mapped) munmap(face.mapped, face.mappedBytes);
      // Cleared so that the destructor does not unmap the same range again.
      face.mapped = nullptr;
      face.font = TTF_OpenFont(path.c_str(), pixelSize);
    }
    if (face.font == nullptr) {
      face.failed = true;
      return nullptr;
    }
    TTF_SetFontHinting(face.font, TTF_HINTING_LIGHT);
    face.size = pixelSize;
  }
  // The size is recorded only on success, so a failed change is tried again at the next call.
  if (face.size != pixelSize && TTF_SetFontSize(face.font, pixelSize) == 0) face.size = pixelSize;
  return face.font;
}

PixelSize FontLibrary::Measure(std::string_view text, int pixelSize, FontWeight weight) {
  TTF_Font* font = Open(pixelSize, weight);
  if (font == nullptr || text.empty()) return {};
  int w = 0;
  int h = 0;
  // The copy supplies the terminating null that a string_view need not have.
  TTF_SizeUTF8(font, std::string(text).c_str(), &w, &h);
  return {w, h};
}

RasterImage FontLibrary::Render(std::string_view text, int pixelSize, FontWeight weight, int wrapWidth) {
  RasterImage image;
  TTF_Font* font = Open(pixelSize, weight);
  if (font == nullptr || text.empty()) return image;
  const std::string copy(text);
  const SDL_Color white{255, 255, 255, 255};
  // The wrapped renderer also honours "\n", so it serves multi-line text without a wrap width.
  const bool multiLine = wrapWidth > 0 || copy.find('\n') != std::string::npos;
  SDL_Surface* rendered = multiLine ? TTF_RenderUTF8_Blended_Wrapped(font, copy.c_str(), white, static_cast<Uint32>(std::max(wrapWidth, 0)))
                                    : TTF_RenderUTF8_Blended(font, copy.c_str(), white);
  if (rendered == nullptr) return image;
  SDL_Surface* argb = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(rendered);
  if (argb == nullptr) return image;
  image.width = argb->w;
  image.height = argb->h;
  image.pixels.resize(static_cast<std::size_t>(argb->w) * static_cast<std::size_t>(argb->h));
  for (int y = 0; y < argb->h; ++y) {
    // Rows are copied one by one because the surface's pitch may be wider than four bytes per
    // pixel times the width.
    std::memcpy(image.pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(argb->w),
                static_cast<const std::uint8_t*>(argb->pixels) + static_cast<std::ptrdiff_t>(y) * argb->pitch,
                static_cast<std::size_t>(argb->w) * 4);
  }
  SDL_FreeSurface(argb);
  return image;
}

}  // namespace sixths
