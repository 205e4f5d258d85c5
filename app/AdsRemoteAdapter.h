// The ads kit's remote values, read from the remote configuration controller (the kit's ad folder
// may not include the analytics folder, so the app joins them here).
#pragma once

#include "kit/AdNetworks/AdsRemoteValues.h"

namespace sixths {

class AdsRemoteAdapter final : public IAdsRemoteValues {
 public:
  [[nodiscard]] bool IsUpdated() const override;
  [[nodiscard]] std::optional<std::string> GetText(const std::string& key) const override;
  void WhenUpdated(std::function<void()> action) override;
};

}  // namespace sixths
