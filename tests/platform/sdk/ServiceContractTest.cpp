// What every implementation of a platform service promises its callers, run over the desktop
// stand-in and the shared test double, so that a test written against the double holds for the game.

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <map>
#include <optional>
#include <ostream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/engine/Application.h"
#include "platform/engine/Behaviour.h"
#include "platform/engine/DataDirectory.h"
#include "platform/engine/Debug.h"
#include "platform/engine/Engine.h"
#include "platform/engine/ServiceSlot.h"
#include "platform/engine/GameObject.h"
#include "platform/render/AudioOutput.h"
#include "platform/render/NullAudioBackend.h"
#include "platform/sdk/AdvertisingIdFile.h"
#include "platform/sdk/DesktopAdvertisingIdPlugin.h"
#include "platform/sdk/DesktopFacebookSdk.h"
#include "platform/sdk/DesktopFirebaseAnalytics.h"
#include "platform/sdk/DesktopFirebaseApp.h"
#include "platform/sdk/DesktopHaptics.h"
#include "platform/sdk/DesktopInAppReview.h"
#include "platform/sdk/DesktopNativePopups.h"
#include "platform/sdk/DesktopPackageManager.h"
#include "platform/sdk/DesktopRemoteConfig.h"
#include "platform/sdk/JsonLinesFile.h"
#include "platform/sdk/Haptics.h"
#include "platform/sdk/ads/DesktopMediationSdk.h"
#include "platform/sdk/ads/IMediationSdk.h"
#include "support/EngineFixture.h"
#include "support/FakeFirebaseApp.h"
#include "support/FakeHaptics.h"
#include "support/FakePackageManager.h"
#include "support/FakeRemoteConfig.h"
#include "support/PollUntil.h"
#include "support/RecordingAnalytics.h"
#include "support/RecordingInAppReview.h"
#include "support/RecordingMediationSdk.h"
#include "support/ScriptedAdvertisingIdPlugin.h"
#include "support/ScriptedFacebookSdk.h"
#include "support/SdkReportLog.h"
#include "support/ScriptedNativePopups.h"
#include "support/TempDirectory.h"
#include "tools/devserver/DevServer.h"

