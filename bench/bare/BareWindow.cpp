// The bare platform the start-up and memory figures are measured against: an SDL window that
// presents one frame with one line of text (SDL2 + SDL2_ttf), nothing else. Prints
// "Window: first frame on screen" right after the first present, as sixths does, then keeps the
// window up (presenting at 60 Hz) until it is closed, killed, or --seconds S have passed.
//
//   bare_window [--window WxH] [--renderer software|accelerated] [--seconds S]
#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr const char* FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

struct Args {
  int width = 540;
  int height = 1170;
  bool accelerated = false;
  // Negative means no time limit; the loop in main tests for >= 0 before it compares the clock.
  double seconds = -1;
};

// Reads options strictly in pairs, so a name without a value fails before the name is even looked
// at. Fields whose option is absent keep their defaults.
bool Parse(int argc, char** argv, Args& args) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (i + 1 >= argc) return false;
    const char* value = argv[++i];
    if (arg == "--window") {
      // Both numbers must be read and be positive: "540x" fills only one and is rejected, as is
      // "0x1170".
      if (std::sscanf(value, "%dx%d", &args.width, &args.height) != 2 || args.width <= 0 || args.height <= 0) return false;
    } else if (arg == "--renderer") {
      if (std::strcmp(value, "accelerated") == 0) {
        args.accelerated = true;
      } else if (std::strcmp(value, "software") != 0) {
        return false;
      }
    } else if (arg == "--seconds") {
      args.seconds = std::atof(value);
    } else {
      return false;
    }
  }
  return true;
}

// Returns 1 for main to pass on as the exit code, apart from the 2 of a usage error. It also
// serves the TTF calls, since SDL_ttf reports through SDL's error string.
int Fail(const char* what) {
  std::fprintf(stderr, "bare_window: %s: %s\n", what, SDL_GetError());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  Args args;
  if (!Parse(argc, argv, args)) {
    std::fprintf(stderr, "usage: bare_window [--window WxH] [--renderer software|accelerated] [--seconds S]\n");
    return 2;
  }
  // Must come before SDL_GetWindowSurface, or SDL may back the window surface with an accelerated
  // texture and the software path would no longer be software only.
  if (!args.accelerated) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return Fail("SDL_Init");
  if (TTF_Init() != 0) return Fail("TTF_Init");
  SDL_Window* window = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, args.width, args.height,
                                        SDL_WINDOW_ALLOW_HIGHDPI);
  if (window == nullptr) return Fail("SDL_CreateWindow");
  TTF_Font* font = TTF_OpenFont(FONT, 32);
  if (font == nullptr) return Fail("TTF_OpenFont");
  SDL_Surface* text = TTF_RenderUTF8_Blended(font, "Tap a slot to place the piece", SDL_Color{255, 255, 255, 255});
  if (text == nullptr) return Fail("TTF_RenderUTF8_Blended");
  // Centred across, with the top edge at half height: text 400 wide in a 540 x 1170 window lands
  // at x = 70, y = 585.
  SDL_Rect where{(args.width - text->w) / 2, args.height / 2, text->w, text->h};

  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  SDL_Surface* surface = nullptr;
  if (args.accelerated) {
    renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (renderer == nullptr) return Fail("SDL_CreateRenderer");
    texture = SDL_CreateTextureFromSurface(renderer, text);
    if (texture == nullptr) return Fail("SDL_CreateTextureFromSurface");
  } else {
    // The window owns this surface, so it is not freed at the end.
    surface = SDL_GetWindowSurface(window);
    if (surface == nullptr) return Fail("SDL_GetWindowSurface");
  }
  // A non-null renderer selects the accelerated path. Both paths repaint the whole background
  // first, so the blended text does not build up over earlier frames.
  const auto present = [&] {
    if (renderer != nullptr) {
      SDL_SetRenderDrawColor(renderer, 13, 17, 36, 255);
      SDL_RenderClear(renderer);
      SDL_RenderCopy(renderer, texture, nullptr, &where);
      SDL_RenderPresent(renderer);
    } else {
      SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 13, 17, 36));
      SDL_BlitSurface(text, nullptr, surface, &where);
      SDL_UpdateWindowSurface(window);
    }
  };
  present();
  std::printf("Window: first frame on screen\n");
  // Stdout into a pipe is block buffered; without the flush a waiting parent would not see the
  // line in time.
  std::fflush(stdout);

  // Counts from after the first frame, so start-up is not part of --seconds.
  const Uint64 start = SDL_GetTicks64();
  for (bool running = true; running;) {
    for (SDL_Event e; SDL_PollEvent(&e);) {
      if (e.type == SDL_QUIT) running = false;
    }
    if (args.seconds >= 0 && static_cast<double>(SDL_GetTicks64() - start) >= args.seconds * 1000.0) running = false;
    present();
    // The accelerated path is paced by vsync in its present call; this one needs its own wait,
    // about 60 frames a second.
    if (renderer == nullptr) SDL_Delay(16);
  }
  // Dependents go first: texture, renderer, then window, and the font before TTF_Quit.
  if (texture != nullptr) SDL_DestroyTexture(texture);
  if (renderer != nullptr) SDL_DestroyRenderer(renderer);
  SDL_FreeSurface(text);
  TTF_CloseFont(font);
  SDL_DestroyWindow(window);
  TTF_Quit();
  SDL_Quit();
  return 0;
}
