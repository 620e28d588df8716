// Resources: where a resource name is found (the game folder's own copies first), and the
// images, image sheets, sprites, texts and decoded files loaded from there, cached for the run.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "engine/audio.h"
#include "engine/display_group.h"
#include "engine/display_image.h"
#include "engine/files.h"
#include "engine/image_sheet.h"
#include "engine/json.h"
#include "tiltmoss/ui/mod_imagesheet.h"

namespace tiltmoss::mgr_res {

// The game folder whose "res/" copies win (set once by the level-flow hub); absent at load.
void set_priority_path(std::optional<std::string> path);
const std::optional<std::string>& priority_path();

// A name containing "tiltmoss" is used unchanged; any other becomes "res/" + name, or the game
// folder's copy of that when it exists in folder (default: the resource folder).
std::string getFileName(const std::string& name, std::optional<engine::Folder> folder = {});

struct ResPath {
  std::string fn;
  engine::Folder dir = engine::Folder::Resource;  // always the resource folder
};
ResPath getFileNameArray(const std::string& name, std::optional<engine::Folder> folder = {});

// The sheet of a descriptor and its frame-name map, built once per descriptor and folder.
// A missing descriptor or sheet image gives an entry without a sheet (logged).
mod_imagesheet::Sheet newImagesheet(const std::string& descriptor, std::optional<engine::Folder> folder = {});

// An image reference: a file name (resolved by getFileName), or a pair [descriptor, frame name]
// (a frame of the cached sheet; an empty or absent descriptor makes the second item a file
// name). In parent, or the stage when parent is null. A missing file, sheet or frame gives an
// empty image (no size, draws nothing) and an error line.
engine::ImagePtr newImage(const engine::json& ref, const engine::GroupPtr& parent = nullptr);

// Sprite options: name, start, count, time, loopCount, loopDirection (copied, defaults filled).
// The sprite runs one sequence over the sheet of pair[0] and starts on the frame named pair[1];
// its fields hold "_framenames" (the frame-name map) and "defaultFrameIndex". Null only when
// the sheet cannot be made (logged).
engine::SpritePtr newSprite(const engine::json& pair, const engine::json& options = engine::json::object(),
                            const engine::GroupPtr& parent = nullptr);
// Shows the frame a name stands for; an unknown name is logged and the frame stays.
void setFramebyName(const engine::SpritePtr& sprite, const std::string& name);

// Whole file text from the resource folder, absent when missing.
std::optional<std::string> getResString(const std::string& name, std::optional<engine::Folder> folder = {});

// The decoded file; with cache, one shared table per path and folder (a change made by one
// caller is seen by every later one). Null when missing or undecodable.
std::shared_ptr<engine::json> readObjfromFile(const std::string& path,
                                              std::optional<engine::Folder> folder = {}, bool cache = false);

// The first of "res/", "tiltmoss_app/", "tiltmoss/" + name among the resources; absent (and an
// error log) when none holds it.
std::optional<std::string> get_audio_path(const std::string& name);

// A sound effect or a music stream from get_audio_path; null when none is found.
engine::AudioHandle loadSound(const std::string& name);
engine::AudioHandle loadStream(const std::string& name);

// Paced preload of image sheets, one per 50 ms step, from list (default: "dat/tils.jsn"),
// entries {type, fn}; the callback runs one step after the last sheet. An absent type takes
// every entry.
void load_imagelist(std::optional<std::string> type, std::function<void()> callback,
                    std::optional<engine::json> list = {});
void unload_imagelist(std::optional<std::string> type = {});

// Tables other modules park here.
struct StoredSheet {
  std::shared_ptr<engine::ImageSheet> sheet;
  int cnt = 0;
  double w = 0;
};
std::map<std::string, StoredSheet>& storedResource();
std::map<std::string, std::shared_ptr<engine::json>>& tuistoredResource();

// Whether a sheet is in the sheet cache (descriptor and folder as given to newImagesheet).
bool sheet_cached(const std::string& descriptor, std::optional<engine::Folder> folder = {});

}  // namespace tiltmoss::mgr_res
