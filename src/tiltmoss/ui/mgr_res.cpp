/*
 * Turns resource names into paths and loads image sheets, images, sprites, texts, decoded trees
 * and audio from them. Sheets requested here by newImage, newSprite and the preloader pass through
 * newImagesheet, which keeps them in the run's State under a key of descriptor and folder.
 * Preloading is a chain of 50 ms timers: a step builds one sheet, marks it under its type and
 * schedules the next, until none is left and the callback runs. Those marks are what
 * unload_imagelist reads to drop the sheets of one type. A changed priority path affects later
 * lookups, while a sheet already cached stays as it was built.
 */
#include "tiltmoss/ui/mgr_res.h"

#include <set>
#include <unordered_map>

#include "engine/display.h"
#include "engine/runtime.h"
#include "tiltmoss/core/log.h"
#include "tiltmoss/core/mod_utils.h"
#include "tiltmoss/core/run.h"

namespace tiltmoss::mgr_res {

namespace {

struct Preload {
  // Zero means that no step is pending.
  engine::TimerId timer = 0;
};

struct State : ModuleState {
  static constexpr const char* kName = "tiltmoss.mgr_res";
  std::optional<std::string> priority_path;
  std::unordered_map<std::string, mod_imagesheet::Sheet> sheets;
  std::unordered_map<std::string, std::shared_ptr<engine::json>> decoded;
  std::map<std::string, std::set<std::string>> marks;  // preload type -> sheet-cache keys
  std::map<std::string, Preload> preloads;             // by requested type ("nil" for none)
  std::map<std::string, StoredSheet> stored;
  std::map<std::string, std::shared_ptr<engine::json>> tuistored;

