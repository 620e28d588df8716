#include "engine/files.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <set>
#include <unordered_map>

namespace engine {

namespace fs = std::filesystem;

namespace {

// The process's grouped writes: the newest writer of each path, in the order the paths were
// first deferred, and how deep the open groups are. Everything runs on one thread.
struct DeferredWrites {
  int depth = 0;
  std::vector<std::string> order;
  std::unordered_map<std::string, std::function<bool()>> writers;
};

DeferredWrites& deferred() {
  static DeferredWrites d;
  return d;
}

// Files written since the last sync, and the fsync calls made so far.
std::set<std::string>& unsynced() {
  static std::set<std::string> paths;
  return paths;
}

std::atomic<uint64_t> g_sync_count{0};

std::map<std::string, int>& read_failures() {
  static std::map<std::string, int> failures;
  return failures;
}

bool run_writer(const std::function<bool()>& writer) {
  try {
    return writer();
  } catch (...) {
    return false;
  }
}

}  // namespace

WriteGroup::WriteGroup() {
  ++deferred().depth;
}

WriteGroup::~WriteGroup() {
  if (--deferred().depth == 0) Files::flush_deferred();
}

bool Files::grouping() {
  return deferred().depth > 0;
}

bool Files::write_or_defer(const std::string& path, std::function<bool()> writer) {
  DeferredWrites& d = deferred();
  if (d.depth == 0) return run_writer(writer);
  if (d.writers.insert_or_assign(path, std::move(writer)).second) d.order.push_back(path);
  return true;
}

void Files::flush_deferred(const std::string& path) {
  DeferredWrites& d = deferred();
  if (d.writers.empty()) return;
  auto it = d.writers.find(path);
  if (it == d.writers.end()) return;
  std::function<bool()> writer = std::move(it->second);
  d.writers.erase(it);
  d.order.erase(std::find(d.order.begin(), d.order.end(), path));
  run_writer(writer);
}

void Files::flush_deferred() {
  DeferredWrites& d = deferred();
  while (!d.order.empty()) flush_deferred(std::string(d.order.front()));
}

int Files::sync() {
  flush_deferred();
  int made = 0;
  std::set<std::string> dirs;
  for (const std::string& path : unsynced()) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) continue;  // removed or renamed since
    ::fsync(fd);
    ::close(fd);
    ++made;
    dirs.insert(fs::path(path).parent_path().string());
  }
  unsynced().clear();
  // The folder holds the renames that put the new files in place.
  for (const std::string& dir : dirs) {
    int dfd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd < 0) continue;
    ::fsync(dfd);
    ::close(dfd);
    ++made;
  }
  g_sync_count += static_cast<uint64_t>(made);
  return made;
}

uint64_t Files::sync_count() {
  return g_sync_count.load();
}

void Files::fail_reads_for_testing(const std::string& path, int error) {
  read_failures()[path] = error;
}

void Files::clear_read_failures_for_testing() {
  read_failures().clear();
}

Files::Files(FolderRoots roots) : roots_(std::move(roots)) {}

const std::string& Files::root(Folder f) const {
  switch (f) {
    case Folder::Resource:
      return roots_.resource;
    case Folder::Documents:
      return roots_.documents;
    case Folder::Caches:
      return roots_.caches;
    case Folder::Temporary:
      return roots_.temporary;
    case Folder::Download:
      return roots_.download;
  }
  return roots_.resource;
}

std::optional<std::string> Files::path_for(const std::string& name, Folder folder) const {
  if (name.empty() || name[0] == '/') return std::nullopt;
  size_t start = 0;
  while (start <= name.size()) {
    size_t end = name.find('/', start);
    if (end == std::string::npos) end = name.size();
    if (name.compare(start, end - start, "..") == 0 && end - start == 2) return std::nullopt;
    start = end + 1;
  }
  if (folder == Folder::Resource)
    for (const auto& overlay : roots_.resource_overlays) {
      std::string p = overlay + "/" + name;
      if (exists(p)) return p;
    }
  const std::string& r = root(folder);
  if (r.empty()) return std::nullopt;
  return r + "/" + name;
}

std::optional<std::string> Files::read(const std::string& path) {
  ReadResult r = read_checked(path);
  if (r.status != ReadStatus::Ok) return std::nullopt;
  return std::move(r.bytes);
}

ReadResult Files::read_checked(const std::string& path) {
  ReadResult r;
  auto unreadable = [&r](int error) {
    r.status = ReadStatus::Unreadable;
    r.error = error;
    r.bytes.clear();
    return std::move(r);
  };
  if (!read_failures().empty()) {
    auto failure = read_failures().find(path);
    if (failure != read_failures().end()) return unreadable(failure->second);
  }
  flush_deferred(path);
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    // Only "no such file" (or a missing folder on the way) means absent; a refused open, an
    // I/O error or anything else means the file may well be there.
    if (errno == ENOENT || errno == ENOTDIR) {
      r.error = errno;
      return r;
    }
    return unreadable(errno);
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    int error = S_ISDIR(st.st_mode) ? EISDIR : errno;
    ::close(fd);
    return unreadable(error);
  }
  if (st.st_size > 0) r.bytes.reserve(static_cast<size_t>(st.st_size));
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      int error = errno;
      ::close(fd);
      return unreadable(error);
    }
    r.bytes.append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  r.status = ReadStatus::Ok;
  return r;
}

