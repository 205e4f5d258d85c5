// Settings section "runtime": how the application drives its frame loop.
#pragma once

#include "app/SettingsReader.h"

namespace sixths {

struct RuntimeSection {
  static constexpr int MAX_FRAMES_PER_SECOND = 1000;

  // Frames per second of game time: a headless frame advances 1 / framesPerSecond seconds, and a
  // windowed run paces its frames to this rate.
  int framesPerSecond = 60;
  // Headless runs move the clock straight over frames in which nothing is due (no routine, tween,
  // delayed call, network answer or input), with the same results as stepping each one.
  bool skipIdleFrames = true;

  void Read(SettingsReader& reader) {
    reader.ReadInRange("framesPerSecond", framesPerSecond, 1, MAX_FRAMES_PER_SECOND);
    reader.Read("skipIdleFrames", skipIdleFrames);
  }
};

}  // namespace sixths
