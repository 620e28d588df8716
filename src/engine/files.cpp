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

namespace engine {

namespace fs = std::filesystem;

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
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return std::nullopt;
  std::string out;
  char buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
  bool bad = std::ferror(f) != 0;
  std::fclose(f);
  if (bad) return std::nullopt;
  return out;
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

bool Files::write_atomic(const std::string& path, std::string_view bytes) {
  std::string tmp = temp_name_for(path);
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  bool ok = write_all(fd, bytes) && ::fsync(fd) == 0;
  ok = (::close(fd) == 0) && ok;
  if (ok) ok = std::rename(tmp.c_str(), path.c_str()) == 0;
  if (!ok) {
    ::unlink(tmp.c_str());
    return false;
  }
  // Make the rename itself durable.
  std::string dir = fs::path(path).parent_path().string();
  int dfd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  return true;
}

bool Files::append(const std::string& path, std::string_view bytes) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  bool ok = write_all(fd, bytes);
  return (::close(fd) == 0) && ok;
}

bool Files::copy(const std::string& from, const std::string& to) {
  auto bytes = read(from);
  if (!bytes) return false;
  return write_atomic(to, *bytes);
}

bool Files::remove(const std::string& path) {
  return ::unlink(path.c_str()) == 0;
}

bool Files::exists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

std::optional<FileAttributes> Files::attributes(const std::string& path) {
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
