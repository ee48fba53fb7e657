#include "app/web/web_storage.h"

#include <emscripten.h>
#include <sys/stat.h>

namespace bq {

namespace {
// Why the browser last refused a write; empty once one went through.
std::string trouble;

EM_JS(void, StoreFile, (const char* path), { if (Module.bqStore) Module.bqStore.put(UTF8ToString(path)); });
EM_JS(void, RemoveFile, (const char* path), { if (Module.bqStore) Module.bqStore.remove(UTF8ToString(path)); });

long long SizeOf(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 ? static_cast<long long>(st.st_size) : -1;
}
}  // namespace

void WebStorage::Stored(const std::string& name) const { StoreFile(PathOf(name).c_str()); }
void WebStorage::Removed(const std::string& name) const { RemoveFile(PathOf(name).c_str()); }

FileResult WebStorage::DoPrepare(const std::string& folder) {
  FileResult r = DiskStorage::DoPrepare(folder);
  if (r && !folder.empty()) Stored(folder);
  return r;
}

FileResult WebStorage::DoReplace(const std::string& name, std::string_view text) {
  FileResult r = DiskStorage::DoReplace(name, text);
  if (r) Stored(name);
  return r;
}

FileResult WebStorage::DoAppend(const std::string& name, std::string_view line, size_t rotateAt) {
  const long long before = SizeOf(PathOf(name));
  FileResult r = DiskStorage::DoAppend(name, line, rotateAt);
  if (!r) return r;
  // Shorter than before plus the line: the old lines were moved to name.1 first.
  if (before > 0 && SizeOf(PathOf(name)) < before + static_cast<long long>(line.size()) + 1) Stored(name + ".1");
  Stored(name);
  return r;
}

FileResult WebStorage::DoRemove(const std::string& name) {
  FileResult r = DiskStorage::DoRemove(name);
  if (r) Removed(name);
  return r;
}

FileResult WebStorage::DoRename(const std::string& from, const std::string& to) {
  FileResult r = DiskStorage::DoRename(from, to);
  if (r) {
    Removed(from);
    Stored(to);
  }
  return r;
}

std::string WebStorage::StoreTrouble() const { return trouble; }

}  // namespace bq

extern "C" {
// The page's word on its last write to IndexedDB (web/pre.js): why it failed, or "" once one went through.
EMSCRIPTEN_KEEPALIVE void bq_web_store_trouble(const char* why) { bq::trouble = why ? why : ""; }
}
