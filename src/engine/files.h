// Files and folders: the platform's folders as roots, whole-file operations on full paths,
// atomic saves and the per-file cloud-backup flag.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace engine {

enum class Folder { Resource, Documents, Caches, Temporary, Download };

struct FolderRoots {
  std::string resource;  // the resource folder as the app ships it (read only by convention)
  // Folders laid over the resource folder, searched first: the app's own folder
  // (resources/apps/<app>) over the files the apps share.
  std::vector<std::string> resource_overlays;
  std::string documents;
  std::string caches;
  std::string temporary;
  std::string download;  // the device's download folder (Android logs)
};

struct FileAttributes {
  bool is_directory = false;
  uint64_t size = 0;
  int64_t modified_epoch_seconds = 0;
};

// What reading a whole file found: the bytes, no file at all, or a file that is there but
// could not be read (no permission, an I/O error, a folder in its place). A saved file that is
// there but unreadable must never be taken for an absent one: its owner would start empty and
// its next save would replace what the file holds.
enum class ReadStatus { Ok, Absent, Unreadable };

struct ReadResult {
  ReadStatus status = ReadStatus::Absent;
  std::string bytes;  // the file's bytes when Ok
  int error = 0;      // the errno of the failure otherwise
};

class Files {
 public:
  explicit Files(FolderRoots roots);

  const FolderRoots& roots() const { return roots_; }
  const std::string& root(Folder f) const;

  // Full path of name inside folder. nullopt for an empty, absolute or ".."-climbing name,
  // which could otherwise reach outside the folder. For the resource folder the first overlay
  // that holds name wins; a name held by none resolves in the resource folder itself.
  std::optional<std::string> path_for(const std::string& name, Folder folder) const;

  // Whole-file operations on full paths. None throws.
  // The bytes, or nullopt when the file is absent or cannot be read.
  static std::optional<std::string> read(const std::string& path);
  // The same read, telling an absent file from one that exists but cannot be read.
  static ReadResult read_checked(const std::string& path);
  // Atomic: writes a temporary file beside path and renames it over path, so a process killed
  // at any moment leaves the old file or the new one. False when any step fails. It is not
  // flushed to the disk here: sync() does that for every file written since the last sync, at
  // the moments a power loss would cost progress (suspend, exit, handing control to the system).
  // durable false leaves it out of sync() too: a picture for a person or a share, no progress.
  // While the outermost write group closes, the bytes go to the file writer instead and true
  // means handed over: the newest bytes of a path replace older ones still waiting, every
  // operation of this class on the path waits for them, and sync() and the process's exit
  // write them all first.
  static bool write_atomic(const std::string& path, std::string_view bytes, bool durable = true);

  // Grouped writes. While a WriteGroup is open (one frame, a system event, the start-up),
  // write_or_defer keeps the newest writer of each path and runs them, in the order their paths
  // were first deferred, when the outermost group closes. Anything in this program that reads,
  // lists, copies, renames or removes such a path through Files runs its writer first, so only
  // a process killed mid-group loses the group's changes; each file on disk is still the old
  // one or the new one, whole. Outside a group the writer runs at once. The writer's result is
  // returned when it ran, true when it was deferred.
  //
  // When the outermost group closes, the writers' write_atomic calls do not touch the disk:
  // each hands its finished bytes to the file writer, a thread that only writes temporary files
  // and renames them (see write_atomic). Should that write fail, on_failed runs on this thread
  // later: when the next group closes, when something waits for the path, or at sync().
  static bool write_or_defer(const std::string& path, std::function<bool()> writer,
                             std::function<void()> on_failed = nullptr);
  // Runs the deferred writer of path now, if there is one, and waits until the file writer has
  // put path's handed-over bytes on the disk.
  static void flush_deferred(const std::string& path);
  // Runs every deferred writer now.
  static void flush_deferred();
  static bool grouping();

  // Makes durable every file written by write_atomic since the last sync, and their folders
  // (so their renames hold), after running the deferred writers. Returns the fsync calls made.
  static int sync();
  // fsync calls made by sync() in this process.
  static uint64_t sync_count();

  // Test hook: reads of path fail with error (an errno) until cleared, as a device's I/O error
  // or a file without read permission would (tests run with rights no permission stops).
  static void fail_reads_for_testing(const std::string& path, int error);
  static void clear_read_failures_for_testing();
  // Test hooks: writes of path fail with error (an errno) half way through their temporary
  // file, as a full disk would; and the file writer holds each write it takes until released.
  static void fail_writes_for_testing(const std::string& path, int error);
  static void clear_write_failures_for_testing();
  static void hold_file_writer_for_testing(bool held);
  static bool append(const std::string& path, std::string_view bytes);
  // Copies through a temporary file and a rename, so a failed copy leaves no partial destination.
  static bool copy(const std::string& from, const std::string& to);
  static bool remove(const std::string& path);
  // Renames from over to (replacing it); false when the rename fails.
  static bool rename(const std::string& from, const std::string& to);
  // Removes, in dir and the folders under it, the temporary files that write_atomic of another
  // process left when that process died mid-write ("<name>.tmp<pid>_<n>" of a pid that is not
  // running). The files of this process and of running ones stay. Returns how many went.
  static int remove_stale_temporaries(const std::string& dir);
  static bool exists(const std::string& path);
  static std::optional<FileAttributes> attributes(const std::string& path);
  static bool make_dirs(const std::string& path);
  // Names of the entries of a folder, sorted; empty when it cannot be read.
  static std::vector<std::string> list(const std::string& dir);

  // The cloud-backup flag of a file, as the platform would keep it. Recorded per full path.
  void set_backup(const std::string& path, bool included);
  std::optional<bool> backup(const std::string& path) const;

 private:
  FolderRoots roots_;
  std::map<std::string, bool> backup_;
};

// Groups the writes made while it lives (see Files::write_or_defer). Groups nest; the
// outermost one runs the deferred writers when it closes.
class WriteGroup {
 public:
  WriteGroup();
  ~WriteGroup();
  WriteGroup(const WriteGroup&) = delete;
  WriteGroup& operator=(const WriteGroup&) = delete;
};

// Fresh folder roots under base (documents/, caches/, tmp/, download/), created on disk.
FolderRoots make_folder_roots(const std::string& resource_dir, const std::string& base,
                              std::vector<std::string> resource_overlays = {});

}  // namespace engine
