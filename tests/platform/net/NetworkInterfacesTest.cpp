/*
 * Tests the list of network interfaces and the reachability worked out from it. Replace puts
 * made-up interfaces in place of the system's, and Reachability then answers from that list unless
 * Force has set a fixed answer. Both the list and the forced answer are static state that outlasts
 * a test, so the fixture clears them after each case. The parsing of setting texts is checked
 * separately and forces nothing.
 */
#include "platform/net/NetworkInterfaces.h"

#include <gtest/gtest.h>

#include "platform/net/Reachability.h"

namespace sixths {
namespace {

class NetworkInterfacesTest : public ::testing::Test {
 protected:
  void TearDown() override {
    NetworkInterfaces::Reset();
    Reachability::Force(std::nullopt);
  }
};

TEST_F(NetworkInterfacesTest, SystemListHasTheLoopbackInterface) {
  const auto interfaces = NetworkInterfaces::ReadSystem();
  bool sawLoopback = false;
  for (const auto& interface : interfaces) {
    if (interface.loopback) {
      sawLoopback = true;
      EXPECT_TRUE(interface.up);
      EXPECT_FALSE(interface.CarriesTraffic());
    }
  }
  // Without this check a system list with no loopback entry would pass, since the expectations in
  // the loop would never run.
  EXPECT_TRUE(sawLoopback);
}

TEST_F(NetworkInterfacesTest, ReplacedAndAddedInterfaces) {
  NetworkInterfaces::Replace(std::vector{NetworkInterface::Active("eth0")});
  // The second "eth0" is already listed, so Add contributes only "tun0", after the existing name.
  NetworkInterfaces::Add({NetworkInterface::Active("tun0"), NetworkInterface::Active("eth0")});
  EXPECT_EQ(NetworkInterfaces::Names(), (std::vector<std::string>{"eth0", "tun0"}));
  NetworkInterfaces::Reset();
  EXPECT_EQ(NetworkInterfaces::List().size(), NetworkInterfaces::ReadSystem().size());
}

TEST_F(NetworkInterfacesTest, TunnelNames) {
  struct Row {
    const char* name;
    bool tunnel;
    // Differs from the tunnel column on purpose: "tun1" is a tunnel without this text, and "xtun0"
    // has the text but is no tunnel because the name does not start with it.
    bool containsTun0;
  };
  const Row rows[] = {
      {"tun0", true, true},    {"utun0x", true, true},  {"tun1", true, false}, {"ppp0", true, false},
      {"ipsec0", true, false}, {"wg0", true, false},    {"eth0", false, false}, {"wlp2s0", false, false},
      {"xtun0", false, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    NetworkInterfaces::Replace(std::vector{NetworkInterface::Active("lo"), NetworkInterface::Active(row.name)});
    EXPECT_EQ(NetworkInterface::Active(row.name).IsTunnel(), row.tunnel);
    EXPECT_EQ(NetworkInterfaces::AnyNameContains("tun0"), row.containsTun0);
  }
  // "corp" matches none of the tunnel names, so the flag alone must make this a tunnel.
  NetworkInterface pointToPoint = NetworkInterface::Active("corp");
  pointToPoint.pointToPoint = true;
  EXPECT_TRUE(pointToPoint.IsTunnel());
}

TEST_F(NetworkInterfacesTest, ReachabilityFollowsTheInterfaces) {
  NetworkInterface loopback = NetworkInterface::Active("lo");
  loopback.loopback = true;
  NetworkInterface down = NetworkInterface::Active("eth0");
  // Only the running flag is cleared, which is enough to stop the interface from counting as a
  // connection.
  down.running = false;
  struct Row {
    const char* name;
    std::vector<NetworkInterface> interfaces;
    NetworkReachability expected;
  };
  const std::vector<Row> rows = {
      {"nothing", {}, NetworkReachability::NotReachable},
      {"loopback only", {loopback}, NetworkReachability::NotReachable},
      {"cable unplugged", {loopback, down}, NetworkReachability::NotReachable},
      {"ethernet", {loopback, NetworkInterface::Active("eth0")}, NetworkReachability::ReachableViaLocalAreaNetwork},
      {"modem", {loopback, NetworkInterface::Active("wwan0")}, NetworkReachability::ReachableViaCarrierDataNetwork},
      {"modem and wifi", {NetworkInterface::Active("wwan0"), NetworkInterface::Active("wlan0")},
       NetworkReachability::ReachableViaLocalAreaNetwork},
  };
  // A local interface wins over a modem whatever the order: the last row lists wwan0 first and
  // still expects the local area network.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    NetworkInterfaces::Replace(row.interfaces);
    EXPECT_EQ(Reachability::Name(Reachability::Current()), Reachability::Name(row.expected));
  }
  // The list still holds the modem and wifi of the last row. The forced answer must hide them, and
  // lifting it must bring them back, so these checks depend on following the loop.
  Reachability::Force(NetworkReachability::NotReachable);
  EXPECT_FALSE(Reachability::IsReachable());
  Reachability::Force(std::nullopt);
  EXPECT_TRUE(Reachability::IsReachable());
}

TEST_F(NetworkInterfacesTest, ReachabilitySettingTexts) {
  struct Row {
    const char* text;
    bool ok;
    // Empty both for "auto", which parses and forces nothing, and for a text that is refused; the
    // ok column tells the two apart.
    std::optional<NetworkReachability> forced;
  };
  const Row rows[] = {{"auto", true, std::nullopt},
                      {"none", true, NetworkReachability::NotReachable},
                      {"carrier", true, NetworkReachability::ReachableViaCarrierDataNetwork},
                      {"local", true, NetworkReachability::ReachableViaLocalAreaNetwork},
                      {"wifi", false, std::nullopt},
                      {"", false, std::nullopt}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    const auto parsed = Reachability::ParseSetting(row.text);
    ASSERT_EQ(parsed.Ok(), row.ok);
    if (row.ok) {
      EXPECT_EQ(parsed.Value(), row.forced);
    }
  }
}

}  // namespace
}  // namespace sixths
