/*
 * Builds an image sheet from a JSON descriptor and the PNG of the same name beside it.
 * new_imagesheet loads the descriptor, derives the picture's name and looks it up in the same
 * folder, which is the resource folder when none is given.
 */
#include "tiltmoss/mod_imagesheet.h"

#include "engine/runtime.h"
#include "tiltmoss/mgr_res_support.h"

namespace tiltmoss::mod_imagesheet {

// An unresolved path, an unreadable file and undecodable text all give null, which new_imagesheet
// catches with its object test.
engine::json load_options_from_file(const std::string& path, std::optional<engine::Folder> folder) {
  auto full = engine::Runtime::current().files().path_for(path, folder.value_or(engine::Folder::Resource));
  if (!full) return nullptr;
  auto text = engine::Files::read(*full);
  if (!text) return nullptr;
  auto v = res_support::jsn_zzz_decode(*text);
  return v ? *v : engine::json();
}

std::string sheet_image_name(const std::string& descriptor_path) {
  size_t slash = descriptor_path.find_last_of('/');
  size_t dot = descriptor_path.find_last_of('.');
  // A dot before the last slash belongs to a folder: "a.b/hero" becomes "a.b/hero.png", while
  // "ui/hero.json" becomes "ui/hero.png".
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return descriptor_path + ".png";
  return descriptor_path.substr(0, dot) + ".png";
}

std::optional<Sheet> new_imagesheet(const std::string& path, std::optional<engine::Folder> folder) {
  if (path.empty()) return std::nullopt;
  engine::json descriptor = load_options_from_file(path, folder);
  if (!descriptor.is_object()) return std::nullopt;
  Sheet out;
  const engine::json& names = engine::field(descriptor, "names");
  if (names.is_object()) out.names = names;
  auto image = engine::Runtime::current().files().path_for(sheet_image_name(path),
                                                            folder.value_or(engine::Folder::Resource));
  // Without a picture path the result still carries the names, with sheet left unset.
  if (image) out.sheet = engine::ImageSheet::create(*image, engine::field(descriptor, "options"));
  return out;
}

}  // namespace tiltmoss::mod_imagesheet
