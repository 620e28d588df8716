#include "engine/files.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <mutex>
#include <set>
#include <thread>
#include <unordered_map>

namespace engine {

namespace fs = std::filesystem;

namespace {

// The process's grouped writes: the newest writer of each path, in the order the paths were
// first deferred, and how deep the open groups are. Only the program's thread touches them.
struct Deferred {
  std::function<bool()> writer;
  std::function<void()> on_failed;
};

struct DeferredWrites {
  int depth = 0;
  std::vector<std::string> order;
  std::unordered_map<std::string, Deferred> writers;
  // While the outermost group's writers run: their writes go to the file writer, and the
  // running writer's path and failure handler.
  bool handing_over = false;
  const std::string* running_path = nullptr;
  const std::function<void()>* running_on_failed = nullptr;
};

DeferredWrites& deferred() {
  static DeferredWrites d;
  return d;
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

// ---- the file writer ----
//
// One thread that writes the bytes handed to it, each by a temporary file and a rename, and
// runs nothing else: no program code, no program state. What it shares with the program's
// thread is below, under one mutex. A forked child starts over with state of its own (the
// parent's thread does not exist there, and the parent writes its own files).

struct Job {
  std::string bytes;
  bool durable = true;
  std::function<void()> on_failed;
};

struct Failure {
  std::string path;
  std::function<void()> on_failed;
};

struct FileWriter {
  std::mutex mutex;
  std::condition_variable work;  // the thread waits here for jobs (or a release)
  std::condition_variable done;  // the program's thread waits here for a path's write
  std::deque<std::string> order;
  std::unordered_map<std::string, Job> queued;  // the newest bytes of each path not yet taken
  std::optional<std::string> busy;              // the path the thread is writing
  std::vector<Failure> failures;                // failed writes not yet reported
  std::set<std::string> unsynced;               // files written since the last sync
  std::map<std::string, int> write_failures;    // test hook
  bool held = false;                            // test hook
  bool stopping = false;
  std::thread* thread = nullptr;  // started with the first job; joined at exit

  bool pending(const std::string& path) const { return queued.count(path) || (busy && *busy == path); }
};

FileWriter* g_writer = nullptr;

void prepare_fork() {
  if (g_writer) g_writer->mutex.lock();
}
void parent_after_fork() {
  if (g_writer) g_writer->mutex.unlock();
}
void child_after_fork() {
  g_writer = nullptr;  // left as it was: its thread and waiters belong to the parent
}

void drain_and_stop(FileWriter& w);

// The process's exit writes what is still waiting before the thread goes.
struct StopAtExit {
  ~StopAtExit() {
    if (g_writer) drain_and_stop(*g_writer);
  }
};

FileWriter& writer_state() {
  if (!g_writer) {
    static bool registered = false;
    if (!registered) {
      ::pthread_atfork(prepare_fork, parent_after_fork, child_after_fork);
      registered = true;
    }
    static StopAtExit stop_at_exit;
    g_writer = new FileWriter();
  }
  return *g_writer;
}

// Writes bytes to a temporary file beside path and renames it over path; 0 or the errno of
// the step that failed, in which case the temporary file is gone and path is as it was.
int replace_file(const std::string& path, std::string_view bytes, int fail_with);

void run_file_writer(FileWriter* w) {
  std::unique_lock lock(w->mutex);
  for (;;) {
    w->work.wait(lock, [w] { return !w->order.empty() || w->stopping; });
    if (w->order.empty()) return;
    std::string path = std::move(w->order.front());
    w->order.pop_front();
    auto it = w->queued.find(path);
    Job job = std::move(it->second);
    w->queued.erase(it);
    w->busy = path;
    w->work.wait(lock, [w] { return !w->held || w->stopping; });
    int fail_with = 0;
    if (!w->write_failures.empty())
      if (auto f = w->write_failures.find(path); f != w->write_failures.end()) fail_with = f->second;
    lock.unlock();
    const int error = replace_file(path, job.bytes, fail_with);
    job.bytes = std::string();
    lock.lock();
    if (error == 0 && job.durable) w->unsynced.insert(path);
    if (error != 0 && job.on_failed) w->failures.push_back({path, std::move(job.on_failed)});
    w->busy.reset();
    w->done.notify_all();
  }
}

void hand_over(FileWriter& w, const std::string& path, std::string bytes, bool durable,
               std::function<void()> on_failed) {
  std::lock_guard lock(w.mutex);
  auto [it, added] = w.queued.insert_or_assign(path, Job{std::move(bytes), durable, std::move(on_failed)});
  (void)it;
  if (added) w.order.push_back(path);
  if (!w.thread) w.thread = new std::thread(run_file_writer, &w);
  w.work.notify_one();
}

// Waits until the file writer has no write of any path that keep() accepts.
template <class Keep>
void wait_for_writes(Keep keep) {
  if (!g_writer) return;
  FileWriter& w = *g_writer;
  std::unique_lock lock(w.mutex);
  w.done.wait(lock, [&] {
    if (w.busy && keep(*w.busy)) return false;
    for (const auto& [path, job] : w.queued)
      if (keep(path)) return false;
    return true;
  });
}

void drain_and_stop(FileWriter& w) {
  std::unique_lock lock(w.mutex);
  w.held = false;
  w.stopping = true;
  w.work.notify_all();
  lock.unlock();
  if (w.thread) {
    w.thread->join();
    delete w.thread;
    w.thread = nullptr;
  }
}

// Runs, on the program's thread, the failure handlers of the failed writes that keep() accepts.
template <class Keep>
void report_failures(Keep keep) {
  if (!g_writer) return;
  std::vector<Failure> failed;
  {
    std::lock_guard lock(g_writer->mutex);
    auto& all = g_writer->failures;
    if (all.empty()) return;
    auto moved =
        std::stable_partition(all.begin(), all.end(), [&](const Failure& f) { return !keep(f.path); });
    failed.assign(std::make_move_iterator(moved), std::make_move_iterator(all.end()));
    all.erase(moved, all.end());
  }
  for (Failure& f : failed) {
    try {
      f.on_failed();
    } catch (...) {
    }
  }
}

// Waits for path's handed-over write and reports its failure.
void settle(const std::string& path) {
  if (!g_writer) return;
  wait_for_writes([&](const std::string& p) { return p == path; });
  report_failures([&](const std::string& p) { return p == path; });
}

void hand_over_deferred();

}  // namespace

WriteGroup::WriteGroup() {
  ++deferred().depth;
}

WriteGroup::~WriteGroup() {
  if (--deferred().depth == 0) hand_over_deferred();
}

bool Files::grouping() {
  return deferred().depth > 0;
}

bool Files::write_or_defer(const std::string& path, std::function<bool()> writer,
                           std::function<void()> on_failed) {
  DeferredWrites& d = deferred();
  if (d.depth == 0) return run_writer(writer);
  if (d.writers.insert_or_assign(path, Deferred{std::move(writer), std::move(on_failed)}).second)
    d.order.push_back(path);
  return true;
}

namespace {

// Runs the deferred writer of path, if there is one.
void run_deferred(const std::string& path) {
  DeferredWrites& d = deferred();
  if (d.writers.empty()) return;
  auto it = d.writers.find(path);
  if (it == d.writers.end()) return;
  Deferred entry = std::move(it->second);
  d.writers.erase(it);
  d.order.erase(std::find(d.order.begin(), d.order.end(), path));
  if (!d.handing_over) {
    run_writer(entry.writer);
    return;
  }
  d.running_path = &path;
  d.running_on_failed = &entry.on_failed;
  run_writer(entry.writer);
  d.running_path = nullptr;
  d.running_on_failed = nullptr;
}

// The outermost group closed: each deferred writer runs once and hands its bytes over; then the
// failures the file writer met since the last report are reported.
void hand_over_deferred() {
  DeferredWrites& d = deferred();
  if (!d.order.empty()) {
    d.handing_over = true;
    while (!d.order.empty()) run_deferred(std::string(d.order.front()));
    d.handing_over = false;
  }
  report_failures([](const std::string&) { return true; });
}

}  // namespace

void Files::flush_deferred(const std::string& path) {
  run_deferred(path);
  settle(path);
}

void Files::flush_deferred() {
  DeferredWrites& d = deferred();
  while (!d.order.empty()) run_deferred(std::string(d.order.front()));
}

int Files::sync() {
  flush_deferred();
  wait_for_writes([](const std::string&) { return true; });
  report_failures([](const std::string&) { return true; });
  std::set<std::string> paths;
  if (g_writer) {
    std::lock_guard lock(g_writer->mutex);
    paths.swap(g_writer->unsynced);
  }
  int made = 0;
  std::set<std::string> dirs;
  for (const std::string& path : paths) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) continue;  // removed or renamed since
    ::fsync(fd);
    ::close(fd);
    ++made;
    dirs.insert(fs::path(path).parent_path().string());
  }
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

void Files::fail_writes_for_testing(const std::string& path, int error) {
  FileWriter& w = writer_state();
  std::lock_guard lock(w.mutex);
  w.write_failures[path] = error;
}

void Files::clear_write_failures_for_testing() {
  FileWriter& w = writer_state();
  std::lock_guard lock(w.mutex);
  w.write_failures.clear();
}

void Files::hold_file_writer_for_testing(bool held) {
  FileWriter& w = writer_state();
  std::lock_guard lock(w.mutex);
  w.held = held;
  w.work.notify_all();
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

namespace {

int replace_file(const std::string& path, std::string_view bytes, int fail_with) {
  std::string tmp = temp_name_for(path);
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return errno;
  int error = 0;
  if (fail_with != 0) {
    (void)write_all(fd, bytes.substr(0, bytes.size() / 2));
    error = fail_with;
  } else if (!write_all(fd, bytes)) {
    error = errno;
  }
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error == 0 && std::rename(tmp.c_str(), path.c_str()) != 0) error = errno;
  if (error != 0) {
    ::unlink(tmp.c_str());
    return error;
  }
  return 0;
}

}  // namespace

bool Files::write_atomic(const std::string& path, std::string_view bytes, bool durable) {
  DeferredWrites& d = deferred();
  if (d.handing_over) {
    // The outermost group is closing: the file writer puts the bytes on the disk.
    std::function<void()> on_failed;
    if (d.running_path && *d.running_path == path && d.running_on_failed) on_failed = *d.running_on_failed;
    hand_over(writer_state(), path, std::string(bytes), durable, std::move(on_failed));
    return true;
  }
  flush_deferred(path);  // an earlier change of the same file must not land after this one
  int fail_with = 0;
  if (g_writer) {
    std::lock_guard lock(g_writer->mutex);
    if (auto f = g_writer->write_failures.find(path); f != g_writer->write_failures.end())
      fail_with = f->second;
  }
  if (replace_file(path, bytes, fail_with) != 0) return false;
  if (durable) {
    FileWriter& w = writer_state();
    std::lock_guard lock(w.mutex);
    w.unsynced.insert(path);
  }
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
    for (const std::string& path : inside) run_deferred(path);
  }
  if (g_writer) {
    const std::string prefix = dir.empty() || dir.back() == '/' ? dir : dir + "/";
    auto inside = [&prefix](const std::string& path) { return path.compare(0, prefix.size(), prefix) == 0; };
    wait_for_writes(inside);
    report_failures(inside);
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
