// Keeps the running tweens and advances them once per frame (Engine::Step's tween phase). Tween's
// factories fill it; nothing else should need it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/engine/Ease.h"
#include "platform/engine/FrameDue.h"
#include "platform/engine/ObjectId.h"
#include "platform/engine/SmallObjectPool.h"
#include "platform/engine/Tween.h"

namespace sixths {

class TweenManager {
 public:
  struct Data {
    std::uint64_t id = 0;
    ObjectId target;
    bool hasTarget = false;
    float duration = 0.f;
    float delay = 0.f;
    double elapsed = 0.0;
    bool started = false;
    bool unscaled = false;
    bool dead = false;
    int bornFrame = 0;
    Ease ease = Tween::DEFAULT_EASE;
    std::function<float(float)> curve;
    std::function<void()> capture;
    std::function<void(float)> apply;
    std::function<void()> onComplete;
    // Values the callbacks share, kept as long as the record.
    std::shared_ptr<void> state;

    // One record per tween, freed when the list is compacted: kept in the small-object pool.
    static void* operator new(std::size_t size) { return SmallObjectPool::Allocate(size); }
    static void operator delete(void* ptr, std::size_t size) noexcept {
      SmallObjectPool::Deallocate(ptr, size);
    }
  };

  static Tween Add(std::unique_ptr<Data> data);
  [[nodiscard]] static Data* Find(std::uint64_t id);
  static void Kill(std::uint64_t id, bool complete);
  static int KillTarget(ObjectId target, bool complete);
  static void Step();
  // Idle skipping: a running tween needs a frame only when it starts (its start value is read then)
  // and when it ends. The frames between may be skipped: each adds its time (AdvanceSkipped), and the
  // last one before a stepped frame sets the tweened values (ApplySkipped), so that the stepped frame
  // reads exactly what it would after stepping every frame. Setters are plain assignments of the
  // eased value, which is what makes the intermediate ones safe to leave out.
  static void MergeNextDue(FrameDue& due);
  static void AdvanceSkipped();
  static void ApplySkipped();
  static void Clear();
  [[nodiscard]] static std::size_t ActiveCount();
  // Whether any tween runs (or waits out its delay); cheaper than counting them.
  [[nodiscard]] static bool AnyActive();

 private:
  static void Complete(Data& data);
  // One tween phase: `addTime` adds the frame's delta to every running tween, `applyValues` then starts,
  // sets and completes them.
  static void Advance(bool addTime, bool applyValues);
  static void CompactIfIdle();
  static inline std::vector<std::unique_ptr<Data>> tweens_;
  static inline std::uint64_t nextId_ = 1;
  static inline int walking_ = 0;
};

}  // namespace sixths
