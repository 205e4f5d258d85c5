// A random source that plays back exact values, so a test decides every roll and position the turn
// generator sees. Running out of values fails the test.
#pragma once

#include <deque>

#include <gtest/gtest.h>

#include "game/IRandomSource.h"

namespace sixths {

class ScriptedRandom final : public IRandomSource {
 public:
  ScriptedRandom& Values(std::initializer_list<float> values) {
    values_.insert(values_.end(), values);
    return *this;
  }
  ScriptedRandom& Ints(std::initializer_list<int> ints) {
    ints_.insert(ints_.end(), ints);
    return *this;
  }

  float Value() override {
    if (values_.empty()) {
      ADD_FAILURE() << "ScriptedRandom ran out of float values";
      return 0.0f;
    }
    const float value = values_.front();
    values_.pop_front();
    return value;
  }

  int Range(int minInclusive, int maxExclusive) override {
    if (ints_.empty()) {
      ADD_FAILURE() << "ScriptedRandom ran out of integers";
      return minInclusive;
    }
    const int value = ints_.front();
    ints_.pop_front();
    EXPECT_GE(value, minInclusive);
    EXPECT_LT(value, maxExclusive);
    return value;
  }

  [[nodiscard]] bool Exhausted() const { return values_.empty() && ints_.empty(); }

 private:
  std::deque<float> values_;
  std::deque<int> ints_;
};

}  // namespace sixths
