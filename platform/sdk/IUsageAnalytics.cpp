/*
 * Gives Current and Install one shared function-local slot, whose factory makes a new
 * DesktopUsageAnalytics, so switches set on an earlier instance don't carry over.
 */
#include "platform/sdk/IUsageAnalytics.h"

#include "platform/engine/ServiceSlot.h"

namespace sixths {
namespace {

ServiceSlot<IUsageAnalytics>& Slot() {
  static ServiceSlot<IUsageAnalytics> slot([] { return std::make_shared<DesktopUsageAnalytics>(); });
  return slot;
}

}  // namespace

std::shared_ptr<IUsageAnalytics> IUsageAnalytics::Current() { return Slot().Current(); }

void IUsageAnalytics::Install(std::shared_ptr<IUsageAnalytics> analytics) { Slot().Install(std::move(analytics)); }

}  // namespace sixths
