// The data folder's storage: names stay inside the folder, and a front end
// hears of every change that went through (and of none that did not), on the
// disk and in memory alike.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/storage.h"

namespace bq {
namespace {

// Runs DiskStorage on a real temporary directory and counts its onChanged calls to see which
// operations announce a change. Each test builds a Folder before the storage, so the directory is
// removed after the storage object is gone. One test passes bad names to the file operations and
// expects no call; the other makes a series of good changes and checks the running count, the
// listings and the text read back.
struct Folder {
  std::string dir;
  Folder() {
    char tmpl[] = "/tmp/bq_storage_XXXXXX";
    // mkdtemp writes the final name over the X's, so the template has to be a writable array.
    if (mkdtemp(tmpl)) dir = tmpl;
  }
  ~Folder() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
};

TEST(Storage, NamesThatReachOutsideTheFolderAreRefusedAndNothingIsTouched) {
  Folder outer;
  // The data folder sits one level down, so "../escape" would land in outer.dir, where the last
  // check looks.
  DiskStorage s(outer.dir + "/data");
  ASSERT_TRUE(s.Prepare());
  int changes = 0;
  s.onChanged = [&] { ++changes; };
  for (const char* bad : {"", "/etc/passwd", "../escape", "a/../../b", "./x", "a//b", "levels/", ".."}) {
    SCOPED_TRACE(bad);
    std::string out;
    FileResult r = s.Replace(bad, "x");
    EXPECT_FALSE(r);
    EXPECT_NE(r.error.find("not a file name inside the data folder"), std::string::npos) << r.error;
    EXPECT_FALSE(s.Append(bad, "x"));
    EXPECT_FALSE(s.Remove(bad));
    EXPECT_FALSE(s.Rename("kept", bad));
    EXPECT_FALSE(s.Read(bad, out));
    EXPECT_FALSE(s.Exists(bad));
  }
  EXPECT_EQ(changes, 0);
  EXPECT_FALSE(std::filesystem::exists(outer.dir + "/escape"));
}

// The same calls on a folder of the disk and on one in memory give the same results.
void ChangesAreAnnouncedOnce(Storage& s) {
  int changes = 0;
  s.onChanged = [&] { ++changes; };
  EXPECT_FALSE(s.Replace("levels/x.txt", "x")) << "the sub-folder was never made";
  ASSERT_TRUE(s.Prepare());
  ASSERT_TRUE(s.Replace("save.json", "{}"));
  ASSERT_TRUE(s.Append("log.jsonl", "{\"a\":1}"));
  ASSERT_TRUE(s.Prepare("levels"));
  ASSERT_TRUE(s.Replace("levels/Blob.txt", "x"));
  ASSERT_TRUE(s.Rename("save.json", "save.json.corrupt"));
  EXPECT_EQ(changes, 4);
  EXPECT_FALSE(s.Replace("missing/x.txt", "x")) << "the sub-folder was never made";
  EXPECT_FALSE(s.Rename("gone.json", "here.json"));
  EXPECT_EQ(changes, 4);
  EXPECT_EQ(s.List(""), (std::vector<std::string>{"log.jsonl", "save.json.corrupt"})) << "files only, sorted";
  EXPECT_EQ(s.List("levels"), std::vector<std::string>{"Blob.txt"});
  EXPECT_TRUE(s.List("nowhere").empty());
  EXPECT_TRUE(s.Exists("levels"));
  EXPECT_FALSE(s.Exists("save.json"));
  ASSERT_TRUE(s.Remove("log.jsonl"));
  EXPECT_TRUE(s.Remove("log.jsonl")) << "nothing to remove is no failure";
  EXPECT_EQ(changes, 6);
  std::string text;
  ASSERT_TRUE(s.Read("levels/Blob.txt", text));
  EXPECT_EQ(text, "x");
  EXPECT_FALSE(s.Read("levels/Blob.txt", text, 0)) << "larger than asked for";
  EXPECT_FALSE(s.Read("levels", text)) << "a folder is no file";
  EXPECT_EQ(s.PathOf("levels/Blob.txt"), s.location() + "/levels/Blob.txt");
  // The log moves aside to .1 once the next line would take it past its size.
  ASSERT_TRUE(s.Append("log.jsonl", "12345"));
  ASSERT_TRUE(s.Append("log.jsonl", "12345", 10));
  ASSERT_TRUE(s.Read("log.jsonl.1", text));
  EXPECT_EQ(text, "12345\n");
  ASSERT_TRUE(s.Read("log.jsonl", text));
  EXPECT_EQ(text, "12345\n");
}

TEST(Storage, EveryChangeThatWentThroughIsAnnouncedOnce) {
  Folder f;
  DiskStorage disk(f.dir + "/data");
  ChangesAreAnnouncedOnce(disk);
  EXPECT_EQ(disk.location(), f.dir + "/data");
  MemoryStorage memory;
  ChangesAreAnnouncedOnce(memory);
}

// An engine that was given no storage keeps its files in memory: a test or a tool never writes
// into the player's folder.
TEST(Storage, AnEngineGivenNoStorageKeepsItsFilesInMemory) {
  Engine engine;
  EXPECT_NE(dynamic_cast<MemoryStorage*>(&engine.storage()), nullptr);
  Folder f;
  engine.SetStorage(std::make_unique<DiskStorage>(f.dir));
  engine.SetStorage(nullptr);
  EXPECT_NE(dynamic_cast<MemoryStorage*>(&engine.storage()), nullptr) << "none given again: memory again";
}


// Replace does not wait for the disk, yet each file is whole and in place when it returns, a
// burst of them holds no more of the process's descriptors than it may, and Flush leaves nothing
// of the writes behind but the files.
TEST(Storage, ReplacesInABurstAreInPlaceAtOnceAndFlushLeavesOnlyTheFiles) {
  Folder f;
  DiskStorage s(f.dir);
  ASSERT_TRUE(s.Prepare());
  // Few descriptors: the files a burst puts aside must not take them all.
  rlimit was{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &was), 0);
  rlimit few = was;
  few.rlim_cur = std::min<rlim_t>(was.rlim_cur, 40);
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &few), 0);
  struct Restore {
    rlimit limit;
    ~Restore() { ::setrlimit(RLIMIT_NOFILE, &limit); }
  } restore{was};
  constexpr int kFiles = 40, kRounds = 8;  // 320 replaces, each of a file that exists already after the first round
  for (int round = 0; round < kRounds; ++round)
    for (int i = 0; i < kFiles; ++i) {
      std::string name = "f";
      name += std::to_string(i);
      const std::string text(static_cast<size_t>(200 + round), static_cast<char>('a' + i % 26));
      ASSERT_TRUE(s.Replace(name, text)) << name;
      std::string back;
      ASSERT_TRUE(s.Read(name, back));
      ASSERT_EQ(back, text) << name << " in round " << round;
    }
  // Were the files put aside still held open, the process would be out of descriptors by now.
  FILE* probe = std::fopen((f.dir + "/probe").c_str(), "w");
  ASSERT_NE(probe, nullptr);
  std::fclose(probe);
  s.Flush();
  std::vector<std::string> names = s.List("");
  EXPECT_EQ(names.size(), static_cast<size_t>(kFiles + 1)) << "temporaries left behind";
}

}  // namespace
}  // namespace bq