  // A pending step would otherwise fire after this state has gone and ask for it again through
  // st(). The runtime may itself have gone by now, hence the tolerant lookup.
  ~State() override {
    if (auto* rt = engine::Runtime::current_or_null())
      for (auto& [k, p] : preloads)
        if (p.timer) rt->cancel_timer(p.timer);
  }
};
State& st() {
  return tk_require<State>();
}

std::string folder_text(std::optional<engine::Folder> folder) {
  if (!folder) return "nil";
  switch (*folder) {
    case engine::Folder::Resource:
      return "ResourceDirectory";
    case engine::Folder::Documents:
      return "DocumentsDirectory";
    case engine::Folder::Caches:
      return "CachesDirectory";
    case engine::Folder::Temporary:
      return "TemporaryDirectory";
    case engine::Folder::Download:
      return "DownloadDirectory";
  }
  return "nil";
}

// An absent folder and the resource folder give different keys: "a.jsn" is "a.jsn*nil" without a
// folder and "a.jsn*ResourceDirectory" with it. Code that marks, tests or erases a sheet must pass
// the same folder as the call that cached it.
std::string sheet_key(const std::string& descriptor, std::optional<engine::Folder> folder) {
  return descriptor + "*" + folder_text(folder);
}

void preload_step(const std::string& preload, std::optional<std::string> type, std::function<void()> callback,
                  std::shared_ptr<const engine::json> list);

// One timer is kept per requested type. A second load of the same type cancels the waiting step of
// the first, and the first callback is dropped with it.
void schedule_step(const std::string& preload, std::optional<std::string> type,
                   std::function<void()> callback, std::shared_ptr<const engine::json> list) {
  auto& p = st().preloads[preload];
  auto& rt = engine::Runtime::current();
  if (p.timer) rt.cancel_timer(p.timer);
  p.timer = rt.perform_with_delay(50, [preload, type, callback, list](const engine::TimerEvent&) {
    // The timer has fired, so its id is cleared before the step, which may store a new one.
    st().preloads[preload].timer = 0;
    preload_step(preload, type, callback, list);
  });
}

// No position in the list is kept: a step scans from the start and skips marked entries. With two
// matching entries the first sheet is built at 50 ms, the second at 100 ms, and the callback runs
// at 150 ms.
void preload_step(const std::string& preload, std::optional<std::string> type, std::function<void()> callback,
                  std::shared_ptr<const engine::json> list) {
  for (const engine::json& entry : *list) {
    const engine::json& et = engine::field(entry, "type");
    const engine::json& fn = engine::field(entry, "fn");
    if (!fn.is_string()) continue;
    // A type that is not a string is compared by its JSON text, so a number 3 answers to a request
    // for "3".
    std::string entry_type = et.is_string() ? et.get<std::string>() : et.dump();
    if (type && entry_type != *type) continue;
    std::string key = sheet_key(fn.get<std::string>(), std::nullopt);
    auto& marked = st().marks[entry_type];
    if (marked.count(key)) continue;
    newImagesheet(fn.get<std::string>());
    // The mark is set even when the sheet could not be loaded. Without it the next step would pick
    // the same entry again and the chain would not end.
    marked.insert(key);
    schedule_step(preload, type, callback, list);
    return;
  }
  if (callback) mod_utils::scall(callback);
}

}  // namespace

void set_priority_path(std::optional<std::string> path) {
  st().priority_path = std::move(path);
}
const std::optional<std::string>& priority_path() {
  return st().priority_path;
}

// With the priority path "g1", "a.png" gives "g1/res/a.png" if that file exists and "res/a.png"
// otherwise. The fallback is returned without a check that it exists.
std::string getFileName(const std::string& name, std::optional<engine::Folder> folder) {
  if (name.find("tiltmoss") != std::string::npos) return name;
  std::string candidate = "res/" + name;
  const auto& pp = st().priority_path;
  if (pp) {
    std::string game_copy = *pp + "/" + candidate;
    if (mod_utils::file_exists(game_copy, folder.value_or(engine::Folder::Resource))) return game_copy;
  }
  return candidate;
}

ResPath getFileNameArray(const std::string& name, std::optional<engine::Folder> folder) {
  return {getFileName(name, folder), engine::Folder::Resource};
}

mod_imagesheet::Sheet newImagesheet(const std::string& descriptor, std::optional<engine::Folder> folder) {
  std::string key = sheet_key(descriptor, folder);
  auto& sheets = st().sheets;
  if (auto it = sheets.find(key); it != sheets.end()) return it->second;
  ResPath rec = getFileNameArray(descriptor, folder);
  auto made = mod_imagesheet::new_imagesheet(rec.fn, rec.dir);
  if (!made || !made->sheet) {
    // Callers take the sheet as given; an empty one keeps them drawing nothing.
    log::error("newImagesheet: cannot load image sheet", rec.fn);
    // A failed load is returned but not stored, so the next request for this key tries again.
    return made ? *made : mod_imagesheet::Sheet{};
  }
  sheets[key] = *made;
  return *made;
}

bool sheet_cached(const std::string& descriptor, std::optional<engine::Folder> folder) {
  return st().sheets.count(sheet_key(descriptor, folder)) != 0;
}

namespace {

// When the file is not found the name itself comes back, which lets the caller's error line still
// say what was asked for.
std::string resource_path(const std::string& fn) {
  auto p = engine::Runtime::current().files().path_for(fn, engine::Folder::Resource);
  return p ? *p : fn;
}

engine::ImagePtr image_file(const std::string& name, const engine::GroupPtr& parent) {
  std::string path = resource_path(getFileName(name));
  // The size is read just to report a bad file; the image object is created either way.
  if (!engine::image::read_size(path)) log::error("newImage: cannot load image", path);
  return engine::display::newImage(parent, path);
}

// An image that shows nothing: what a missing sheet or frame leaves.
engine::ImagePtr empty_image(const engine::GroupPtr& parent) {
  return engine::display::newImage(parent, "");
}

}  // namespace

engine::ImagePtr newImage(const engine::json& ref, const engine::GroupPtr& parent) {
  if (ref.is_string()) return image_file(ref.get<std::string>(), parent);
  if (ref.is_array() && ref.size() >= 2) {
    const engine::json& desc = ref[0];
    const engine::json& frame = ref[1];
    if (!desc.is_string() || desc.get<std::string>().empty())
      return frame.is_string() ? image_file(frame.get<std::string>(), parent) : empty_image(parent);
    auto sheet = newImagesheet(desc.get<std::string>());
    const engine::json& number =
        frame.is_string() ? engine::field(sheet.names, frame.get<std::string>()) : engine::json();
    // A frame value that does not convert to an integer is treated like an unknown frame name.
    if (!sheet.sheet || !number.is_number() || !engine::to_int(number)) {
      log::error("newImage: no frame", frame, "in image sheet", desc);
      return empty_image(parent);
    }
    return engine::display::newImage(parent, sheet.sheet, *engine::to_int(number));
  }
  log::error("newImage: not an image reference", ref);
  return empty_image(parent);
}

engine::SpritePtr newSprite(const engine::json& pair, const engine::json& options,
                            const engine::GroupPtr& parent) {
  std::string desc =
      pair.is_array() && !pair.empty() && pair[0].is_string() ? pair[0].get<std::string>() : "";
  auto sheet = newImagesheet(desc);
  if (!sheet.sheet) return nullptr;
  // An absent option reads as 0, and 0 in turn selects the default for start, count and time
  // below.
  auto number = [&](const char* key) -> double {
    auto n = engine::to_number(engine::field(options, key));
    return n ? *n : 0;
  };
  auto text = [&](const char* key) -> std::string {
    const engine::json& v = engine::field(options, key);
    return v.is_string() ? v.get<std::string>() : "";
  };
  engine::SpriteSequence seq;
  seq.name = text("name").empty() ? "default" : text("name");
  seq.start = number("start") == 0 ? 1 : engine::checked_int(number("start")).value_or(1);
  seq.count = number("count") == 0
                  ? static_cast<int>(sheet.names.size())
                  : engine::checked_int(number("count")).value_or(static_cast<int>(sheet.names.size()));
  // The default is 100 per frame: a sequence of 8 frames without a time gets 800.
  seq.time = number("time") == 0 ? 100.0 * seq.count : number("time");
  seq.loopCount = engine::checked_int(number("loopCount")).value_or(0);
  seq.loopDirection = text("loopDirection").empty() ? "forward" : text("loopDirection");
  auto sprite = engine::display::newSprite(parent, sheet.sheet, {seq});
  sprite->fields["_framenames"] = sheet.names;
  // setFramebyName needs the start to turn a sheet frame number into a position within the
  // sequence.
  sprite->fields["_sequence_start"] = seq.start;
  std::string name =
      pair.is_array() && pair.size() >= 2 && pair[1].is_string() ? pair[1].get<std::string>() : "";
  const engine::json& first = engine::field(sheet.names, name);
  if (first.is_number()) sprite->fields["defaultFrameIndex"] = first;
  setFramebyName(sprite, name);
  return sprite;
}

void setFramebyName(const engine::SpritePtr& sprite, const std::string& name) {
  if (!sprite) return;
  mod_utils::scall([&] {
    const engine::json& n = engine::field(engine::field(sprite->fields, "_framenames"), name);
    auto start = engine::to_number(engine::field(sprite->fields, "_sequence_start"));
    auto frame = engine::to_int(n);
    auto first = engine::checked_int(start.value_or(1));
    // The name map counts frames over the whole sheet, setFrame over the sequence. With a start of
    // 5, sheet frame 7 becomes index 7 - 5 + 1 = 3. A missing name gives 0, which the range check
    // below refuses; the 64-bit type keeps the subtraction from overflowing.
    int64_t index = frame && first && n.is_number() ? int64_t{*frame} - *first + 1 : 0;
    if (index < 1 || index > sprite->numFrames()) {
      log::error("setFramebyName: no frame named", name);
      return;
    }
    sprite->setFrame(static_cast<int>(index));
  });
}

std::optional<std::string> getResString(const std::string& name, std::optional<engine::Folder>) {
  auto path = engine::Runtime::current().files().path_for(name, engine::Folder::Resource);
  if (!path) return std::nullopt;
  return engine::Files::read(*path);
}

std::shared_ptr<engine::json> readObjfromFile(const std::string& path, std::optional<engine::Folder> folder,
                                              bool cache) {
  std::string key = path + "*" + folder_text(folder);
  auto& decoded = st().decoded;
  // Without cache the stored table is neither read nor replaced, so the caller gets a table of its
  // own. Failed reads are not remembered.
  if (cache)
    if (auto it = decoded.find(key); it != decoded.end()) return it->second;
  auto text = getResString(path, folder);
  if (!text) return nullptr;
  engine::json value = mod_utils::jsn_zzz_decode(*text);
  if (engine::is_absent(value)) return nullptr;
  auto table = std::make_shared<engine::json>(std::move(value));
  if (cache) decoded[key] = table;
  return table;
}

std::optional<std::string> get_audio_path(const std::string& name) {
  for (const char* dir : {"res/", "tiltmoss_app/", "tiltmoss/"}) {
    std::string p = std::string(dir) + name;
    if (mod_utils::file_exists(p, engine::Folder::Resource)) return p;
  }
  log::error("get audio path error not found", name);
  return std::nullopt;
}

engine::AudioHandle loadSound(const std::string& name) {
  auto p = get_audio_path(name);
  if (!p) return nullptr;
  auto full = engine::Runtime::current().files().path_for(*p, engine::Folder::Resource);
  return full ? engine::Runtime::current().service<engine::Audio>().load_sound(*full) : nullptr;
}

engine::AudioHandle loadStream(const std::string& name) {
  auto p = get_audio_path(name);
  if (!p) return nullptr;
  auto full = engine::Runtime::current().files().path_for(*p, engine::Folder::Resource);
  return full ? engine::Runtime::current().service<engine::Audio>().load_stream(*full) : nullptr;
}

void load_imagelist(std::optional<std::string> type, std::function<void()> callback,
                    std::optional<engine::json> list) {
  std::shared_ptr<const engine::json> entries;
  if (list) {
    entries = std::make_shared<const engine::json>(std::move(*list));
  } else {
    entries = readObjfromFile("dat/tils.jsn");
  }
  // An unreadable list ends here without the callback, whereas an empty array still reaches it
  // after one step.
  if (!entries) return;
  if (!entries->is_array() && !entries->is_object()) return;
  // Taken before type is moved into the call below.
  std::string preload = type ? *type : "nil";
  schedule_step(preload, std::move(type), std::move(callback), std::move(entries));
}

void unload_imagelist(std::optional<std::string> type) {
  auto& s = st();
  if (!type) {
    s.sheets.clear();
    // The marks must go with the sheets, or a later preload would skip entries whose sheets are no
    // longer cached.
    s.marks.clear();
    return;
  }
  auto it = s.marks.find(*type);
  if (it == s.marks.end()) return;
  // A sheet marked under two types leaves the cache with whichever is unloaded first.
  for (const std::string& key : it->second) s.sheets.erase(key);
  s.marks.erase(it);
}

std::map<std::string, StoredSheet>& storedResource() {
  return st().stored;
}
std::map<std::string, std::shared_ptr<engine::json>>& tuistoredResource() {
  return st().tuistored;
}

}  // namespace tiltmoss::mgr_res
