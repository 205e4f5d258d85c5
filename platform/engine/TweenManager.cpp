#include "platform/engine/TweenManager.h"

#include <algorithm>

#include "platform/engine/CallbackGuard.h"
#include "platform/engine/ObjectTable.h"
#include "platform/engine/RoutineScheduler.h"
#include "platform/engine/Time.h"

namespace sixths {

Tween TweenManager::Add(std::unique_ptr<Data> data) {
  data->id = nextId_++;
  data->bornFrame = Time::frameCount();
  const std::uint64_t id = data->id;
  tweens_.push_back(std::move(data));
  return Tween{id};
}

TweenManager::Data* TweenManager::Find(std::uint64_t id) {
  if (id == 0) return nullptr;
  // Setters chain right after creation: the newest tweens are at the back.
  for (auto it = tweens_.rbegin(); it != tweens_.rend(); ++it) {
    // Ids are handed out in rising order and not reused, so the first match settles the search
    // even if it is dead.
    if ((*it)->id == id) return (*it)->dead ? nullptr : it->get();
  }
  return nullptr;
}

void TweenManager::Complete(Data& data) {
  // Marked before the callbacks run, so a callback that kills this same tween finds nothing and
  // the completion cannot run twice.
  data.dead = true;
  if (data.hasTarget && !ObjectTable::IsAlive(data.target)) return;
  if (!data.started) {
    data.started = true;
    // A tween ended during its delay has not read its start value yet.
    if (data.capture) GuardEntry("Tween.Start", data.capture);
  }
  if (data.apply) GuardEntry("Tween.Update", [&] { data.apply(1.f); });
  if (auto done = std::move(data.onComplete)) GuardEntry("Tween.OnComplete", done);
}

void TweenManager::Kill(std::uint64_t id, bool complete) {
  Data* data = Find(id);
  if (data == nullptr) return;
  if (complete) {
    Complete(*data);
  } else {
    data->dead = true;
  }
  CompactIfIdle();
}

int TweenManager::KillTarget(ObjectId target, bool complete) {
  int killed = 0;
  // A counter, not a flag: a completion may start another walk, and the inner one must not erase
  // records under the outer.
  ++walking_;
  // The size is read afresh each time, so tweens that a completion adds for this target are ended
  // too.
  for (std::size_t i = 0; i < tweens_.size(); ++i) {
    Data& data = *tweens_[i];
    if (data.dead || !data.hasTarget || data.target != target) continue;
    ++killed;
    if (complete) {
      Complete(data);
    } else {
      data.dead = true;
    }
  }
  --walking_;
  CompactIfIdle();
  return killed;
}

void TweenManager::Step() { Advance(true, true); }

void TweenManager::AdvanceSkipped() { Advance(true, false); }

void TweenManager::ApplySkipped() { Advance(false, true); }

void TweenManager::Advance(bool addTime, bool applyValues) {
  ++walking_;
  const int frame = Time::frameCount();
  // By index, to this frame's count: tweens made by a completion start next frame.
  const std::size_t count = tweens_.size();
  for (std::size_t i = 0; i < count; ++i) {
    Data& data = *tweens_[i];
    if (data.dead || data.bornFrame >= frame) continue;
    if (addTime) data.elapsed += data.unscaled ? Time::unscaledDeltaTime() : Time::deltaTime();
    if (!applyValues) continue;
    if (data.hasTarget && !ObjectTable::IsAlive(data.target)) {
      data.dead = true;
      continue;
    }
    const double running = data.elapsed - data.delay;
    if (running + RoutineScheduler::TIME_EPSILON < 0.0) continue;
    if (!data.started) {
      data.started = true;
      if (data.capture) GuardEntry("Tween.Start", data.capture);
    }
    const bool finished = running + RoutineScheduler::TIME_EPSILON >= data.duration;
    const float progress = finished ? 1.f : static_cast<float>(running / data.duration);
    const float eased = data.curve ? data.curve(progress) : Easing::Evaluate(data.ease, progress);
    if (data.apply) GuardEntry("Tween.Update", [&] { data.apply(finished ? (data.curve ? data.curve(1.f) : 1.f) : eased); });
    if (finished && !data.dead) {
      data.dead = true;
      if (auto done = std::move(data.onComplete)) GuardEntry("Tween.OnComplete", done);
    }
  }
  --walking_;
  CompactIfIdle();
}

void TweenManager::MergeNextDue(FrameDue& due) {
  for (const std::unique_ptr<Data>& data : tweens_) {
    if (data->dead) continue;
    // A target gone: the next tween phase drops the tween.
    if (data->hasTarget && !ObjectTable::IsAlive(data->target)) {
      due = FrameDue::Now();
      return;
    }
    // The tween's own time is the sum of the frames' deltas since it was made, which the clock's
    // reading matches to far less than FrameDue's slack.
    const double left = (data->started ? data->delay + data->duration : data->delay) - data->elapsed;
    if (data->unscaled) {
      due.Merge(FrameDue::AtUnscaledTime(Time::unscaledTimeAsDouble() + left));
    } else {
      due.Merge(FrameDue::AtGameTime(Time::timeAsDouble() + left));
    }
  }
}

void TweenManager::CompactIfIdle() {
  if (walking_ > 0) return;
  std::erase_if(tweens_, [](const std::unique_ptr<Data>& data) { return data->dead; });
}

// Drops the records without running completions.
void TweenManager::Clear() {
  tweens_.clear();
  walking_ = 0;
}

// Dead records can remain in the list during a walk, so its size alone does not answer this.
bool TweenManager::AnyActive() {
  return std::any_of(tweens_.begin(), tweens_.end(), [](const std::unique_ptr<Data>& data) { return !data->dead; });
}

std::size_t TweenManager::ActiveCount() {
  return static_cast<std::size_t>(
      std::count_if(tweens_.begin(), tweens_.end(), [](const std::unique_ptr<Data>& data) { return !data->dead; }));
}

}  // namespace sixths
