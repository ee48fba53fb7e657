// Backups as bytes: what goes in comes back byte for byte, and a damaged,
// foreign or hostile file is refused with one sentence naming what is wrong.
#include <gtest/gtest.h>

#include "import/backup_format.h"
#include "import/crc32.h"

namespace bq {
namespace {

// The files are listed out of name order, so a round trip shows the sorting. The explicit length
// of 20 keeps the 8 bytes from the NUL onwards, which a plain literal would lose, and the last
// file has no bytes at all.
Backup Sample() {
  Backup b;
  b.files = {{"settings.json", "{\"mute\":false}"},
             {"bramblequay.dat", std::string("{\"level\":3}\n\0binary\n", 20)},
             {"levels/Ёлка.txt", "name Ёлка\ngroup 1 0 128 0 green\ngrid\n11\n"},
             {"gallery.json", ""}};
  return b;
}

TEST(BackupFormatTest, FilesComeBackByteForByteInNameOrder) {
  std::string why;
  const std::string bytes = EncodeBackup(Sample(), why);
  ASSERT_EQ(why, "");
  Backup back;
  ASSERT_TRUE(DecodeBackup(bytes, back, why)) << why;
  ASSERT_EQ(back.files.size(), 4u);
  EXPECT_EQ(back.files[0].name, "bramblequay.dat");
  EXPECT_EQ(back.files[0].bytes, std::string("{\"level\":3}\n\0binary\n", 20));
  EXPECT_EQ(back.files[3].name, "settings.json");
  // Encoding the sorted list again gives the same bytes, so the order in which files were added
  // leaves no trace.
  EXPECT_EQ(EncodeBackup(back, why), bytes);
  // `back` still holds four files here, so finding it empty afterwards shows that decoding
  // replaces the old list.
  Backup empty;
  ASSERT_TRUE(DecodeBackup(EncodeBackup(empty, why), back, why)) << why;
  EXPECT_TRUE(back.files.empty());
}

TEST(BackupFormatTest, NamesThatCouldLeaveTheFolderNeverGoInOrComeOut) {
  // One folder level is allowed: "levels/Fox-2.txt" passes below, "a/b/c" does not. The bytes C0
  // AF are an overlong UTF-8 slash.
  for (const char* name : {"", "../x", "a/../b", "/etc/passwd", ".hidden", "levels/.x", "a/b/c", "levels/", "a b",
                           "a\\b", "ctl\x01", "bad\xC0\xAF"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(IsBackupName(name));
    Backup b;
    b.files = {{name, "x"}};
    std::string why;
    // An empty string can only mean refusal, since even a backup of no files encodes to something
    // that decodes.
    EXPECT_EQ(EncodeBackup(b, why), "");
    EXPECT_NE(why, "");
  }
  for (const char* name : {"bramblequay.dat", "levels/Fox-2.txt", "picture-progress-Library_animals_Fox.json", "levels/日本.txt"})
    EXPECT_TRUE(IsBackupName(name)) << name;
}

TEST(BackupFormatTest, DamagedForeignAndHostileFilesAreRefusedWithTheirReason) {
  std::string why;
  const std::string good = EncodeBackup(Sample(), why);
  // A body sealed with a checksum of its own, to reach the checks after it.
  auto resealed = [](const std::string& body) {
    const std::string bytes = "bramblequay backup 1\n" + body;
    // Eight hex digits, padded with zeros, and the closing NUL.
    char hex[9];
    std::snprintf(hex, sizeof hex, "%08x", Crc32(bytes.data(), bytes.size()));
    return bytes + "end " + hex + "\n";
  };
  std::string flipped = good;
  // Byte 40 lies past the 21 bytes of the first line, so the version still reads and the checksum
  // has to catch the change.
  flipped[40] ^= 1;
  const struct {
    std::string bytes, reason;
  } cases[] = {
      {"", "not a backup"},
      {"\x89PNG\r\n", "not a backup"},
      {"bramblequay backup 2\nend 00000000\n", "version"},
      {good.substr(0, good.size() - 20), "cut short"},
      {flipped, "checksum"},
      {good + "x", "cut short"},
      {resealed("file ../x 1\nx\n"), "may not hold"},
      {resealed("file a 01\nx\n"), "usable size"},
      {resealed("file a -1\nx\n"), "usable size"},
      {resealed("file a 99999999\nx\n"), "usable size"},
      {resealed("file b 1\nx\nfile a 1\nx\n"), "out of order"},
      {resealed("file a 1\nx\nfile a 1\nx\n"), "there twice"},
      {resealed("file a 5\nx\n"), "is cut"},
      {resealed("file a 1\nxy"), "is cut"},
      {resealed("junk\n"), "not a file's"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes.substr(0, 60));
    Backup out;
    // A file put in beforehand shows that a refused backup leaves the caller's list as it was.
    out.files = {{"kept", "1"}};
    EXPECT_FALSE(DecodeBackup(c.bytes, out, why));
    EXPECT_NE(why.find(c.reason), std::string::npos) << why;
    ASSERT_EQ(out.files.size(), 1u);
    EXPECT_EQ(out.files[0].name, "kept");
  }
}

}  // namespace
}  // namespace bq
