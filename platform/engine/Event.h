// C#-style events: handlers subscribe and are called in subscription order when the event is raised;
// raising with no subscriber does nothing. Subscribe returns an id for Unsubscribe; Connect returns a
// move-only EventConnection that unsubscribes when it goes out of scope; a handler bound to a
// component is never called once that component is destroyed.
//
// Raising is re-entrant and the handler list may change during a raise: handlers added during a
// raise are first called by the next raise; a handler removed during a raise is not called again,
// not even later in the same raise. A handler that throws is logged ("Event.Invoke: exception: ...",
// or the name the raiser gives) and the raise goes on with the next handler.
#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/engine/CallbackGuard.h"
#include "platform/engine/EventConnection.h"
#include "platform/engine/Object.h"
#include "platform/engine/ObjectTable.h"

namespace sixths {

template <typename... Args>
class Event {
 public:
  using Handler = std::function<void(Args...)>;
  using SubscriptionId = std::uint64_t;

  Event() : state_(std::make_shared<State>()) {}
  // A copy starts with no subscribers: subscriptions belong to the event they were made on.
  Event(const Event&) : state_(std::make_shared<State>()) {}
  Event& operator=(const Event&) {
    state_ = std::make_shared<State>();
    return *this;
  }
  Event(Event&&) noexcept = default;
  Event& operator=(Event&&) noexcept = default;

  SubscriptionId Subscribe(Handler handler) { return Add(std::move(handler), {}, nullptr, {}); }
  // Bound to `listener`: dropped, uncalled, once the listener is destroyed.
  SubscriptionId Subscribe(Handler handler, const Object& listener) {
    return Add(std::move(handler), listener.GetInstanceID(), nullptr, {});
  }
  // A member function of `instance`; Unsubscribe(instance, method) removes it again. When the
  // instance is an engine object the subscription is bound to it.
  template <typename C>
  SubscriptionId Subscribe(C* instance, void (C::*method)(Args...)) {
    ObjectId bound;
    if constexpr (std::is_base_of_v<Object, C>) bound = instance->GetInstanceID();
    return Add([instance, method](Args... args) { (instance->*method)(args...); }, bound, instance, BitsOf(method));
  }
  // A plain function; Unsubscribe(function) removes it again.
  SubscriptionId Subscribe(void (*function)(Args...)) {
    return Add(function, {}, reinterpret_cast<const void*>(function), {});
  }

  // Removes one subscription; an unknown id does nothing. Returns whether one was removed.
  bool Unsubscribe(SubscriptionId id) {
    for (auto& entry : state_->handlers) {
      if (entry.id == id && entry.handler) return Remove(entry);
    }
    return false;
  }
  // Removes the last subscription of this method on this instance, as `-=` does.
  template <typename C>
  bool Unsubscribe(C* instance, void (C::*method)(Args...)) {
    return RemoveLast(instance, BitsOf(method));
  }
  bool Unsubscribe(void (*function)(Args...)) {
    return RemoveLast(reinterpret_cast<const void*>(function), {});
  }

  // Subscribes for the lifetime of the returned connection.
  [[nodiscard]] EventConnection Connect(Handler handler) {
    SubscriptionId id = Subscribe(std::move(handler));
    std::weak_ptr<State> weak = state_;
    return EventConnection([weak, id] {
      if (auto state = weak.lock()) RemoveFrom(*state, id);
    });
  }
  [[nodiscard]] EventConnection Connect(Handler handler, const Object& listener) {
    SubscriptionId id = Subscribe(std::move(handler), listener);
    std::weak_ptr<State> weak = state_;
    return EventConnection([weak, id] {
      if (auto state = weak.lock()) RemoveFrom(*state, id);
    });
  }

  // Calls every live handler in subscription order.
  void Invoke(Args... args) const { InvokeAs("Event.Invoke", args...); }
  // The same, naming the way in ("Button.onClick") in the line logged for a handler that throws.
  void InvokeAs(std::string_view entryPoint, Args... args) const {
    std::shared_ptr<State> state = state_;  // a handler may reassign the event that holds us
    ++state->raising;
    const std::size_t count = state->handlers.size();
    for (std::size_t i = 0; i < count && i < state->handlers.size(); ++i) {
      Entry& entry = state->handlers[i];
      if (!entry.handler) continue;
      if (!entry.bound.IsNull() && !ObjectTable::IsAlive(entry.bound)) {
        entry.handler = nullptr;
        state->dirty = true;
        continue;
      }
      Handler call = entry.handler;  // the entry may be removed (and the vector grow) while it runs
      GuardEntry(entryPoint, [&] { call(args...); });
    }
    if (--state->raising == 0 && state->dirty) Compact(*state);
  }
  void operator()(Args... args) const { Invoke(args...); }

  // Live subscriptions (bound ones whose listener died are not counted).
  [[nodiscard]] std::size_t count() const {
    std::size_t live = 0;
    for (const auto& entry : state_->handlers) {
      if (entry.handler && (entry.bound.IsNull() || ObjectTable::IsAlive(entry.bound))) ++live;
    }
    return live;
  }
  [[nodiscard]] bool empty() const { return count() == 0; }
  void Clear() {
    for (auto& entry : state_->handlers) entry.handler = nullptr;
    state_->dirty = true;
    if (state_->raising == 0) Compact(*state_);
  }

 private:
  struct Entry {
    SubscriptionId id = 0;
    Handler handler;
    ObjectId bound;
    // Identity for Unsubscribe(instance, method) and Unsubscribe(function).
    const void* instance = nullptr;
    std::vector<unsigned char> method;
  };
  struct State {
    std::vector<Entry> handlers;
    SubscriptionId nextId = 1;
    int raising = 0;
    bool dirty = false;
  };

  template <typename M>
  static std::vector<unsigned char> BitsOf(M method) {
    std::vector<unsigned char> bits(sizeof(M));
    std::memcpy(bits.data(), &method, sizeof(M));
    return bits;
  }

  SubscriptionId Add(Handler handler, ObjectId bound, const void* instance, std::vector<unsigned char> method) {
    Entry entry;
    entry.id = state_->nextId++;
    entry.handler = std::move(handler);
    entry.bound = bound;
    entry.instance = instance;
    entry.method = std::move(method);
    state_->handlers.push_back(std::move(entry));
    return state_->handlers.back().id;
  }

  bool RemoveLast(const void* instance, const std::vector<unsigned char>& method) {
    auto& handlers = state_->handlers;
    for (auto it = handlers.rbegin(); it != handlers.rend(); ++it) {
      if (it->handler && instance != nullptr && it->instance == instance && it->method == method) return Remove(*it);
    }
    return false;
  }

  bool Remove(Entry& entry) {
    entry.handler = nullptr;
    state_->dirty = true;
    if (state_->raising == 0) Compact(*state_);
    return true;
  }
  static void RemoveFrom(State& state, SubscriptionId id) {
    for (auto& entry : state.handlers) {
      if (entry.id == id) entry.handler = nullptr;
    }
    state.dirty = true;
    if (state.raising == 0) Compact(state);
  }
  static void Compact(State& state) {
    state.dirty = false;
    std::erase_if(state.handlers, [](const Entry& entry) { return !entry.handler; });
  }

  std::shared_ptr<State> state_;
};

}  // namespace sixths