namespace sixths {
namespace {

using namespace std::chrono_literals;

// One row of a value-parameterised suite. The rows are built when the suite is registered, before
// any fixture exists, so a row holds a function that builds the subject rather than the subject
// itself. Each test calls make in its own body and gets a fresh one, so no state passes from one
// test to the next.
template <typename Subject>
struct Implementation {
  // Becomes the last part of the test's name, so it must be made of letters, digits or underscores
  // and be unique within its suite.
  const char* name;
  // Call it from the test body, after the fixture's set-up; some of the desktop versions change
  // process-wide state, such as the URL opener and the log sinks.
  std::function<Subject()> make;
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter. Without it a
// failing test would describe its parameter as a dump of raw bytes.
template <typename Subject>
void PrintTo(const Implementation<Subject>& implementation, std::ostream* out) {
  *out << implementation.name;
}

// Passed as the last argument of each INSTANTIATE_TEST_SUITE_P below. The suffix is then readable,
// as in Implementations/HapticsContract.<test>/Desktop, instead of an index that shifts when a row
// is added.
template <typename Subject>
std::string NameOf(const ::testing::TestParamInfo<Implementation<Subject>>& info) {
  return info.param.name;
}

// --- Slots: every service goes back to its default on Engine::Reset ----------------------------

TEST(ServiceSlotTest, InstalledServiceIsCurrentUntilTheRuntimeResets) {
  // Holds each service as shared_ptr<void>, so that one loop can check interfaces that have no
  // common base. The erased pointer still shares ownership and still destroys the object through
  // its real type.
  struct Row {
    const char* name;
    // Installs a fresh double; returns it.
    std::function<std::shared_ptr<void>()> install;
    // Asks the slot itself. With nothing installed it must bring back a default, never null.
    std::function<std::shared_ptr<void>()> current;
  };
  // The local pointer in each install function dies on return, which leaves the slot and the
  // returned pointer as the holders. An install function that kept another copy would make the
  // expiry check in the loop fail.
  const Row rows[] = {
      {"haptics", [] { auto s = std::make_shared<test::FakeHaptics>(); IHaptics::Install(s); return std::shared_ptr<void>(s); },
       [] { return std::shared_ptr<void>(IHaptics::Current()); }},
      {"advertising id", [] { auto s = std::make_shared<test::ScriptedAdvertisingIdPlugin>(); IAdvertisingIdPlugin::Install(s); return std::shared_ptr<void>(s); },
       [] { return std::shared_ptr<void>(IAdvertisingIdPlugin::Current()); }},
      {"native popups", [] { auto s = std::make_shared<test::ScriptedNativePopups>(); INativePopupPlugin::Install(s); return std::shared_ptr<void>(s); },
       [] { return std::shared_ptr<void>(INativePopupPlugin::Current()); }},
      {"firebase app", [] { auto s = std::make_shared<test::FakeFirebaseApp>(); IFirebaseApp::Install(s); return std::shared_ptr<void>(s); },
       [] { return std::shared_ptr<void>(IFirebaseApp::Current()); }},
      {"remote config", [] { auto s = std::make_shared<test::FakeRemoteConfig>(); IRemoteConfigService::Install(s); return std::shared_ptr<void>(s); },
       [] { return std::shared_ptr<void>(IRemoteConfigService::Current()); }},
      {"analytics", [] { auto s = std::make_shared<test::RecordingAnalytics>(); IFirebaseAnalytics::Install(s); return std::shared_ptr<void>(s); },
       [] { return std::shared_ptr<void>(IFirebaseAnalytics::Current()); }},
      {"mediation sdk", [] { auto s = std::make_shared<test::RecordingMediationSdk>(); IMediationSdk::Install(s); return std::shared_ptr<void>(s); },
       [] { return std::shared_ptr<void>(IMediationSdk::Current()); }},
      {"package manager", [] { auto s = std::make_shared<test::FakePackageManager>(); IPackageManager::Install(s); return std::shared_ptr<void>(s); },
       [] { return std::shared_ptr<void>(IPackageManager::Current()); }},
      {"facebook sdk", [] { auto s = std::make_shared<test::ScriptedFacebookSdk>(); IFacebookSdk::Install(s); return std::shared_ptr<void>(s); },
       [] { return std::shared_ptr<void>(IFacebookSdk::Current()); }},
      {"in-app review", [] { auto s = std::make_shared<test::RecordingInAppReview>(); IInAppReview::Install(s); return std::shared_ptr<void>(s); },
       [] { return std::shared_ptr<void>(IInAppReview::Current()); }},
      {"sound output", [] { auto s = std::make_shared<NullAudioBackend>(); AudioOutput::Install(s); return std::shared_ptr<void>(s); },
       [] { return std::shared_ptr<void>(AudioOutput::Current()); }},
  };
  // The analytics default writes into the data directory.
  TempDirectory dataDirectory;
  // Set before the loop because asking for a current service is enough to bring its default to
  // life. The temporary directory is declared outside the loop so that it outlives every row.
  DataDirectory::Set(dataDirectory.Path());
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Starts each row from empty slots, so the fallback read next is the default and not something
    // an earlier row or test installed.
    Engine::Reset();
    const std::shared_ptr<void> fallback = row.current();
    ASSERT_NE(fallback, nullptr);
    // The returned strong pointer is a temporary that dies with this statement. From here on the
    // slot should be the double's one owner, which is what gives the expiry check after the reset
    // its meaning.
    std::weak_ptr<void> installed = row.install();
    // Both sides are compared as plain addresses after the conversion to void. They match as long
    // as the interface is the base at the very start of the double; a double with another base in
    // front of it would fail here although the slot is right.
    EXPECT_EQ(row.current(), installed.lock());
    Engine::Reset();
    // Stronger than checking that Current() changed: the double must really have been destroyed,
    // so a strong reference left behind anywhere fails the row.
    EXPECT_TRUE(installed.expired()) << "the slot still holds the double after the reset";
    // A reset slot has to be usable again at once. The new default is not compared with the
    // fallback, since it may be a different object.
    const std::shared_ptr<void> after = row.current();
    ASSERT_NE(after, nullptr);
  }
  // The last call to current() may have left defaults behind. They go before the data directory
  // setting is withdrawn, and the directory itself is removed last, at the end of the scope.
  Engine::Reset();
  DataDirectory::Reset();
}

// Builds a private slot on a thread that has already ended, fills it from the test thread and
// checks that the engine's reset still reaches it.
TEST(ServiceSlotTest, ASlotFirstAskedForOnAWorkerThreadStillEmptiesOnReset) {
  // The remote configuration's slot, for one, is first reached from the Firebase worker when the
  // application installed nothing; its reset registration must not be a main-thread-only call.
  struct Service {};
  // A type of its own lets the weak pointer follow exactly the installed object, apart from the
  // plain Service that the slot's factory makes.
  struct Probe : Service {};
  // Static, so that the capture-less thread function can write to it.
  static ServiceSlot<Service>* slot = nullptr;
  std::thread worker([] {
    // A function-local static is constructed by the first thread that passes here, which puts the
    // construction on the worker. It lives until the program ends, so the address stays valid
    // after the thread is gone. When the test is repeated in one process, later runs find the slot
    // already made.
    static ServiceSlot<Service> made([] { return std::make_shared<Service>(); });
    slot = &made;
    (void)made.Current();
  });
  // The join also publishes the write to slot. Reading the pointer before it would be a data race
  // and might find null.
  worker.join();
  auto probe = std::make_shared<Probe>();
  std::weak_ptr<Probe> installed = probe;
  // Moved, not copied: a copy left in probe would keep the object alive, and the expiry check
  // below could not succeed.
  slot->Install(std::move(probe));
  Engine::Reset();
  EXPECT_TRUE(installed.expired());
}

TEST(ServiceSlotTest, ACachedLookUpFollowsEveryChangeOfTheSlotAndKeepsNoneAlive) {
  struct Service {
    virtual ~Service() = default;
  };
  struct Wanted : Service {};
  // Static: the slot's reset hook stays registered for the process.
  static ServiceSlot<Service> slot([] { return std::make_shared<Service>(); });
  CachedService<Wanted> cached;
  const auto get = [&] { return cached.Get(slot.Generation(), [] { return slot.Current(); }); };
  EXPECT_EQ(get(), nullptr);  // the default is another implementation
  auto first = std::make_shared<Wanted>();
  slot.Install(first);
  EXPECT_EQ(get(), first);
  EXPECT_EQ(get(), first);
  auto second = std::make_shared<Wanted>();
  std::weak_ptr<Wanted> firstGone = first;
  first.reset();
  slot.Install(second);
  EXPECT_TRUE(firstGone.expired()) << "the cache kept the replaced service alive";
  EXPECT_EQ(get(), second);
  // Emptied (as a reset does): the next look-up finds the fresh default, not the one before.
  slot.Install(nullptr);
  second.reset();
  EXPECT_EQ(get(), nullptr);
  slot.Install(std::make_shared<Wanted>());
  EXPECT_NE(get(), nullptr);
  Engine::Reset();
}

// --- Haptics -----------------------------------------------------------------------------------

struct HapticsSubject {
  // The subject keeps its own reference, so the counter can still be read after the reset has
  // emptied the slot.
  std::shared_ptr<IHaptics> haptics;
  // Light and heavy impacts added together. The function captures the concrete type, which the
  // tests see only through the interface.
  std::function<int()> impacts;
};

// The engine fixture is already a GoogleTest fixture, so the parameter comes in through
// WithParamInterface. Deriving from TestWithParam as well would bring in the Test base twice. The
// other engine-based suites below are built the same way.
class HapticsContract : public testing::EngineFixture,
                        public ::testing::WithParamInterface<Implementation<HapticsSubject>> {};

// Goes through the static Haptics calls rather than the object, so the route by way of the slot is
// tested too. Two light and one heavy impact give 3; the heavy one after the reset goes to the
// default and leaves the count at 3.
TEST_P(HapticsContract, EveryImpactReachesTheInstalledHapticsAndNoneAfterTheReset) {
  const HapticsSubject subject = GetParam().make();
  IHaptics::Install(subject.haptics);
  Haptics::LightImpact();
  Haptics::HeavyImpact();
  Haptics::LightImpact();
  EXPECT_EQ(subject.impacts(), 3);
  Engine::Reset();
  Haptics::HeavyImpact();
  EXPECT_EQ(subject.impacts(), 3);
}

INSTANTIATE_TEST_SUITE_P(
    Implementations, HapticsContract,
    ::testing::Values(
        Implementation<HapticsSubject>{"Desktop",
                                       [] {
                                         // The function passed in returns 0.0 on every call, so
                                         // the count cannot depend on it: three impacts at the
                                         // same value must still count as three.
                                         auto haptics = std::make_shared<DesktopHaptics>([] { return 0.0; }, HapticsMode::Log);
                                         return HapticsSubject{haptics, [haptics] { return haptics->ImpactCount(); }};
                                       }},
        Implementation<HapticsSubject>{"Double",
                                       [] {
                                         auto haptics = std::make_shared<test::FakeHaptics>();
                                         // The double counts the two kinds apart; for the calls in
                                         // the test that is 2 + 1 = 3.
                                         return HapticsSubject{haptics, [haptics] { return haptics->light + haptics->heavy; }};
                                       }}),
    NameOf<HapticsSubject>);

// --- Package manager ---------------------------------------------------------------------------

struct PackageManagerSubject {
  // The tests work on this object directly and never install it, so the package manager's slot
  // plays no part in this suite.
  std::shared_ptr<IPackageManager> packageManager;
  // Puts a package on the pretend device (true) or takes it off (false), which each implementation
  // does in its own way.
  std::function<void(const std::string&, bool)> setInstalled;
  // What the manager did for launches and store pages, in order ("launch ID", "store ID").
  std::function<std::vector<std::string>()> done;
};

class PackageManagerContract : public testing::EngineFixture,
                               public ::testing::WithParamInterface<Implementation<PackageManagerSubject>> {};

// Covers four kinds of id: installed, installed and then removed, never known, and empty.
// IsInstalled and Launch must agree on each one, and the store page must open even for a package
// that is not there.
TEST_P(PackageManagerContract, OnlyInstalledPackagesAreFoundAndLaunchedAndAnyHasAStorePage) {
  const PackageManagerSubject subject = GetParam().make();
  IPackageManager& packages = *subject.packageManager;
  subject.setInstalled("com.example.one", true);
  subject.setInstalled("com.example.two", true);
  // Removal after installation: the manager has to forget the id, so the "two" row below expects
  // the same answer as an id it never knew.
  subject.setInstalled("com.example.two", false);
  struct Row {
    const char* id;
    bool installed;
  };
  // "com.example" is the beginning of an installed id, so a manager that matched prefixes would
  // fail here. The empty id must give a plain "not installed" as well.
  for (const Row& row : {Row{"com.example.one", true}, Row{"com.example.two", false}, Row{"com.example", false}, Row{"", false}}) {
    SCOPED_TRACE(row.id);
    // The result has two levels: Ok() says the question could be answered, Value() is the answer.
    // An absent package is a successful answer of false, not an error.
    const Result<bool> found = packages.IsInstalled(row.id);
    ASSERT_TRUE(found.Ok()) << found.ErrorMessage();
    EXPECT_EQ(found.Value(), row.installed);
    // Launch has no separate "not installed" answer here; it succeeds for an installed package and
    // fails for the rest.
    EXPECT_EQ(packages.Launch(row.id).Ok(), row.installed);
  }
  packages.OpenStorePage("com.example.two");
  // Four launches were tried and one is listed, so a refused launch must leave no trace.
  EXPECT_EQ(subject.done(), (std::vector<std::string>{"launch com.example.one", "store com.example.two"}));
}

INSTANTIATE_TEST_SUITE_P(
    Implementations, PackageManagerContract,
    ::testing::Values(
        Implementation<PackageManagerSubject>{
            "Desktop",
            [] {
              // The store address given here is repeated in the prefix used further down to
              // recognise store pages; change both together.
              auto packages = std::make_shared<DesktopPackageManager>(DesktopPackageManager::Options{{}, "https://store.test"});
              // Shared, because both the URL opener and the subject's done function use the list
              // after this function has returned.
              auto done = std::make_shared<std::vector<std::string>>();
              // Replaces the application's opener, so a store page is noted down instead of being
              // opened in a browser.
              Application::SetUrlOpener([done](const std::string& url) { done->push_back("url " + url); });
              auto log = std::make_shared<MemoryLogSink>();
              Debug::AddSink(log);
              // Both functions capture shared pointers by value. The manager, the list and the log
              // sink therefore live as long as the subject.
              return PackageManagerSubject{
                  packages, [packages](const std::string& id, bool installed) { packages->SetInstalled(id, installed); },
                  [done, log] {
                    // The desktop writes launches to the log and opens store pages as addresses.
                    std::vector<std::string> seen;
                    // 23 is the length of "PackageManager: launch ", so "PackageManager: launch
                    // com.example.one" becomes "launch com.example.one". If the wording of the log
                    // line changes, the test on the line below and this number must change too.
                    for (const std::string& line : log->Lines()) {
                      if (line.starts_with("PackageManager: launch ")) seen.push_back("launch " + line.substr(23));
                    }
                    // Launches and store pages come from two separate records, so launches are
                    // listed first whatever order they happened in. The double's version groups
                    // them the same way.
                    const std::string prefix = "url https://store.test/store/apps/details?id=";
                    for (const std::string& url : *done) {
                      // An address that does not start with the prefix is kept whole, so a wrong
                      // store link appears in the failure message instead of vanishing.
                      seen.push_back(url.starts_with(prefix) ? "store " + url.substr(prefix.size()) : url);
                    }
                    return seen;
                  }};
            }},
        Implementation<PackageManagerSubject>{"Double",
                                              [] {
                                                auto packages = std::make_shared<test::FakePackageManager>();
                                                return PackageManagerSubject{
                                                    packages,
                                                    [packages](const std::string& id, bool installed) {
                                                      // The double has a plain set, where inserting twice
                                                      // or erasing an absent id does no harm.
                                                      if (installed) {
                                                        packages->installed.insert(id);
                                                      } else {
                                                        packages->installed.erase(id);
                                                      }
                                                    },
                                                    [packages] {
                                                      std::vector<std::string> seen;
                                                      // Same wording as the desktop's list, since one
                                                      // expected value is compared with both.
                                                      for (const auto& id : packages->launched) seen.push_back("launch " + id);
                                                      for (const auto& id : packages->storePages) seen.push_back("store " + id);
                                                      return seen;
                                                    }};
                                              }}),
    NameOf<PackageManagerSubject>);

// --- Advertising id ----------------------------------------------------------------------------

// Records the plugin's answers as "method: text".
class AnswerRecorder final : public Behaviour {
 public:
  // In the order of arrival, failures included.
  std::vector<std::string> answers;

