// The application's identity as the engine's build settings hold it: for now the company name, which
// the consent flow uses to choose where its texts come from. The application installs one made from
// its settings; with none installed the company name is DEFAULT_COMPANY_NAME.
#pragma once

#include <memory>
#include <string>

namespace sixths {

class IApplicationInfo {
 public:
  static constexpr const char* DEFAULT_COMPANY_NAME = "Tarn";

  virtual ~IApplicationInfo() = default;
  [[nodiscard]] virtual std::string CompanyName() const = 0;

  // The installed one, else one that answers DEFAULT_COMPANY_NAME. Never null.
  [[nodiscard]] static std::shared_ptr<IApplicationInfo> Current();
  // nullptr and Engine::Reset go back to the default.
  static void Install(std::shared_ptr<IApplicationInfo> info);
};

// Fixed answers, as read once from the settings.
class FixedApplicationInfo final : public IApplicationInfo {
 public:
  explicit FixedApplicationInfo(std::string companyName) : companyName_(std::move(companyName)) {}
  [[nodiscard]] std::string CompanyName() const override { return companyName_; }

 private:
  std::string companyName_;
};

}  // namespace sixths
