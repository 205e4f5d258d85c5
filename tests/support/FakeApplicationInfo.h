// An application identity whose company name a test sets and changes.
#pragma once

#include <string>

#include "platform/sdk/IApplicationInfo.h"

namespace sixths::test {

class FakeApplicationInfo final : public IApplicationInfo {
 public:
  [[nodiscard]] std::string CompanyName() const override { return companyName; }

  std::string companyName = DEFAULT_COMPANY_NAME;
};

}  // namespace sixths::test