namespace {

bool write_all(int fd, std::string_view bytes) {
  const char* p = bytes.data();
  size_t left = bytes.size();
  while (left > 0) {
    ssize_t w = ::write(fd, p, left);
    if (w < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += w;
    left -= static_cast<size_t>(w);
  }
  return true;
}

std::string temp_name_for(const std::string& path) {
  static std::atomic<unsigned> counter{0};
  return path + ".tmp" + std::to_string(::getpid()) + "_" + std::to_string(counter++);
}

}  // namespace

bool Files::write_atomic(const std::string& path, std::string_view bytes, bool durable) {
  flush_deferred(path);  // an earlier change of the same file must not land after this one
  std::string tmp = temp_name_for(path);
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  bool ok = write_all(fd, bytes);
  ok = (::close(fd) == 0) && ok;
  if (ok) ok = std::rename(tmp.c_str(), path.c_str()) == 0;
  if (!ok) {
    ::unlink(tmp.c_str());
    return false;
  }
  if (durable) unsynced().insert(path);
  return true;
}

bool Files::append(const std::string& path, std::string_view bytes) {
  flush_deferred(path);
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  bool ok = write_all(fd, bytes);
  return (::close(fd) == 0) && ok;
}

bool Files::copy(const std::string& from, const std::string& to) {
  auto bytes = read(from);
  if (!bytes) return false;
  flush_deferred(to);
  return write_atomic(to, *bytes);
}

bool Files::remove(const std::string& path) {
  flush_deferred(path);
  return ::unlink(path.c_str()) == 0;
}

bool Files::exists(const std::string& path) {
  flush_deferred(path);
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

std::optional<FileAttributes> Files::attributes(const std::string& path) {
  flush_deferred(path);
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  FileAttributes a;
  a.is_directory = S_ISDIR(st.st_mode);
  a.size = static_cast<uint64_t>(st.st_size);
  a.modified_epoch_seconds = st.st_mtime;
  return a;
}

bool Files::make_dirs(const std::string& path) {
  std::error_code ec;
  fs::create_directories(path, ec);
  return !ec && fs::is_directory(path, ec);
}

bool Files::rename(const std::string& from, const std::string& to) {
  flush_deferred(from);
  flush_deferred(to);
  return std::rename(from.c_str(), to.c_str()) == 0;
}

namespace {

// The pid of a write_atomic temporary name ("<name>.tmp<pid>_<n>"), or 0 for any other name.
pid_t temporary_owner(const std::string& name) {
  size_t at = name.rfind(".tmp");
  if (at == std::string::npos || at == 0) return 0;
  size_t i = at + 4, digits = 0;
  long long pid = 0;
  while (i < name.size() && name[i] >= '0' && name[i] <= '9' && digits < 10) {
    pid = pid * 10 + (name[i] - '0');
    ++i, ++digits;
  }
  if (digits == 0 || i >= name.size() || name[i] != '_' || i + 1 >= name.size()) return 0;
  for (size_t j = i + 1; j < name.size(); ++j)
    if (name[j] < '0' || name[j] > '9') return 0;
  return pid > 0 && pid <= 0x7fffffff ? static_cast<pid_t>(pid) : 0;
}

bool process_running(pid_t pid) {
  return ::kill(pid, 0) == 0 || errno != ESRCH;
}

}  // namespace

int Files::remove_stale_temporaries(const std::string& dir) {
  int removed = 0;
  std::error_code ec;
  const pid_t self = ::getpid();
  for (fs::recursive_directory_iterator it(dir, fs::directory_options::skip_permission_denied, ec), end;
       !ec && it != end; it.increment(ec)) {
    std::error_code type_ec;
    if (!it->is_regular_file(type_ec)) continue;
    pid_t owner = temporary_owner(it->path().filename().string());
    if (owner == 0 || owner == self || process_running(owner)) continue;
    if (::unlink(it->path().c_str()) == 0) ++removed;
  }
  return removed;
}

std::vector<std::string> Files::list(const std::string& dir) {
  // Files deferred inside the folder appear in the listing as they will be.
  if (!deferred().writers.empty()) {
    const std::string prefix = dir.empty() || dir.back() == '/' ? dir : dir + "/";
    std::vector<std::string> inside;
    for (const std::string& path : deferred().order)
      if (path.compare(0, prefix.size(), prefix) == 0) inside.push_back(path);
    for (const std::string& path : inside) flush_deferred(path);
  }
  std::vector<std::string> out;
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
    out.push_back(it->path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

void Files::set_backup(const std::string& path, bool included) {
  backup_[path] = included;
}

std::optional<bool> Files::backup(const std::string& path) const {
  auto it = backup_.find(path);
  if (it == backup_.end()) return std::nullopt;
  return it->second;
}

FolderRoots make_folder_roots(const std::string& resource_dir, const std::string& base,
                              std::vector<std::string> resource_overlays) {
  FolderRoots r;
  r.resource = resource_dir;
  r.resource_overlays = std::move(resource_overlays);
  r.documents = base + "/documents";
  r.caches = base + "/caches";
  r.temporary = base + "/tmp";
  r.download = base + "/download";
  for (auto* d : {&r.documents, &r.caches, &r.temporary, &r.download}) Files::make_dirs(*d);
  return r;
}

}  // namespace engine