 protected:
  // Listens for both outcomes. An error therefore counts as an answer and shows up under its own
  // method name, rather than leaving the test to wait until it gives up.
  void Awake() override {
    for (const char* method : {IAdvertisingIdPlugin::SUBMIT_GAID, IAdvertisingIdPlugin::SUBMIT_ERROR}) {
      // The method name is captured by value because the loop variable changes. The text arrives
      // as a view and is copied into a string, since the recorder keeps it after the handler
      // returns.
      RegisterMessage(method, [this, method](std::string_view text) { answers.push_back(std::string(method) + ": " + std::string(text)); });
    }
  }
};

struct AdvertisingIdSubject {
  // Called directly, without being installed in its slot.
  std::shared_ptr<IAdvertisingIdPlugin> plugin;
  std::shared_ptr<TempDirectory> directory;  // keeps the desktop plugin's id file
};

class AdvertisingIdContract : public testing::EngineFixture,
                              public ::testing::WithParamInterface<Implementation<AdvertisingIdSubject>> {};

// Makes two requests back to back before any frame runs. Both must be answered, neither within the
// call, and both with the same id.
TEST_P(AdvertisingIdContract, EachRequestIsAnsweredOnceLaterWithTheSameWellFormedId) {
  const AdvertisingIdSubject subject = GetParam().make();
  // The plugin is given the object's name, not a pointer, so the name here and the one in the
  // requests must match for an answer to arrive.
  auto* recorder = GameObject::Create("Receiver")->AddComponent<AnswerRecorder>();
  const PlatformActivity activity = PlatformActivity::Current().value();
  subject.plugin->GetGaid(activity, "Receiver");
  subject.plugin->GetGaid(activity, "Receiver");
  EXPECT_TRUE(recorder->answers.empty()) << "answered within the call";
  // Answers are delivered while frames run, so the wait has to step them; sleeping alone would
  // never see one.
  ASSERT_TRUE(test::PollUntil([this] { StepFrames(1); }, [recorder] { return recorder->answers.size() >= 2; }));
  // A few more frames give a surplus answer the chance to arrive. Without them, the check for
  // exactly two could pass too early.
  StepFrames(3);
  ASSERT_EQ(recorder->answers.size(), 2u);
  EXPECT_EQ(recorder->answers[0], recorder->answers[1]);
  // Checking the method name first proves that the answer is an id and not an error; what follows
  // the prefix is then tested for its form.
  const std::string prefix = std::string(IAdvertisingIdPlugin::SUBMIT_GAID) + ": ";
  ASSERT_TRUE(recorder->answers[0].starts_with(prefix)) << recorder->answers[0];
  EXPECT_TRUE(AdvertisingIdFile::IsWellFormed(recorder->answers[0].substr(prefix.size()))) << recorder->answers[0];
}

INSTANTIATE_TEST_SUITE_P(
    Implementations, AdvertisingIdContract,
    ::testing::Values(
        Implementation<AdvertisingIdSubject>{"Desktop",
                                             [] {
                                               auto directory = std::make_shared<TempDirectory>();
                                               auto plugin = std::make_shared<DesktopAdvertisingIdPlugin>();
                                               // Points the plugin at a file in a fresh directory,
                                               // so the test neither reads nor changes an id kept
                                               // elsewhere. The directory travels in the subject
                                               // because it must outlast the plugin's use of it.
                                               plugin->SetFile(directory->Path() / AdvertisingIdFile::FILE_NAME);
                                               return AdvertisingIdSubject{plugin, directory};
                                             }},
        Implementation<AdvertisingIdSubject>{"Double",
                                             [] {
                                               auto plugin = std::make_shared<test::ScriptedAdvertisingIdPlugin>();
                                               // Chosen once, here, so both requests get the same
                                               // text. It comes from the same generator whose form
                                               // the test checks.
                                               plugin->answerWith = AdvertisingIdFile::NewId();
                                               return AdvertisingIdSubject{plugin, nullptr};
                                             }}),
    NameOf<AdvertisingIdSubject>);

// --- Native popups -----------------------------------------------------------------------------

struct PopupsSubject {
  // Popups are shown through the interface, while the two functions below play the user through
  // the concrete type.
  std::shared_ptr<INativePopupPlugin> popups;
  // Presses the button with this zero-based index on the popup on top. True means that the press
  // closed it; false covers an index out of range as well as no popup at all.
  std::function<bool(std::size_t)> press;
  // Closes the popup on top without a button. False when none is up.
  std::function<bool()> dismiss;
};

class NativePopupsContract : public testing::EngineFixture,
                             public ::testing::WithParamInterface<Implementation<PopupsSubject>> {};

// Follows a stack of two popups and then a rating dialog. The list of callbacks shows both what
// ran and what did not: a button press must not run the dismiss callback too.
TEST_P(NativePopupsContract, ExactlyOneCallbackRunsAndOnlyWhenThePopupCloses) {
  const PopupsSubject subject = GetParam().make();
  std::vector<std::string> ran;
  // Makes a callback that adds its label to ran. The label is kept as a pointer, which is sound
  // for the string literals used here because they live as long as the program.
  const auto record = [&ran](const char* what) { return [&ran, what] { ran.emplace_back(what); }; };

  NativePopup popup{"Title", "Message", {}, record("dismiss")};
  popup.AddButton("Yes", record("yes")).AddButton("No", record("no"));
  subject.popups->Show(popup);
  // The same popup shown a second time goes on top of the first, so two are open. Nothing may have
  // run yet.
  subject.popups->Show(std::move(popup));
  EXPECT_TRUE(ran.empty());
  EXPECT_TRUE(subject.press(1));  // the top one
  // The press removed just the upper popup, so this dismisses the first one and adds "dismiss".
  EXPECT_TRUE(subject.dismiss());
  // Both are closed now. A further dismissal must report false and run nothing.
  EXPECT_FALSE(subject.dismiss());

  subject.popups->ShowRate(NativeRateDialog{"Rate", "Like it?", "Rate", "No", "Later", "", "", record("rate"),
                                            record("decline"), record("remind"), record("dismiss rate")});
  // The dialog has the buttons 0 to 2, so 3 is out of range. The press must be refused and the
  // dialog must stay open, which the successful press after it proves.
  EXPECT_FALSE(subject.press(3));
  EXPECT_TRUE(subject.press(1));
  // The press on "No" closed the dialog, so even a valid index finds nothing to press.
  EXPECT_FALSE(subject.press(0));
  // "no" from the upper popup, "dismiss" from the lower one and "decline" from the dialog. Three
  // popups closed, so three callbacks ran.
  EXPECT_EQ(ran, (std::vector<std::string>{"no", "dismiss", "decline"}));
}

INSTANTIATE_TEST_SUITE_P(
    Implementations, NativePopupsContract,
    ::testing::Values(
        Implementation<PopupsSubject>{
            "Desktop",
            [] {
              auto popups = std::make_shared<DesktopNativePopups>();
              return PopupsSubject{popups,
                                   [popups](std::size_t index) {
                                     // The desktop tells several outcomes apart; the contract asks
                                     // only whether the popup closed, so everything but Closed
                                     // becomes false.
                                     return popups->PressButton(index) == DesktopNativePopups::CloseResult::Closed;
                                   },
                                   [popups] { return popups->Dismiss() == DesktopNativePopups::CloseResult::Closed; }};
            }},
        Implementation<PopupsSubject>{"Double",
                                      [] {
                                        auto popups = std::make_shared<test::ScriptedNativePopups>();
                                        return PopupsSubject{popups, [popups](std::size_t index) { return popups->PressButton(index); },
                                                             [popups] { return popups->Dismiss(); }};
                                      }}),
    NameOf<PopupsSubject>);

// --- In-app review -----------------------------------------------------------------------------

struct InAppReviewSubject {
  // Both steps, the request and the launch, return an operation that the tests follow to its end
  // with Finish.
  std::shared_ptr<IInAppReview> review;
  // Sets how requests and launches end from now on.
  std::function<void(ReviewErrorCode request, ReviewErrorCode launch)> configure;
  // Plays the person at the device: answers a card if one is up.
  std::function<void()> answerCard;
  std::shared_ptr<TempDirectory> directory;  // keeps the desktop quota file
};

// Adds one helper, because an operation moves on only while frames are stepped and, on the
// desktop, may wait for the person to answer a card.
class InAppReviewContract : public testing::EngineFixture,
                            public ::testing::WithParamInterface<Implementation<InAppReviewSubject>> {
 protected:
  // Steps frames until the operation is done, answering a card meanwhile.
  void Finish(const InAppReviewSubject& subject, const std::shared_ptr<const ReviewOperation>& operation) {
    // A fatal failure inside a helper leaves the helper alone, not the test that called it. After
    // a time-out the test goes on and checks an operation that is not done.
    ASSERT_TRUE(test::PollUntil(
        [&] {
          StepFrames(1);
          // Answered after every frame, since the card may come up on any of them. With no card up
          // this does nothing.
          subject.answerCard();
        },
        [&] { return operation->IsDone(); }));
  }
};

TEST_P(InAppReviewContract, BothStepsCompleteLaterAndEveryLaunchEndsTheSameWayWithOrWithoutACard) {
  const InAppReviewSubject subject = GetParam().make();
  // Three flows in a row: the desktop store shows its card for the first only (quota 1), and the
  // caller cannot tell.
  for (int flow = 0; flow < 3; ++flow) {
    SCOPED_TRACE(flow);
    const auto request = subject.review->RequestReviewFlow();
    // The caller must be able to rely on getting the operation before it completes, so even an
    // answer that is known at once has to wait.
    EXPECT_FALSE(request->IsDone()) << "completed within the call";
    Finish(subject, request);
    ASSERT_TRUE(request->IsSuccessful());
    ASSERT_TRUE(request->GetResult().has_value());
    // Copied out of the operation, because the same grant is used for two launches below.
    const ReviewInfo info = *request->GetResult();
    EXPECT_NE(info.id, 0u);

    const auto launch = subject.review->LaunchReviewFlow(info);
    EXPECT_FALSE(launch->IsDone()) << "completed within the call";
    Finish(subject, launch);
    EXPECT_TRUE(launch->IsSuccessful());
    EXPECT_EQ(launch->Error(), ReviewErrorCode::NoError);
    // A launch reports success or an error and nothing more; it never carries a result, so a
    // caller cannot learn whether a card was shown.
    EXPECT_FALSE(launch->GetResult().has_value());

    // A grant launches once.
    const auto again = subject.review->LaunchReviewFlow(info);
    // The refusal comes through the operation like any other ending, so it needs frames as well.
    Finish(subject, again);
    EXPECT_EQ(again->Error(), ReviewErrorCode::InvalidRequest);
    EXPECT_FALSE(again->IsSuccessful());
  }
}

// Makes each step fail in turn. A failed request must hold no grant, so the caller has nothing to
// launch with.
TEST_P(InAppReviewContract, FailuresEndTheStepWithTheirCodeAndGrantNothing) {
  const InAppReviewSubject subject = GetParam().make();
  for (const ReviewErrorCode code : {ReviewErrorCode::StoreNotFound, ReviewErrorCode::ErrorRequestingFlow}) {
    SCOPED_TRACE(ReviewErrorCodeName(code));
    // Only the request is set to fail, so the code seen can have come from no other step.
    subject.configure(code, ReviewErrorCode::NoError);
    const auto request = subject.review->RequestReviewFlow();
    Finish(subject, request);
    EXPECT_EQ(request->Error(), code);
    EXPECT_FALSE(request->IsSuccessful());
    EXPECT_FALSE(request->GetResult().has_value());
  }
  // The settings last until changed, so the request must be set back to success here; otherwise
  // there would be no grant with which to reach the failing launch.
  subject.configure(ReviewErrorCode::NoError, ReviewErrorCode::ErrorLaunchingFlow);
  const auto request = subject.review->RequestReviewFlow();
  Finish(subject, request);
  // Fatal on purpose: the next statement dereferences the result.
  ASSERT_TRUE(request->GetResult().has_value());
  const auto launch = subject.review->LaunchReviewFlow(*request->GetResult());
  Finish(subject, launch);
  EXPECT_EQ(launch->Error(), ReviewErrorCode::ErrorLaunchingFlow);
}

INSTANTIATE_TEST_SUITE_P(
    Implementations, InAppReviewContract,
    ::testing::Values(
        Implementation<InAppReviewSubject>{
            "Desktop",
            [] {
              auto directory = std::make_shared<TempDirectory>();
              auto review = std::make_shared<DesktopInAppReview>();
              // The quota is kept in a file, so a fresh directory gives each test an unused quota,
              // while the three flows within one test share it.
              review->SetQuotaFile(directory->Path() / DesktopInAppReview::QUOTA_FILE_NAME);
              return InAppReviewSubject{review,
                                        [review](ReviewErrorCode request, ReviewErrorCode launch) {
                                          // Starts from the present options and changes two of
                                          // them, so the other settings, the quota among them,
                                          // stay as they were.
                                          auto options = review->options();
                                          options.requestResult = request;
                                          options.launchResult = launch;
                                          review->Configure(options);
                                        },
                                        [review] {
                                          // Turns the card down. The launch must still end in
                                          // success, because the contract hides the person's
                                          // choice from the caller.
                                          if (review->Shown()) (void)review->NotNow();
                                        },
                                        directory};
            }},
        Implementation<InAppReviewSubject>{"Double",
                                           [] {
                                             // The double shows no card, so its answerCard does
                                             // nothing.
                                             auto review = std::make_shared<test::RecordingInAppReview>();
                                             return InAppReviewSubject{
                                                 review,
                                                 [review](ReviewErrorCode request, ReviewErrorCode launch) {
                                                   review->requestResult = request;
                                                   review->launchResult = launch;
                                                 },
                                                 [] {}, nullptr};
                                           }}),
    NameOf<InAppReviewSubject>);

// --- Firebase app ------------------------------------------------------------------------------

using MakeFirebaseApp = std::function<std::shared_ptr<IFirebaseApp>(DependencyStatus)>;

// Runs without the engine fixture: the answer comes from another thread and needs no frames. The
// parameter's make returns a further function because the status to report is chosen by the test,
// not by the row.
class FirebaseAppContract : public ::testing::TestWithParam<Implementation<MakeFirebaseApp>> {};

// Uses a status that means failure, so an implementation that always reported the services as
// available would not pass.
TEST_P(FirebaseAppContract, TheCheckAnswersOnceOffTheCallingThread) {
  const std::shared_ptr<IFirebaseApp> app = GetParam().make()(DependencyStatus::UnavailableUpdating);
  // Carries the answering thread's id to the test and serves as the signal to go on. Setting it a
  // second time would throw, so a repeated answer does not pass unnoticed.
  std::promise<std::thread::id> answered;
  int answers = 0;
  app->CheckAndFixDependenciesAsync([&](DependencyStatus status) {
    // Counted before the promise is set. The future then orders this write ahead of the test's
    // read, which is why a plain int is enough.
    ++answers;
    EXPECT_EQ(status, DependencyStatus::UnavailableUpdating);
    answered.set_value(std::this_thread::get_id());
  });
  auto thread = answered.get_future();
  // The limit keeps a check that never answers from hanging the whole run.
  ASSERT_EQ(thread.wait_for(20s), std::future_status::ready);
  EXPECT_NE(thread.get(), std::this_thread::get_id());
  EXPECT_EQ(answers, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Implementations, FirebaseAppContract,
    ::testing::Values(Implementation<MakeFirebaseApp>{"Desktop",
                                                      [] {
                                                        return MakeFirebaseApp([](DependencyStatus status) {
                                                          return std::make_shared<DesktopFirebaseApp>(
                                                              DesktopFirebaseApp::Options{{status}, 0ms});
                                                        });
                                                      }},
                      Implementation<MakeFirebaseApp>{"Double",
                                                      [] {
                                                        return MakeFirebaseApp([](DependencyStatus status) {
                                                          return std::make_shared<test::FakeFirebaseApp>(status);
                                                        });
                                                      }}),
    NameOf<MakeFirebaseApp>);

// --- Remote configuration ----------------------------------------------------------------------

using ServerValues = std::map<std::string, std::string>;

// The tests fetch through the service and use the request count to tell an answer from the server
// from one that was kept.
struct RemoteConfigSubject {
  std::shared_ptr<IRemoteConfigService> service;
  // Counts real requests, not calls to FetchAsync: a fetch served from kept values leaves it
  // unchanged.
  std::function<int()> requests;
  // Held here so that the server keeps running while the test uses the service; null for the
  // double.
  std::shared_ptr<DevServer> server;  // the desktop service's server
};
// A service whose fetches bring `values`, or fail when there are none.
using MakeRemoteConfig = std::function<RemoteConfigSubject(std::optional<ServerValues> values)>;

// Needs no engine fixture, since answers arrive on another thread without frames being stepped.
class RemoteConfigContract : public ::testing::TestWithParam<Implementation<MakeRemoteConfig>> {
 protected:
  // The first call picks the implementation, the second builds a service with these values. Pass
  // std::nullopt for a service whose fetches fail.
  RemoteConfigSubject Make(std::optional<ServerValues> values) { return GetParam().make()(std::move(values)); }
  // Fetches and waits for the answer, which must come once and from another thread.
  static TaskOutcome FetchAndWait(IRemoteConfigService& service, std::chrono::seconds cacheExpiration = 0s) {
    // The thread id travels with the outcome, so the comparison is made on the test's thread. A
    // second answer would set the promise again and throw.
    std::promise<std::pair<TaskOutcome, std::thread::id>> done;
    service.FetchAsync(cacheExpiration, [&done](TaskOutcome outcome) { done.set_value({outcome, std::this_thread::get_id()}); });
    auto answer = done.get_future();
    // The function returns a value, and a fatal assertion may be used only in a void function.
    // After a time-out, get() keeps waiting, so the promise is not destroyed while the callback
    // may still use it.
    EXPECT_EQ(answer.wait_for(20s), std::future_status::ready);
    const auto [outcome, thread] = answer.get();
    EXPECT_NE(thread, std::this_thread::get_id());
    return outcome;
  }
};

// Follows one key through the layers. "inter_delay" reads "30" from the defaults, still "30" after
// the fetch, and "45" once activated. The fetch and the activation are separate so that values
// change only at a moment the caller chooses.
TEST_P(RemoteConfigContract, DefaultsThenActivatedValuesLayerOverTheStaticValue) {
  const RemoteConfigSubject subject = Make(ServerValues{{"inter_delay", "45"}, {"is_hint_allowed", "YES"}});
  IRemoteConfigService& service = *subject.service;
  // Defaults may be of different types and are read back as text, so the bool false gives "false".
  service.SetDefaults({{"inter_delay", std::string("30")}, {"isPartOfBonusExperiment", false}});
  EXPECT_EQ(service.GetValue("inter_delay").StringValue(), "30");
  EXPECT_EQ(service.GetValue("inter_delay").Source(), ValueSource::DefaultValue);
  EXPECT_EQ(service.GetValue("isPartOfBonusExperiment").StringValue(), "false");
  // An unknown key is not an error. It gives an empty text, and its source is how a caller tells
  // it from a key whose value is empty.
  EXPECT_EQ(service.GetValue("unknown").Source(), ValueSource::StaticValue);
  EXPECT_EQ(service.GetValue("unknown").StringValue(), "");
  // Nothing has been fetched, so there is nothing to activate.
  EXPECT_FALSE(service.ActivateAsync());

  ASSERT_EQ(FetchAndWait(service), TaskOutcome::Completed);
  EXPECT_EQ(service.Info().lastFetchStatus, LastFetchStatus::Success);
  EXPECT_EQ(service.GetValue("inter_delay").StringValue(), "30");  // fetched, not active yet
  // A key that only the server knows stays hidden until the activation, just as new values do.
  EXPECT_FALSE(service.HasKey("is_hint_allowed"));

  EXPECT_TRUE(service.ActivateAsync());
  EXPECT_EQ(service.GetValue("inter_delay").StringValue(), "45");
  EXPECT_EQ(service.GetValue("inter_delay").Source(), ValueSource::RemoteValue);
  // The server sent "YES", so reading a value as a bool must accept more than "true".
  EXPECT_TRUE(service.GetValue("is_hint_allowed").BooleanValue());
  // The keys of both layers together, each once. "inter_delay" is in both, and the order is by
  // character code, which puts "isP" before "is_".
  EXPECT_EQ(service.Keys(), (std::vector<std::string>{"inter_delay", "isPartOfBonusExperiment", "is_hint_allowed"}));
  // The fetched values are already active. True comes back only when something new took effect.
  EXPECT_FALSE(service.ActivateAsync());
}

// Fetches from a service that has nothing to give. The failure must be visible both in the task's
// outcome and in the fetch information, while the default stays readable.
TEST_P(RemoteConfigContract, AFailedFetchKeepsWhatWasServedAndSaysItFailed) {
  const RemoteConfigSubject subject = Make(std::nullopt);
  IRemoteConfigService& service = *subject.service;
  service.SetDefaults({{"inter_delay", std::string("30")}});
  EXPECT_EQ(FetchAndWait(service), TaskOutcome::Faulted);
  // Taken once, so the status and the reason checked below belong to the same moment.
  const RemoteConfigInfo info = service.Info();
  EXPECT_EQ(info.lastFetchStatus, LastFetchStatus::Failure);
  EXPECT_EQ(info.lastFetchFailureReason, FetchFailureReason::Error);
  EXPECT_FALSE(service.ActivateAsync());
  EXPECT_EQ(service.GetValue("inter_delay").StringValue(), "30");
}

// Fetches three times and watches the request count, which goes 1, 1, 2.
TEST_P(RemoteConfigContract, FetchedValuesYoungerThanTheCacheExpiryAreKeptWithoutAsking) {
  const RemoteConfigSubject subject = Make(ServerValues{{"inter_delay", "45"}});
  ASSERT_EQ(FetchAndWait(*subject.service), TaskOutcome::Completed);
  // The values are far younger than 3600 seconds, so they are kept. The fetch still completes, and
  // still on another thread, so the caller need not treat this case differently.
  EXPECT_EQ(FetchAndWait(*subject.service, 3600s), TaskOutcome::Completed);
  EXPECT_EQ(subject.requests(), 1);
  // No value is younger than zero seconds, so an expiry of 0 always asks the server.
  EXPECT_EQ(FetchAndWait(*subject.service, 0s), TaskOutcome::Completed);
  EXPECT_EQ(subject.requests(), 2);
}

INSTANTIATE_TEST_SUITE_P(
    Implementations, RemoteConfigContract,
    ::testing::Values(
        Implementation<MakeRemoteConfig>{
            "Desktop",
            [] {
              return MakeRemoteConfig([](std::optional<ServerValues> values) {
                auto server = std::make_shared<DevServer>();
                // A fatal assertion cannot be used here because the function returns a value.
                EXPECT_TRUE(server->Start(0).Ok());
                DesktopRemoteConfig::Options options;
                // The failure test provokes a failed fetch on purpose, and its message would only
                // clutter the test output.
                options.logFailures = false;
                if (values) {
                  server->SetRemoteConfig(std::move(*values));
                  options.url = server->BaseUrl() + DevServer::REMOTE_CONFIG_PATH;
                } else {
                  // Nothing answers at the address.
                  options.url = server->BaseUrl() + DevServer::REMOTE_CONFIG_PATH;
                  // Stopped after its address was read, so the service gets a well-formed address
                  // and the request itself is what fails.
                  server->Stop();
                }
                auto service = std::make_shared<DesktopRemoteConfig>(options);
                return RemoteConfigSubject{service, [service] { return service->RequestCount(); }, server};
              });
            }},
        Implementation<MakeRemoteConfig>{"Double",
                                         [] {
                                           return MakeRemoteConfig([](std::optional<ServerValues> values) {
                                             auto service = std::make_shared<test::FakeRemoteConfig>();
                                             // Built from a range because the double has its own
                                             // map type. Without this call it has no server
                                             // values, which is how it is made to fail its
                                             // fetches.
                                             if (values) service->SetServerValues(test::FakeRemoteConfig::Values(values->begin(), values->end()));
                                             return RemoteConfigSubject{service, [service] { return service->RequestCount(); }, nullptr};
                                           });
                                         }}),
    NameOf<MakeRemoteConfig>);

// --- Analytics --------------------------------------------------------------------------------

// Each recorded event as "name(param=value, ...)", in order.
struct AnalyticsSubject {
  std::shared_ptr<IFirebaseAnalytics> analytics;
  // Returns everything recorded so far as text, so the file of the desktop service and the memory
  // of the double can be compared with one expected list.
  std::function<std::vector<std::string>()> recorded;
  std::shared_ptr<TempDirectory> directory;  // the desktop service's files
};

// The sinks belong to the whole process, so what SetUp removes TearDown has to make up for, or
// later tests would log nowhere.
class AnalyticsContract : public ::testing::TestWithParam<Implementation<AnalyticsSubject>> {
 protected:
  void SetUp() override { Debug::ClearSinks(); }  // the desktop service logs each violation
  // Adds a new console sink; any other sink that was there before the test does not come back.
  void TearDown() override { Debug::AddSink(std::make_shared<ConsoleLogSink>()); }
};

// Gives both implementations one notation, for example "ad_impression(placement=1.5)". An event
// without parameters becomes "name()".
std::string Describe(const std::string& name, const std::vector<std::pair<std::string, std::string>>& parameters) {
  std::string text = name + "(";
  for (std::size_t i = 0; i < parameters.size(); ++i) text += (i ? ", " : "") + parameters[i].first + "=" + parameters[i].second;
  return text + ")";
}

// Logs three events and expects four records. The first passes unchanged, the second is refused
// for its name, and the third loses one parameter but is kept.
TEST_P(AnalyticsContract, EventsAreKeptInOrderAfterTheServiceLimitsWithEveryViolationRecorded) {
  const AnalyticsSubject subject = GetParam().make();
  subject.analytics->LogEvent("level_complete", {AnalyticsParameter(IFirebaseAnalytics::PARAMETER_ITEM_ID, 3),
                                                 AnalyticsParameter("game_id", "com.example.sixths")});
  // The name starts with a digit. The event is dropped, and an analytics_error with the refused
  // name takes its place.
  subject.analytics->LogEvent("1st_event", {});
  // Only the parameter "firebase_screen" is refused. Its error is recorded before the event, which
  // then follows with "placement" alone.
  subject.analytics->LogEvent("ad_impression", {AnalyticsParameter("firebase_screen", "home"), AnalyticsParameter("placement", 1.5)});
  const std::vector<std::string> expected = {
      "level_complete(item_id=3, game_id=com.example.sixths)",
      "analytics_error(error_code=2, error_value=1st_event)",
      "analytics_error(error_code=14, error_value=firebase_screen)",
      "ad_impression(placement=1.5)",
  };
  EXPECT_EQ(subject.recorded(), expected);
}

// Must write numbers just as the desktop reader below does. fmt gives 1.5 as "1.5", where
// std::to_string would give "1.500000" and the two lists would differ.
std::string ValueText(const AnalyticsParameter::Value& value) {
  if (const auto* number = std::get_if<std::int64_t>(&value)) return std::to_string(*number);
  if (const auto* number = std::get_if<double>(&value)) return fmt::format("{}", *number);
  return std::get<std::string>(value);
}

INSTANTIATE_TEST_SUITE_P(
    Implementations, AnalyticsContract,
    ::testing::Values(
        Implementation<AnalyticsSubject>{
            "Desktop",
            [] {
              auto directory = std::make_shared<TempDirectory>();
              auto analytics = std::make_shared<DesktopFirebaseAnalytics>(directory->Path());
              return AnalyticsSubject{analytics,
                                      [analytics] {
                                        // Waits for pending events to be written; without it the
                                        // file might be read before the last ones are in it.
                                        analytics->Flush();
                                        std::vector<std::string> recorded;
                                        for (const auto& event : JsonLinesFile::ReadAll(analytics->EventsPath())) {
                                          std::vector<std::pair<std::string, std::string>> parameters;
                                          // The parameters are stored as a list of name and value
                                          // entries, which keeps the order they were logged in:
                                          // item_id comes before game_id, as the test expects.
                                          for (const auto& parameter : event["params"]) {
                                            const auto& value = parameter["value"];
                                            // The integer case is asked before the double is read,
                                            // so 3 stays "3" and 1.5 gives "1.5", in line with
                                            // ValueText.
                                            parameters.emplace_back(parameter["name"].get<std::string>(),
                                                                    value.is_string() ? value.get<std::string>()
                                                                    : value.is_number_integer() ? std::to_string(value.get<std::int64_t>())
                                                                                                : fmt::format("{}", value.get<double>()));
                                          }
                                          recorded.push_back(Describe(event["name"].get<std::string>(), parameters));
                                        }
                                        return recorded;
                                      },
                                      directory};
            }},
        Implementation<AnalyticsSubject>{"Double",
                                         [] {
                                           auto analytics = std::make_shared<test::RecordingAnalytics>();
                                           return AnalyticsSubject{analytics,
                                                                   [analytics] {
                                                                     std::vector<std::string> recorded;
                                                                     for (const auto& event : analytics->Events()) {
                                                                       std::vector<std::pair<std::string, std::string>> parameters;
                                                                       for (const auto& parameter : event.parameters) {
                                                                         parameters.emplace_back(parameter.name, ValueText(parameter.value));
                                                                       }
                                                                       recorded.push_back(Describe(event.name, parameters));
                                                                     }
                                                                     return recorded;
                                                                   },
                                                                   nullptr};
                                         }}),
    NameOf<AnalyticsSubject>);

// --- Facebook SDK ------------------------------------------------------------------------------

struct FacebookSubject {
  std::shared_ptr<IFacebookSdk> sdk;
  // The names of the app events recorded so far, and the activations.
  std::function<std::vector<std::string>()> events;
  // Kept apart from the events, because the desktop records an activation as an event and the
  // double as a counter.
  std::function<int()> activations;
  // The player's answer to the login on screen; false when none waits.
  std::function<bool(DesktopFacebookSdk::LoginOutcome)> answer;
  std::shared_ptr<TempDirectory> directory;  // the desktop SDK's files
};

class FacebookSdkContract : public testing::EngineFixture,
                            public ::testing::WithParamInterface<Implementation<FacebookSubject>> {};

// Goes from before initialisation to after it. What is logged too early must be lost, not queued,
// which the lists at the end show.
TEST_P(FacebookSdkContract, InitialisationCompletesOnALaterFrameAndOnlyThenTakesEvents) {
  const FacebookSubject subject = GetParam().make();
  IFacebookSdk& sdk = *subject.sdk;
  sdk.ActivateApp();
  // Neither this event nor the activation above may turn up later: "too_early" is missing from the
  // expected names, and the activations count 1, not 2.
  sdk.LogAppEvent("too_early", std::nullopt, {});
  std::vector<std::string> done;
  sdk.Init([&done] { done.emplace_back("first"); });
  // A second call while the first is under way is not refused. Both callbacks run, in the order of
  // the calls.
  sdk.Init([&done] { done.emplace_back("second"); });
  EXPECT_TRUE(done.empty()) << "completed within the call";
  EXPECT_FALSE(sdk.IsInitialized());
  StepFrames(2);
  EXPECT_TRUE(sdk.IsInitialized());
  EXPECT_EQ(done, (std::vector<std::string>{"first", "second"}));
  // When initialisation is already done the callback still waits for a later frame, so a caller
  // sees the same order of events in either case.
  sdk.Init([&done] { done.emplace_back("again"); });
  EXPECT_EQ(done.size(), 2u);
  StepFrames(2);
  EXPECT_EQ(done.back(), "again");

  sdk.ActivateApp();
  sdk.LogAppEvent("level_up", 2.5, {{"level", std::int64_t{3}}, {"mode", std::string("classic")}});
  // A name may contain spaces and hyphens, as the next events show, but may not begin with a
  // hyphen.
  sdk.LogAppEvent("-starts with a hyphen", std::nullopt, {});
  // One character over the limit for a text parameter: 101 loses the whole event, 100 on the next
  // line is accepted. That is why "Tapped Button-2" is expected once.
  sdk.LogAppEvent("Tapped Button-2", std::nullopt, {{"what", std::string(101, 'x')}});
  sdk.LogAppEvent("Tapped Button-2", std::nullopt, {{"what", std::string(100, 'x')}});
  EXPECT_EQ(subject.events(), (std::vector<std::string>{"level_up", "Tapped Button-2"}));
  EXPECT_EQ(subject.activations(), 1);
}

// Runs one login for each way the player can answer, then a further one that must reuse the token
// from the accepted login.
TEST_P(FacebookSdkContract, ALoginEndsOnceAfterTheAnswerAndALiveTokenLogsInWithoutAsking) {
  using Outcome = DesktopFacebookSdk::LoginOutcome;
  const FacebookSubject subject = GetParam().make();
  IFacebookSdk& sdk = *subject.sdk;
  // A null callback is allowed when the caller does not need to know.
  sdk.Init(nullptr);
  StepFrames(2);
  std::vector<FacebookLoginResult> results;
  const auto login = [&] { sdk.LogInWithReadPermissions({}, [&results](const FacebookLoginResult& r) { results.push_back(r); }); };
  // Accept has to come last. It leaves a live token, after which a login no longer asks the
  // player, so a later round would find nothing to answer. The code after the loop also uses its
  // result.
  for (const Outcome answer : {Outcome::Cancel, Outcome::Error, Outcome::Accept}) {
    SCOPED_TRACE(DesktopFacebookSdk::OutcomeName(answer));
    results.clear();
    login();
    StepFrames(2);
    EXPECT_TRUE(results.empty()) << "ended before the player answered";
    ASSERT_TRUE(subject.answer(answer));
    // The first answer used up the waiting login, so this one has nothing to reach.
    EXPECT_FALSE(subject.answer(answer)) << "a second answer to the same login";
    EXPECT_TRUE(results.empty()) << "ended within the answer";
    // The result comes with the next frame, not within the answer, so the login callback never
    // runs inside the player's input.
    StepFrames(1);
    ASSERT_EQ(results.size(), 1u);
    // Exactly one of the three signs is set in each round: a token for Accept, the cancelled flag
    // for Cancel, an error text for Error.
    EXPECT_EQ(results[0].accessToken.has_value(), answer == Outcome::Accept);
    EXPECT_EQ(results[0].cancelled, answer == Outcome::Cancel);
    EXPECT_EQ(results[0].error.empty(), answer != Outcome::Error);
  }
  // Copied before the results are cleared, as the text lives inside them.
  const std::string token = results[0].accessToken->tokenString;
  results.clear();
  login();
  EXPECT_FALSE(subject.answer(Outcome::Cancel)) << "asked the player again";
  StepFrames(1);
  ASSERT_EQ(results.size(), 1u);
  ASSERT_TRUE(results[0].accessToken.has_value());
  EXPECT_EQ(results[0].accessToken->tokenString, token);
}

// Checks the two moments when a login must fail. The result vector shows the order: the early
// login, the second of the overlapping pair, then the first of the pair.
TEST_P(FacebookSdkContract, ALoginBeforeInitialisationOrDuringAnotherOneFails) {
  const FacebookSubject subject = GetParam().make();
  IFacebookSdk& sdk = *subject.sdk;
  std::vector<FacebookLoginResult> results;
  const auto login = [&] { sdk.LogInWithReadPermissions({}, [&results](const FacebookLoginResult& r) { results.push_back(r); }); };
  login();
  sdk.Init(nullptr);
  StepFrames(2);
  // The early login has ended with an error and was not kept back until initialisation finished;
  // otherwise the player would still have to be asked.
  ASSERT_EQ(results.size(), 1u);
  EXPECT_FALSE(results[0].accessToken.has_value());
  EXPECT_FALSE(results[0].error.empty());
  login();
  // The login before this one is still waiting for the player, so this one fails on its own and
  // must not disturb the other.
  login();
  StepFrames(2);
  ASSERT_EQ(results.size(), 2u);
  EXPECT_FALSE(results[1].error.empty());
  // Reaches the first login of the pair, which proves that it outlived the refused one.
  EXPECT_TRUE(subject.answer(DesktopFacebookSdk::LoginOutcome::Accept));
  StepFrames(1);
  ASSERT_EQ(results.size(), 3u);
  EXPECT_TRUE(results[2].accessToken.has_value());
}

INSTANTIATE_TEST_SUITE_P(
    Implementations, FacebookSdkContract,
    ::testing::Values(
        Implementation<FacebookSubject>{
            "Desktop",
            [] {
              auto directory = std::make_shared<TempDirectory>();
              auto sdk = std::make_shared<DesktopFacebookSdk>(directory->Path());
              const auto records = [sdk] {
                // Flushed before each read, so that everything logged up to this moment is in the
                // file.
                sdk->Flush();
                return JsonLinesFile::ReadAll(sdk->EventsPath());
              };
              return FacebookSubject{sdk,
                                     [records] {
                                       std::vector<std::string> names;
                                       for (const auto& record : records()) {
                                         // Activations are in the same file under a reserved event
                                         // name. They are left out here and counted by the next
                                         // function, to match the double, which keeps the two
                                         // apart.
                                         if (record["name"] != DesktopFacebookSdk::ACTIVATE_APP_EVENT) names.push_back(record["name"]);
                                       }
                                       return names;
                                     },
                                     [records] {
                                       const auto all = records();
                                       return static_cast<int>(std::count_if(all.begin(), all.end(), [](const auto& record) {
                                         return record["name"] == DesktopFacebookSdk::ACTIVATE_APP_EVENT;
                                       }));
                                     },
                                     [sdk](DesktopFacebookSdk::LoginOutcome answer) { return sdk->AnswerLogin(answer); },
                                     directory};
            }},
        Implementation<FacebookSubject>{
            "Double",
            [] {
              auto sdk = std::make_shared<test::ScriptedFacebookSdk>();
              return FacebookSubject{sdk,
                                     [sdk] {
                                       std::vector<std::string> names;
                                       for (const auto& event : sdk->events) names.push_back(event.name);
                                       return names;
                                     },
                                     [sdk] { return sdk->activations; },
                                     [sdk](DesktopFacebookSdk::LoginOutcome answer) {
                                       using Outcome = DesktopFacebookSdk::LoginOutcome;
                                       // The tests speak in the desktop's outcomes; the double
                                       // wants a complete login result. Anything other than Accept
                                       // or Cancel becomes the failed one.
                                       return sdk->AnswerLogin(answer == Outcome::Accept   ? test::ScriptedFacebookSdk::Success()
                                                               : answer == Outcome::Cancel ? test::ScriptedFacebookSdk::Cancelled()
                                                                                           : test::ScriptedFacebookSdk::Failed());
                                     },
                                     nullptr};
            }}),
    NameOf<FacebookSubject>);

// --- Mediation SDK -----------------------------------------------------------------------------

struct MediationSdkSubject {
  // The tests use this interface and the three functions below, which hide how each implementation
  // moves time and closes an ad.
  std::shared_ptr<IMediationSdk> sdk;
  // Lets every answer in flight arrive and be handled.
  std::function<void()> settle;
  // The user watches the full-screen ad on screen to its end, then closes it; waits for the reports.
  std::function<void()> watchToEnd;
  // The user closes the full-screen ad on screen at once; waits for the reports.
  std::function<void()> closeEarly;
};

class MediationSdkContract : public testing::EngineFixture,
                             public ::testing::WithParamInterface<Implementation<MediationSdkSubject>> {};

using Lines = std::vector<std::string>;

// Leads one interstitial through failure, loading, display and closing, with a rewarded ad trying
// to show on top of it. Each Take() returns the reports since the one before, so every step is
// checked by itself.
TEST_P(MediationSdkContract, InitialisesOnceAndAnswersLoadsAndShowsOnItsOwnThread) {
  const MediationSdkSubject subject = GetParam().make();
  IMediationSdk& sdk = *subject.sdk;
  // Made before Initialize, so that the first report cannot be missed.
  test::SdkReportLog reports(sdk);
  EXPECT_FALSE(sdk.IsInitialized());
  sdk.Initialize({"inter-1"});
  // A repeated call must be ignored: one "initialized" line is expected, not two.
  sdk.Initialize({});
  subject.settle();
  EXPECT_TRUE(sdk.IsInitialized());
  EXPECT_EQ(reports.Take(), (Lines{"initialized DoesNotApply"}));

  // Nothing has been loaded, so the show is answered with a displayFailed report, code -24, rather
  // than an exception or silence.
  sdk.ShowInterstitial("inter-1", "level_end");
  subject.settle();
  EXPECT_EQ(reports.Take(), (Lines{"interstitial displayFailed inter-1 -24"}));

  sdk.LoadInterstitial("inter-1");
  subject.settle();
  EXPECT_EQ(reports.Take(), (Lines{"interstitial loaded inter-1"}));
  EXPECT_TRUE(sdk.IsInterstitialReady("inter-1"));
  // Readiness is kept apart for each format, so a loaded interstitial id is not ready as a
  // rewarded ad.
  EXPECT_FALSE(sdk.IsRewardedAdReady("inter-1"));

  sdk.ShowInterstitial("inter-1", "level_end");
  subject.settle();
  EXPECT_FALSE(sdk.IsInterstitialReady("inter-1")) << "a show uses the loaded ad up";
  // Loading is allowed while another ad covers the screen; only the show that follows is refused.
  sdk.LoadRewardedAd("rew-1");
  subject.settle();
  // The interstitial is still up, so this show fails with -23, a different code from a show with
  // nothing loaded.
  sdk.ShowRewardedAd("rew-1", "continue");
  subject.settle();
  // Closes the interstitial, the one ad on screen, since the rewarded ad never appeared.
  subject.closeEarly();
  EXPECT_EQ(reports.Take(), (Lines{"interstitial displayed inter-1", "interstitial revenue inter-1", "rewarded loaded rew-1",
                                   "rewarded displayFailed rew-1 -23", "interstitial hidden inter-1"}));
  const std::vector<AdImpression> paid = reports.Impressions();
  // One display is paid once, and the refused rewarded show earns nothing.
  ASSERT_EQ(paid.size(), 1u);
  EXPECT_EQ(paid[0].adUnitId, "inter-1");
  EXPECT_EQ(paid[0].format, "interstitial");
  // Every report has to come from the SDK's thread, so handlers must not assume that they run on
  // the caller's.
  EXPECT_FALSE(reports.AnyOnOwnerThread());
}

TEST_P(MediationSdkContract, RewardComesOnlyAfterTheWatchAndBeforeTheHidden) {
  const MediationSdkSubject subject = GetParam().make();
  IMediationSdk& sdk = *subject.sdk;
  test::SdkReportLog reports(sdk);
  sdk.Initialize({});
  subject.settle();
  // The watched round comes first, so the second one also shows that an earlier reward is not
  // given again.
  for (bool watched : {true, false}) {
    SCOPED_TRACE(watched ? "watched" : "closed early");
    sdk.LoadRewardedAd("rew-1");
    subject.settle();
    sdk.ShowRewardedAd("rew-1", "continue");
    subject.settle();
    (void)reports.Take();
    watched ? subject.watchToEnd() : subject.closeEarly();
    // When an ad was watched, the reward is reported before the ad is hidden, so a caller can
    // treat "hidden" as the end and know by then whether a reward is due.
    const Lines expected = watched ? Lines{"rewarded reward rew-1 1 coins", "rewarded hidden rew-1"} : Lines{"rewarded hidden rew-1"};
    EXPECT_EQ(reports.Take(), expected);
  }
}

// Runs the same load twice, once with the handler and once without it. The count must stay at 1.
TEST_P(MediationSdkContract, AnUnsubscribedHandlerIsNeverCalledAgain) {
  const MediationSdkSubject subject = GetParam().make();
  IMediationSdk& sdk = *subject.sdk;
  sdk.Initialize({});
  subject.settle();
  // Atomic because the handler runs on the SDK's thread while the test reads the count.
  std::atomic<int> calls = 0;
  const auto id = sdk.interstitial.loaded.Subscribe([&](const std::string&) { ++calls; });
  sdk.LoadInterstitial("inter-1");
  subject.settle();
  EXPECT_EQ(calls.load(), 1);
  sdk.interstitial.loaded.Unsubscribe(id);
  sdk.ShowInterstitial("inter-1", "p");
  // The loaded ad must be shown and closed first, so that the next load is a real one and would
  // report again.
  subject.settle();
  subject.closeEarly();
  sdk.LoadInterstitial("inter-1");
  subject.settle();
  EXPECT_EQ(calls.load(), 1);
  // Proves that the second load did succeed, so the unchanged count is due to the missing handler
  // and not to a missing event.
  EXPECT_TRUE(sdk.IsInterstitialReady("inter-1"));
}

// Leaves nothing to chance for the desktop SDK: every load is filled and no display fails at
// random, so the failures in the tests are those they cause themselves.
AdDemandModel ContractDemand() {
  AdDemandModel model;
  for (AdFormatDemand* demand : {&model.banner, &model.interstitial, &model.rewarded}) {
    demand->fillRate = 1.0;
    demand->displayFailureRate = 0.0;
  }
  // The ids used in the tests must be listed here with their format; a new id in a test needs an
  // entry too.
  model.units = {{"inter-1", AdFormat::Interstitial}, {"rew-1", AdFormat::Rewarded}, {"ban-1", AdFormat::Banner}};
  model.consentDialogState = ConsentDialogState::DoesNotApply;
  return model;
}

INSTANTIATE_TEST_SUITE_P(
    Implementations, MediationSdkContract,
    ::testing::Values(
        Implementation<MediationSdkSubject>{"Desktop",
                                            [] {
                                              auto sdk = std::make_shared<DesktopMediationSdk>(ContractDemand());
                                              // A simulated clock shared by settle and the
                                              // watching function. Both move the same value on, so
                                              // time never runs backwards between them.
                                              auto now = std::make_shared<double>(0.0);
                                              // Time moves only in steps shorter than the watch time.
                                              auto settle = [sdk, now] {
                                                *now += 10.0;
                                                // Moves time first, so that answers which have
                                                // become due are under way, then drains so that
                                                // their reports are in before the test looks.
                                                sdk->Advance(*now);
                                                sdk->Drain();
                                              };
                                              return MediationSdkSubject{
                                                  sdk, settle,
                                                  [sdk, now] {
                                                    *now += 16.0;
                                                    // The time has to pass before the close. The other
                                                    // way round the ad would be closed too soon, and no
                                                    // reward would come.
                                                    sdk->Advance(*now);
                                                    sdk->UserClose();
                                                    sdk->Drain();
                                                  },
                                                  [sdk] {
                                                    // The clock stands still here, so the user has seen
                                                    // no more of the ad than settle let pass.
                                                    sdk->UserClose();
                                                    sdk->Drain();
                                                  }};
                                            }},
        Implementation<MediationSdkSubject>{"Double",
                                            [] {
                                              auto sdk = std::make_shared<test::RecordingMediationSdk>();
                                              // Lets the double answer loads and shows by itself,
                                              // as the desktop does, instead of waiting for the
                                              // test to script each one.
                                              sdk->autoAnswer = true;
                                              sdk->configuration.consentDialogState = ConsentDialogState::DoesNotApply;
                                              // The double has no clock, so settling means no more
                                              // than waiting for its queued reports.
                                              return MediationSdkSubject{sdk, [sdk] { sdk->Drain(); },
                                                                         [sdk] {
                                                                           // Set before Close(), which is when the reward is
                                                                           // decided. Both functions set the flag anew, so the
                                                                           // early close after a watched round does not inherit
                                                                           // true.
                                                                           sdk->grantReward = true;
                                                                           sdk->Close();
                                                                         },
                                                                         [sdk] {
                                                                           sdk->grantReward = false;
                                                                           sdk->Close();
                                                                         }};
                                            }}),
    NameOf<MediationSdkSubject>);

}  // namespace
}  // namespace sixths
