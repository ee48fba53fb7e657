// Fuzzes the backup's reader: any bytes as a backup file. What it accepts holds
// only names that stay inside the data folder, each once and in order, and is
// written back byte for byte. Aborts when a property fails.
#include <cstdint>
#include <string>

#include "import/backup_format.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace bq;
  using bq::fuzz::Fail;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  Backup backup;
  backup.files = {{"kept", ""}};
  std::string error;
  if (!DecodeBackup(bytes, backup, error)) {
    if (error.empty() || error.find('\n') != std::string::npos) Fail("a refusal without its one line");
    if (backup.files.size() != 1 || backup.files[0].name != "kept") Fail("a refused backup changed the output");
    return 0;
  }
  for (size_t i = 0; i < backup.files.size(); ++i) {
    const std::string& name = backup.files[i].name;
    if (!IsBackupName(name) || name.find("..") == 0 || name[0] == '/') Fail("a name that may leave the folder");
    if (i > 0 && !(backup.files[i - 1].name < name)) Fail("names out of order or twice");
  }
  if (EncodeBackup(backup, error) != bytes || !error.empty()) Fail("an accepted backup is not written back byte for byte");
  return 0;
}
