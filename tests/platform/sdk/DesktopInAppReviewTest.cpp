#include "platform/sdk/DesktopInAppReview.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

#include "platform/engine/DateTime.h"
#include "platform/engine/Time.h"
#include "support/EngineFixture.h"
#include "support/TempDirectory.h"

namespace sixths {
namespace {

using Answer = DesktopInAppReview::AnswerResult;

class DesktopInAppReviewTest : public testing::EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    DateTime::SetUtcNowSource([this] { return now_; });
  }
  void TearDown() override {
    // The source captures the fixture, so it has to go before the fixture does.
    DateTime::SetUtcNowSource({});
    EngineFixture::TearDown();
  }

  [[nodiscard]] std::filesystem::path QuotaFile() const { return directory_.Path() / "quota.txt"; }

  // A store on the quota file, as a fresh start of the game makes it.
  std::unique_ptr<DesktopInAppReview> Start(DesktopInAppReview::Options options = {}) {
    auto review = std::make_unique<DesktopInAppReview>(options);
    review->SetQuotaFile(QuotaFile());
    return review;
  }

  // Requests and launches; true when the launch put a card up (it is then still open).
  bool Flow(DesktopInAppReview& review) {
    // The launch needs the result of a finished request, hence the frames between the two. The
    // launch is kept in launch_ so that a test can still query it after the card closes.
    const auto request = review.RequestReviewFlow();
    StepFrames(2);
    EXPECT_TRUE(request->IsSuccessful());
    launch_ = review.LaunchReviewFlow(*request->GetResult());
    StepFrames(2);
    return review.Shown().has_value();
  }

  void AdvanceDays(double days) { now_ = now_.AddSeconds(days * 86'400.0); }

  // 2026-03-01 12:00:00 UTC.
  DateTime now_{DateTime::UNIX_EPOCH_TICKS + 1'772'366'400LL * DateTime::TICKS_PER_SECOND, DateTimeKind::Utc};
  TempDirectory directory_;
  std::shared_ptr<const ReviewOperation> launch_;
};

TEST_F(DesktopInAppReviewTest, TheCardAnswersCompleteTheLaunchOnlyWhenItCloses) {
  auto review = Start();
  ASSERT_TRUE(Flow(*review));
  EXPECT_EQ(review->Shown()->stars, 0);
  EXPECT_EQ(review->Submit(), Answer::NoStars) << "the card sends nothing before a star is chosen";
  // Stars run from 1 to 5. The values just outside are refused and leave the card open.
  EXPECT_EQ(review->SelectStars(0), Answer::BadStars);
  EXPECT_EQ(review->SelectStars(6), Answer::BadStars);
  EXPECT_EQ(review->SelectStars(4), Answer::Answered);
  EXPECT_EQ(review->Shown()->stars, 4);
  StepFrames(30);
  EXPECT_FALSE(launch_->IsDone()) << "the launch ended while the card was still up";
  EXPECT_EQ(review->Submit(), Answer::Answered);
  EXPECT_FALSE(review->Shown().has_value());
  EXPECT_TRUE(launch_->IsSuccessful());
  EXPECT_EQ(review->Submit(), Answer::NoCard);
  EXPECT_EQ(review->NotNow(), Answer::NoCard);
  EXPECT_TRUE(LogContains("[InAppReview] card submitted 4 star(s)"));
}

TEST_F(DesktopInAppReviewTest, TheQuotaSurvivesARestartAndFreesUpAfterItsPeriod) {
  {
    auto review = Start({.quotaCount = 2, .quotaPeriodDays = 30.0});
    ASSERT_TRUE(Flow(*review));
    ASSERT_EQ(review->NotNow(), Answer::Answered);
    AdvanceDays(10);
    ASSERT_TRUE(Flow(*review));
    ASSERT_EQ(review->NotNow(), Answer::Answered);
    // Waits until the quota is on disk, as the next store object reads it from there.
    review->WaitForFileWork();
  }
  struct Row {
    double daysLater;
    bool shows;
  };
  // Ten days after the second card: the first still counts until 30 days after it.
  const Row rows[] = {{1, false}, {19.5, true}, {0.1, false}, {30, true}};
  // The clock adds up over the rows. With cards on days 0 and 10, day 11 is full; on day 30.5 the
  // first has expired and a card shows; day 30.6 still has those of days 10 and 30.5; by day 60.6
  // both are over 30 days old.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.daysLater);
    AdvanceDays(row.daysLater);
    auto restarted = Start({.quotaCount = 2, .quotaPeriodDays = 30.0});
    const bool shown = Flow(*restarted);
    EXPECT_EQ(shown, row.shows);
    EXPECT_EQ(launch_->IsDone(), !shown) << "without a card the launch ends at once";
    if (shown) {
      // An open card would keep the launch unfinished and fail the success check below.
      EXPECT_EQ(restarted->NotNow(), Answer::Answered);
    }
    EXPECT_TRUE(launch_->IsSuccessful());
    restarted->WaitForFileWork();
  }
}

}  // namespace
}  // namespace sixths
