// Files and folders: the platform's folders as roots, whole-file operations on full paths,
// atomic saves and the per-file cloud-backup flag.
#pragma once

#include <cstdint>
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
  static std::optional<std::string> read(const std::string& path);
  // Atomic: writes a temporary file beside path, flushes it to disk, renames it over path.
  // A crash at any moment leaves the old file or the new one. False when any step fails.
  static bool write_atomic(const std::string& path, std::string_view bytes);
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

// Fresh folder roots under base (documents/, caches/, tmp/, download/), created on disk.
FolderRoots make_folder_roots(const std::string& resource_dir, const std::string& base,
                              std::vector<std::string> resource_overlays = {});

}  // namespace engine
