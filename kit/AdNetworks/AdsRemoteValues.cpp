/*
 * Answers reads of remote values through one process-wide adapter slot. GetFloat and GetInt fetch
 * their text from GetText, which asks the installed adapter, and then parse it. With no adapter or
 * no value, the caller's default comes back.
 */
#include "kit/AdNetworks/AdsRemoteValues.h"

#include <algorithm>
#include <cctype>
#include <string_view>
#include <utility>

#include "platform/engine/Engine.h"
#include "platform/engine/NumberText.h"

namespace sixths {

namespace {
std::shared_ptr<IAdsRemoteValues>& Slot() {
  static std::shared_ptr<IAdsRemoteValues> slot;
  static const bool hooked = [] {
    // Added once, on first use of the slot, so an engine reset drops the adapter and later reads
    // give defaults until another is installed.
    Engine::AddResetHook([] { Slot().reset(); });
    return true;
  }();
  (void)hooked;
  return slot;
}
}  // namespace

IAdsRemoteValues* AdsRemoteValues::Current() { return Slot().get(); }

void AdsRemoteValues::Install(std::shared_ptr<IAdsRemoteValues> values) { Slot() = std::move(values); }

bool AdsRemoteValues::IsUpdated() {
  IAdsRemoteValues* values = Current();
  return values != nullptr && values->IsUpdated();
}

float AdsRemoteValues::GetFloat(const std::string& key, float defValue) {
  std::optional<std::string> text = GetText(key);
  if (!text) return defValue;
  // A comma decimal is turned into a point before parsing, so "1,5" reads as 1.5.
  std::replace(text->begin(), text->end(), ',', '.');
  return NumberText::TryParseFloat(*text).value_or(defValue);
}

int AdsRemoteValues::GetInt(const std::string& key, int defValue) {
  const std::optional<std::string> text = GetText(key);
  if (!text) return defValue;
  std::string_view view(*text);
  const auto space = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
  while (!view.empty() && space(view.front())) view.remove_prefix(1);
  while (!view.empty() && space(view.back())) view.remove_suffix(1);
  // Unlike GetFloat, unreadable text does not give defValue: with a default of 5, "abc" gives 0
  // here and 5 there.
  return NumberText::TryParseInt(view).value_or(0);
}

std::optional<std::string> AdsRemoteValues::GetText(const std::string& key) {
  IAdsRemoteValues* values = Current();
  if (values == nullptr) return std::nullopt;
  return values->GetText(key);
}

}  // namespace sixths
