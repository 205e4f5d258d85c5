/*
 * Keeps the application info in one process-wide slot, created on first use, whose fallback
 * answers with the default company name until Install supplies another.
 */
#include "platform/sdk/IApplicationInfo.h"

#include "platform/engine/ServiceSlot.h"

namespace sixths {
namespace {

ServiceSlot<IApplicationInfo>& Slot() {
  static ServiceSlot<IApplicationInfo> slot(
      [] { return std::make_shared<FixedApplicationInfo>(IApplicationInfo::DEFAULT_COMPANY_NAME); });
  return slot;
}

}  // namespace

std::shared_ptr<IApplicationInfo> IApplicationInfo::Current() { return Slot().Current(); }

void IApplicationInfo::Install(std::shared_ptr<IApplicationInfo> info) { Slot().Install(std::move(info)); }

}  // namespace sixths
