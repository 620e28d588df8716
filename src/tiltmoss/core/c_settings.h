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
//
// A large stored value is not built at load: the whole file is checked there (a damaged file
// is set aside at once, whatever part of it is damaged), and the value's text is kept and
// parsed on its first read. A write that finds it unread or unchanged writes that text again.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <set>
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

  // The stored values, every one of them read: the section's table. A caller that changes it
  // in place must call save() after.
  engine::json& _settings();
  const engine::json& _settings() const;

  // Values whose text in the file is at least this long are parsed on first read.
  static constexpr size_t kUnreadValueBytes = 4096;
  // Whether the value of key is still kept as its file's text only.
  bool unread(const std::string& key) const { return unread_.count(key) != 0; }

  // The section's own fields: its saved file and folder, its defaults file, cloud backup.
  std::string filename;
  engine::Folder filedir = engine::Folder::Documents;
  std::string filenamedef;
  bool isiCloudBackup = true;
  engine::json _defsettings = engine::json::object();

 private:
  // A value's JSON text, inside a buffer shared with others: the file's text it was loaded
  // from, or its own encoding.
  struct Text {
    std::shared_ptr<const std::string> owner;
    std::string_view text;
  };
  bool load_text(std::shared_ptr<const std::string> file, std::string_view plain);
  void set_aside_damaged(const std::string& path);
  bool write_now();
  void write_failed();
  bool save_changed();
  std::optional<std::string> file_path() const;
  void read_value(const std::string& key) const;
  void read_all() const;
  std::string encoded_text();
  void changed(const std::string& key) {
    value_text_.erase(key);
    unread_.erase(key);
  }

  bool unreadable_ = false;
  bool unsaved_ = false;     // memory holds changes the file lacks (nosave, or a failed write)
  bool handed_out_ = false;  // _settings() gave out the table to be changed in place
  // Every stored key; a key in unread_ holds null here until its text is parsed.
  mutable engine::json stored_ = engine::json::object();
  mutable std::set<std::string, std::less<>> unread_;
  // The JSON text of each stored value as last written (or as the file held it at load): a
  // write encodes only the values changed since, so a section holding one large value costs
  // little to save when its small ones change. Every unread key has its text here.
  std::map<std::string, Text, std::less<>> value_text_;
};

}  // namespace tiltmoss
