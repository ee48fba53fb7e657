#pragma once
// The page's data folder: /data in the page's memory, each change also kept
// in the browser's IndexedDB, one record per file (web/pre.js, Module.bqStore).
// A change stores or deletes the records of the files it touched and nothing
// else, so a tab never deletes what it did not delete itself (another tab's
// picture). The records are those the folder has always been kept in (the
// file system's IndexedDB mount reads them before main), so older saves read
// as before. One tab plays at a time: the page holds the folder's lock before
// main runs (Claim has nothing left to do). When the browser refuses a write
// (its quota, its storage closed) the page says why through
// bq_web_store_trouble, shown as Storage::Unkept; the write is tried again
// with the next change.
#include <string>

#include "platform/storage.h"

namespace bq {

class WebStorage final : public DiskStorage {
 public:
  static constexpr const char* kFolder = "/data";
  WebStorage() : DiskStorage(kFolder) {}
  FileResult Claim() override { return {}; }

 protected:
  FileResult DoPrepare(const std::string& folder) override;
  FileResult DoReplace(const std::string& name, std::string_view text) override;
  FileResult DoAppend(const std::string& name, std::string_view line, size_t rotateAt) override;
  FileResult DoRemove(const std::string& name) override;
  FileResult DoRename(const std::string& from, const std::string& to) override;
  std::string StoreTrouble() const override;

 private:
  void Stored(const std::string& name) const;
  void Removed(const std::string& name) const;
};

}  // namespace bq
