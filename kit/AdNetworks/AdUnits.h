// A set of units of one format: one default unit (empty name) and named custom units. A request by an
// empty or unknown name resolves to the default unit. The set owns its units.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "kit/AdNetworks/AdUnit.h"

namespace sixths {

class IAdUnitCaller;

template <typename T>
class AdUnits {
 public:
  std::unique_ptr<T> _adUnit;
  std::vector<std::unique_ptr<T>> _adUnitsCustom;

  [[nodiscard]] T* adUnit() const { return _adUnit.get(); }
  [[nodiscard]] const std::vector<std::unique_ptr<T>>& adUnitsCustom() const { return _adUnitsCustom; }

  [[nodiscard]] T* GetAdUnit(const std::string& name) const {
    if (name.empty()) return adUnit();
    for (const auto& unit : _adUnitsCustom) {
      if (unit && unit->name() == name) return unit.get();
    }
    return adUnit();
  }

  void Initialize(bool GDPRConcent, IAdUnitCaller* caller) {
    ForEach([&](T& unit) { unit.Initialize(GDPRConcent, caller); });
  }
  void Dispose() {
    ForEach([](T& unit) { unit.Dispose(); });
  }
  [[nodiscard]] bool isShowing() const {
    bool showing = false;
    ForEach([&](T& unit) { showing = showing || unit.loadStatus() == AdUnit::LoadStatus::showing; });
    return showing;
  }
  [[nodiscard]] int countersShow() const { return Sum([](T& u) { return u.counterShow(); }); }
  [[nodiscard]] int countersClick() const { return Sum([](T& u) { return u.counterClick(); }); }
  [[nodiscard]] int countersShowTotal() const { return Sum([](T& u) { return u.counterShowTotal(); }); }
  [[nodiscard]] int countersClickTotal() const { return Sum([](T& u) { return u.counterClickTotal(); }); }
  void CountersReset(bool isTotal) {
    ForEach([&](T& unit) { unit.CountersReset(isTotal); });
  }
  [[nodiscard]] bool isNotReadyDebug() const { return _isNotReadyDebug; }
  void SetNotReadyDebug(bool value) {
    _isNotReadyDebug = value;
    ForEach([&](T& unit) { unit.isNotReadyDebug = value; });
  }

  // The default unit, then each custom unit in order.
  template <typename F>
  void ForEach(F&& f) const {
    if (_adUnit) f(*_adUnit);
    for (const auto& unit : _adUnitsCustom) {
      if (unit) f(*unit);
    }
  }

 protected:
  template <typename F>
  [[nodiscard]] int Sum(F&& f) const {
    int total = 0;
    ForEach([&](T& unit) { total += f(unit); });
    return total;
  }

 private:
  bool _isNotReadyDebug = false;
};

}  // namespace sixths
