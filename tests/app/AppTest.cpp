#include <gtest/gtest.h>

#include <csignal>
#include <memory>

#include "app/App.h"
#include "platform/engine/Application.h"
#include "platform/engine/Behaviour.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/PlayerPrefs.h"
#include "platform/engine/SqlitePrefsStore.h"
#include "platform/engine/Time.h"
#include "support/EngineFixture.h"
#include "support/TempDirectory.h"

namespace sixths {
namespace {

using testing::EventRecorder;

// Records the frames it sees and the quit path; writes a preference when it hears of the quit, as
// the game does with its board.
class QuitWatcher : public Behaviour {
 public:
  QuitWatcher(EventRecorder* recorder, std::function<void(int frame)> onFrame)
      : recorder_(recorder), onFrame_(std::move(onFrame)) {}
  QuitWatcher(const QuitWatcher&) = default;

  int updates = 0;

 protected:
  void Update() override {
    ++updates;
    // Called after the count goes up, so the first frame is number 1.
    if (onFrame_) onFrame_(updates);
  }
  void OnApplicationQuit() override {
    recorder_->Record(fmt::format("Quit after {} frames", updates));
    PlayerPrefs::SetInt("saved_on_quit", updates);
  }
  void OnDisable() override { recorder_->Record("OnDisable"); }
  void OnDestroy() override { recorder_->Record("OnDestroy"); }

 private:
  EventRecorder* recorder_;
  std::function<void(int)> onFrame_;
};

class AppTest : public testing::EngineFixture {
 protected:
  int RunApp(Options options, std::function<void(int frame)> onFrame = {}) {
    options.headless = true;
    options.dataDir = data_.Path();
    // The app is local to this method and is gone before a test opens the preferences file.
    App app(std::move(options), [this, onFrame](const Settings&) {
      GameObject::Create("watcher")->AddComponent<QuitWatcher>(&recorder_, onFrame);
    });
    return app.Run();
  }

  std::optional<PrefValue> StoredAfterwards(std::string_view key) {
    auto store = SqlitePrefsStore::Open(data_.Path() / SqlitePrefsStore::FILE_NAME);
    EXPECT_TRUE(store) << store.ErrorMessage();
    return store ? store.Value()->Get(key) : std::nullopt;
  }

  TempDirectory data_;
  EventRecorder recorder_;
};

TEST_F(AppTest, SecondsOfGameTimeThenTheQuitPath) {
  Options options;
  options.seconds = 2.0;
  EXPECT_EQ(RunApp(options), App::EXIT_OK);
  // 60 frames a second on the shipped settings.
  const std::vector<std::string> expected = {"Quit after 120 frames", "OnDisable", "OnDestroy"};
  EXPECT_EQ(recorder_.events(), expected);
  EXPECT_EQ(StoredAfterwards("saved_on_quit"), PrefValue(std::int32_t{120}));
}

TEST_F(AppTest, ApplicationQuitEndsTheLoopAfterThatFrame) {
  Options options;
  // Quit is called within the tenth Update. The frame is finished but no eleventh begins, so both
  // the record and the stored value say 10.
  EXPECT_EQ(RunApp(options, [](int frame) { if (frame == 10) Application::Quit(); }), App::EXIT_OK);
  EXPECT_EQ(recorder_.events().front(), "Quit after 10 frames");
  EXPECT_EQ(StoredAfterwards("saved_on_quit"), PrefValue(std::int32_t{10}));
}

TEST_F(AppTest, TerminateSignalTakesTheSameQuitPath) {
  for (int signal : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(signal);
    // The recorder outlives a run; without this, front() would still be the first signal's entry.
    recorder_.Clear();
    Options options;
    // An upper limit only: a signal that went unheard would end the run with a far higher count
    // than 5, not hang the test.
    options.seconds = 60.0;
    EXPECT_EQ(RunApp(options, [signal](int frame) { if (frame == 5) std::raise(signal); }), App::EXIT_OK);
    EXPECT_EQ(recorder_.events().front(), "Quit after 5 frames");
    EXPECT_EQ(StoredAfterwards("saved_on_quit"), PrefValue(std::int32_t{5}));
  }
}

TEST_F(AppTest, SettingsHandedInAreUsedWithoutReadingTheFile) {
  auto settings = Settings::Load(Settings::DefaultFile().Value());
  ASSERT_TRUE(settings) << settings.ErrorMessage();
  settings.Value().runtime.framesPerSecond = 30;
  Options options;
  options.seconds = 1.0;
  options.configFile = data_.Path() / "missing.json";
  options.settings = std::make_shared<const Settings>(std::move(settings).Value());
  EXPECT_EQ(RunApp(options), App::EXIT_OK);
  EXPECT_EQ(recorder_.events().front(), "Quit after 30 frames");
}

// A store handed back by one run and in to the next carries the first run's writes, and the second
// run's writes still reach the file.
TEST_F(AppTest, KeptStoreGoesFromOneRunToTheNext) {
  std::unique_ptr<PrefsStore> kept;
  Options first;
  first.seconds = 1.0;
  first.keptPrefs = &kept;
  EXPECT_EQ(RunApp(first), App::EXIT_OK);
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(kept->Get("saved_on_quit"), PrefValue(std::int32_t{60}));

  int seenAtStart = -1;
  Options second;
  second.seconds = 0.5;
  second.keptPrefs = &kept;
  EXPECT_EQ(RunApp(second, [&seenAtStart](int frame) { if (frame == 1) seenAtStart = PlayerPrefs::GetInt("saved_on_quit"); }),
            App::EXIT_OK);
  EXPECT_EQ(seenAtStart, 60);
  ASSERT_NE(kept, nullptr);
  // The run let go of it: the engine's calls no longer reach it.
  PlayerPrefs::SetInt("after_the_run", 1);
  EXPECT_FALSE(kept->Get("after_the_run"));
  kept.reset();
  EXPECT_EQ(StoredAfterwards("saved_on_quit"), PrefValue(std::int32_t{30}));
}

}  // namespace
}  // namespace sixths
