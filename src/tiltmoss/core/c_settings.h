// One settings section: key-value pairs in memory, over read-only defaults from a resource
// file, backed by one saved file that every change rewrites whole.
//
// A stored value wins over the default, a stored false included; storing an absent value
// removes the key. A file that is missing or fails to decode loads as empty, so the section
// starts with its defaults; a file that fails to decode (or holds no table) is first renamed to
// "<file>.damaged" (replacing an older one) and logged, so that the next save does not destroy
// what it held. A file that is there but cannot be read (no permission, an I/O error) is logged
// once and never written in this run: the section keeps its values in memory and the next
// start reads the file again.
//
// Inside an engine::WriteGroup (a frame, a system event, the start-up) the section's changes
// are written once, when the group ends; a change that leaves the stored values as they were
// writes nothing.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/files.h"
#include "engine/json.h"

namespace tiltmoss {

class c_settings {
 public:
  c_settings() = default;
  // A change still waiting in a write group is written first.
  ~c_settings();
  c_settings(const c_settings&) = delete;
  c_settings& operator=(const c_settings&) = delete;

  // file "" keeps the section in memory only; defaults_file "" means no defaults; backup absent
  // counts as true. Loads at once.
  void init(const std::string& file, engine::Folder folder, const std::string& defaults_file,
            std::optional<bool> backup = std::nullopt);
  void load();
  // Rewrites the file (the scrambled form outside debug mode) and sets its cloud-backup flag.
  // True when written (or left to the open write group), or when the section has no file;
  // false when the write failed, in which case the values stay in memory and the next save
  // tries again, or when the file could not be read at load.
  bool save();
  // Whether the file was there at load but could not be read.
  bool unreadable() const { return unreadable_; }

  engine::json get(const std::string& key) const;
  // What get(key) would copy, seen in place: valid until the section next changes.
  const engine::json& peek(const std::string& key) const;
  // Stores (absent removes the key), then saves unless nosave. False when the save failed, or
  // when the value nests too deep for the saved file to read back (it is then not stored).
  bool set(const std::string& key, const engine::json& value, bool nosave = false);
  // Adds by (1 when absent) to get(key) taken as a number (0 when not a number); stores, saves
  // and returns the sum.
  double inc(const std::string& key, const engine::json& by = nullptr);
  bool set_sub(const std::string& key, const std::string& subkey, const engine::json& value);
  engine::json get_sub(const std::string& key, const std::string& subkey) const;
  double inc_sub(const std::string& key, const std::string& subkey, const engine::json& by = nullptr);
  // The table becomes the stored values (an object; anything else stores an empty table).
  bool set_all(engine::json table);
  // A new table: the defaults with the stored values over them.
  engine::json get_all() const;
  // Keys of the defaults, then keys of the stored values (a key in both is listed twice).
  std::vector<std::string> get_all_keys() const;
  engine::json getDefault(const std::string& key) const;

  // The section's own fields: its saved file and folder, its defaults file, cloud backup.
  std::string filename;
  engine::Folder filedir = engine::Folder::Documents;
  std::string filenamedef;
  bool isiCloudBackup = true;
  engine::json _settings = engine::json::object();
  engine::json _defsettings = engine::json::object();

 private:
  void set_aside_damaged(const std::string& path);
  bool write_now();
  bool save_changed();
  void keep_value_texts(std::string_view text);
  std::optional<std::string> file_path() const;
  bool unreadable_ = false;
  bool unsaved_ = false;  // memory holds changes the file lacks (nosave, or a failed write)
  // The JSON text of each stored value as last written: a write encodes only the values changed
  // since, so a section holding one large value costs little to save when its small ones change.
  std::map<std::string, std::string> value_text_;
  std::string encoded_text();
  void changed(const std::string& key) { value_text_.erase(key); }
};

}  // namespace tiltmoss
