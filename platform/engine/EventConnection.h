// A subscription held for a scope: the destructor (or Disconnect) unsubscribes it from its event.
// Move-only; outliving the event is safe (it then does nothing).
#pragma once

#include <functional>
#include <utility>

namespace sixths {

class [[nodiscard]] EventConnection {
 public:
  EventConnection() = default;
  explicit EventConnection(std::function<void()> disconnect) : disconnect_(std::move(disconnect)) {}
  EventConnection(EventConnection&& other) noexcept : disconnect_(std::exchange(other.disconnect_, nullptr)) {}
  EventConnection& operator=(EventConnection&& other) noexcept {
    if (this != &other) {
      Disconnect();
      disconnect_ = std::exchange(other.disconnect_, nullptr);
    }
    return *this;
  }
  EventConnection(const EventConnection&) = delete;
  EventConnection& operator=(const EventConnection&) = delete;
  ~EventConnection() { Disconnect(); }

  void Disconnect() {
    if (auto disconnect = std::exchange(disconnect_, nullptr)) disconnect();
  }
  [[nodiscard]] bool connected() const { return static_cast<bool>(disconnect_); }
  // Gives up the scope: the subscription stays for the event's life.
  void Release() { disconnect_ = nullptr; }

 private:
  std::function<void()> disconnect_;
};

}  // namespace sixths
