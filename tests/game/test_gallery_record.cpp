// gallery.json: the streak, a finish improving the record, the round trip,
// and the save's rules (a broken file set aside, another writer's finishes kept).
#include <gtest/gtest.h>

#include "game/gallery_record.h"
#include "platform/engine.h"
#include "platform/files.h"
#include "platform/log.h"
#include "platform/storage.h"
#include "support/sdk_log.h"

namespace bq {
namespace {

using testing::TempDataFolder;

// Checks GalleryRecord on two levels. The plain tests run its streak, finish and JSON code on
// local records, while the GalleryFile tests work on the shared record behind PlayerGallery(),
// backed by a temporary data folder. Those go round a loop of changing the record or the file,
// saving, then reloading, so that the last checks see what reached the disk and not what was still
// in memory. Days are whole numbers counted from 1970-01-01 as day 0.
TEST(GalleryRecord, TheStreakCountsDaysInARowEndingTodayOrYesterday) {
  struct Case {
    std::set<int64_t> days;
    int64_t today;
    int streak;
  };
  // The count starts at today, or at yesterday if today is absent, and stops at the first gap:
  // with today 100, {95, 96, 98, 99, 100} gives 3 because 97 is missing.
  const Case cases[] = {
      {{}, 100, 0},
      {{100}, 100, 1},
      {{98, 99, 100}, 100, 3},
      {{98, 99}, 100, 2},       // today's still to do: yesterday's streak stands
      {{97, 98}, 100, 0},       // a day missed
      {{95, 96, 98, 99, 100}, 100, 3},
      {{101}, 100, 0},          // a day ahead of the clock counts for nothing today
  };
  for (const Case& c : cases) {
    GalleryRecord r;
    r.dailyDays = c.days;
    EXPECT_EQ(r.Streak(c.today), c.streak) << "today " << c.today << ", " << c.days.size() << " days";
  }
}

TEST(GalleryRecord, AFinishKeepsTheShortestTimeAndTheFirstDay) {
  GalleryRecord r;
  r.Finish("Library/animals/Cat", 50, 10);
  // Slower and later, so it must change neither the time of 50 nor day 10.
  r.Finish("Library/animals/Cat", 70, 12);
  EXPECT_EQ(r.finished["Library/animals/Cat"].bestTime, 50);
  r.Finish("Library/animals/Cat", 40.5, 13);
  EXPECT_EQ(r.finished["Library/animals/Cat"].bestTime, 40.5);
  EXPECT_EQ(r.finished["Library/animals/Cat"].day, 10);
  EXPECT_TRUE(r.IsFinished("Library/animals/Cat"));
  EXPECT_FALSE(r.IsFinished("Library/animals/Dog"));

  GalleryRecord back;
  r.dailyDays = {10, 11};
  std::string why;
  ASSERT_TRUE(FromJson(ToJson(r), back, why)) << why;
  EXPECT_EQ(ToJson(back), ToJson(r));
  // The date is derived from the day: ten days after 1970-01-01 is 1970-01-11. The literal also
  // pins the member order and the spacing.
  EXPECT_EQ(ToJson(r),
            R"({"finished":{"Library/animals/Cat":{"bestTime":40.5,"day":10,"date":"1970-01-11"}},"dailyDays":[10,11]})");
  struct Day {
    int64_t day;
    const char* date;
  };
  // Day 59 is 31 + 28 days on, so 1 March in a year without a leap day. Day -1 needs rounding
  // down, not towards zero, and 2000 is a century year that does have a 29 February.
  for (const Day& d : {Day{0, "1970-01-01"}, Day{59, "1970-03-01"}, Day{-1, "1969-12-31"}, Day{11016, "2000-02-29"},
                       Day{20813, "2026-12-26"}})
    EXPECT_EQ(DayDate(d.day), d.date) << d.day;
}

TEST(GalleryRecord, TextThatIsNotARecordIsRefusedWithAReason) {
  for (const char* text : {"", "[]", "{\"finished\":[]}", "{\"finished\":{\"a\":{\"bestTime\":-1,\"day\":1}}}",
                           "{\"finished\":{\"a\":{\"bestTime\":1}}}", "{\"dailyDays\":[1.5]}", "{\"dailyDays\":3}",
                           // Out of any range a game reaches: no time or date can be written back for them.
                           "{\"finished\":{\"a\":{\"bestTime\":1e308,\"day\":1}}}",
                           "{\"finished\":{\"a\":{\"bestTime\":1,\"day\":-9223372036854775808}}}",
                           "{\"dailyDays\":[9223372036854775807]}",
                           // The parser would keep the last: the record was not written by the game.
                           "{\"finished\":{\"a\":{\"bestTime\":1,\"day\":1,\"bestTime\":0.1}}}"}) {
    GalleryRecord r;
    std::string why;
    EXPECT_FALSE(FromJson(text, r, why)) << text;
    EXPECT_FALSE(why.empty()) << text;
  }
  GalleryRecord empty;
  std::string why;
  EXPECT_TRUE(FromJson("{}", empty, why)) << "members left out are empty";
}

class GalleryFile : public ::testing::Test {
 protected:
  Engine engine;
  TempDataFolder data;
  std::string Path() const { return data.dir + "/" + GalleryRecord::kFileName; }
};

TEST_F(GalleryFile, ABrokenFileIsSetAsideNeverOverwrittenAndTheGalleryStartsEmpty) {
  // TempDataFolder only names the folder, so it has to be made before a file is written into it.
  Files::EnsureDirectory(data.dir);
  // The second round finds .corrupt already taken and must pick .corrupt.2.
  for (int round = 0; round < 2; ++round) {
    Files::WriteTextAtomic(Path(), round == 0 ? "{\"finished\": tor" : "not json");
    // Made anew each round, so the single line expected below belongs to this round's reload.
    LogCapture log;
    ReloadPlayerGallery();
    EXPECT_TRUE(PlayerGallery().finished.empty());
    ASSERT_EQ(log.lines().size(), 1u);
    const std::string aside = Path() + (round == 0 ? ".corrupt" : ".corrupt.2");
    EXPECT_NE(log.lines()[0].find("moved it to " + aside), std::string::npos) << log.lines()[0];
    std::string kept;
    ASSERT_TRUE(Files::ReadText(aside, kept));
    EXPECT_EQ(kept, round == 0 ? "{\"finished\": tor" : "not json");
  }
  PlayerGallery().Finish("Library/food/Pear", 30, 5);
  ASSERT_TRUE(SavePlayerGallery());
  ReloadPlayerGallery();
  EXPECT_TRUE(PlayerGallery().IsFinished("Library/food/Pear"));
}

// Two games on one folder (two windows, two tabs): each save keeps what the other wrote.
TEST_F(GalleryFile, ASaveKeepsWhatAnotherGameWroteSince) {
  ReloadPlayerGallery();
  PlayerGallery().Finish("Library/food/Pear", 30, 5);
  ASSERT_TRUE(SavePlayerGallery());
  GalleryRecord other;
  other.Finish("Library/food/Pear", 20, 4);
  other.Finish("Library/travel/Bus", 60, 6);
  other.dailyDays = {6};
  // Written behind the shared record's back: in memory it still has Pear at 30 on day 5, and no
  // Bus.
  Files::WriteTextAtomic(Path(), ToJson(other));
  PlayerGallery().Finish("Library/nature/Tree", 45, 7);
  ASSERT_TRUE(SavePlayerGallery());
  ReloadPlayerGallery();
  const GalleryRecord& r = PlayerGallery();
  EXPECT_EQ(r.finished.size(), 3u);
  // Pear merges member by member, to the shorter of 30 and 20 and the earlier of days 5 and 4.
  EXPECT_EQ(r.finished.at("Library/food/Pear").bestTime, 20);
  EXPECT_EQ(r.finished.at("Library/food/Pear").day, 4);
  EXPECT_TRUE(r.IsFinished("Library/travel/Bus"));
  // The shared record had no daily days, and its empty set must not wipe the other game's.
  EXPECT_EQ(r.dailyDays, std::set<int64_t>{6});
}

}  // namespace
}  // namespace bq
