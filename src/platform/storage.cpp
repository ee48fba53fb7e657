#include "platform/storage.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

namespace bq {

bool IsStorageName(std::string_view name) {
  if (name.empty() || name.front() == '/') return false;
  size_t start = 0;
  while (start <= name.size()) {
    size_t end = name.find('/', start);
    if (end == std::string_view::npos) end = name.size();
    const std::string_view part = name.substr(start, end - start);
    if (part.empty() || part == "." || part == "..") return false;
    start = end + 1;
  }
  return true;
}

std::string Storage::PathOf(std::string_view name) const {
  std::string p = location();
  if (!name.empty()) p.append("/").append(name);
  return p;
}

FileResult Storage::Refused(std::string_view what, const std::string& name) const {
  return {false, std::string(what) + " \"" + name + "\" in " + location() +
                     ": not a file name inside the data folder"};
}

FileResult Storage::Changed(FileResult r) {
  if (r && onChanged) onChanged();
  return r;
}

FileResult Storage::Prepare(const std::string& folder) {
  if (!folder.empty() && !IsStorageName(folder)) return Refused("cannot create folder", folder);
  return DoPrepare(folder);
}

bool Storage::Exists(const std::string& name) { return IsStorageName(name) && DoExists(name); }

FileResult Storage::Read(const std::string& name, std::string& out, size_t maxBytes) {
  out.clear();
  if (!IsStorageName(name)) return Refused("cannot read", name);
  return DoRead(name, out, maxBytes);
}

FileResult Storage::Replace(const std::string& name, std::string_view text) {
  if (!IsStorageName(name)) return Refused("cannot write", name);
  return Changed(DoReplace(name, text));
}

FileResult Storage::Append(const std::string& name, std::string_view line, size_t rotateAt) {
  if (!IsStorageName(name)) return Refused("cannot append to", name);
  return Changed(DoAppend(name, line, rotateAt));
}

FileResult Storage::Remove(const std::string& name) {
  if (!IsStorageName(name)) return Refused("cannot delete", name);
  return Changed(DoRemove(name));
}

FileResult Storage::Rename(const std::string& from, const std::string& to) {
  if (!IsStorageName(from)) return Refused("cannot move", from);
  if (!IsStorageName(to)) return Refused("cannot move", to);
  return Changed(DoRename(from, to));
}

std::vector<std::string> Storage::List(const std::string& folder) {
  if (!folder.empty() && !IsStorageName(folder)) return {};
  std::vector<std::string> names = DoList(folder);
  std::sort(names.begin(), names.end());
  return names;
}

int Storage::Tidy(const std::string& name) {
  if (!IsStorageName(name)) return 0;
  const int removed = DoTidy(name);
  if (removed > 0 && onChanged) onChanged();
  return removed;
}

// ---------------------------------------------------------------------------

DiskStorage::DiskStorage(std::string folder)
    : folder_(folder.empty() ? Files::DefaultDataFolder() : std::move(folder)) {}

FileResult DiskStorage::DoPrepare(const std::string& folder) { return Files::EnsureDirectory(PathOf(folder)); }
bool DiskStorage::DoExists(const std::string& name) { return Files::Exists(PathOf(name)); }
FileResult DiskStorage::DoRead(const std::string& name, std::string& out, size_t maxBytes) {
  return Files::ReadText(PathOf(name), out, maxBytes);
}
FileResult DiskStorage::DoReplace(const std::string& name, std::string_view text) {
  return Files::WriteTextAtomic(PathOf(name), text);
}
FileResult DiskStorage::DoAppend(const std::string& name, std::string_view line, size_t rotateAt) {
  return Files::AppendLine(PathOf(name), line, rotateAt);
}
FileResult DiskStorage::DoRemove(const std::string& name) { return Files::Delete(PathOf(name)); }
FileResult DiskStorage::DoRename(const std::string& from, const std::string& to) {
  return Files::Move(PathOf(from), PathOf(to));
}
int DiskStorage::DoTidy(const std::string& name) { return Files::RemoveStaleTemporaries(PathOf(name)); }

std::vector<std::string> DiskStorage::DoList(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(PathOf(folder), ec), end; !ec && it != end; it.increment(ec)) {
    struct stat st;
    // Regular files only, links followed, as ReadText takes them.
    if (::stat(it->path().c_str(), &st) == 0 && S_ISREG(st.st_mode)) names.push_back(it->path().filename().string());
  }
  return names;
}

}  // namespace bq
