/*
 * Derives a sheet from its descriptor's path: the JSON supplies the frame table and the names, and
 * the image is looked up beside it under the descriptor's own name. A readable descriptor is
 * enough for a result, so a caller can receive names together with a null sheet.
 */
#include "tiltmoss/ui/mod_imagesheet.h"

#include "engine/runtime.h"
#include "tiltmoss/core/mod_utils.h"

namespace tiltmoss::mod_imagesheet {

engine::json load_options_from_file(const std::string& path, std::optional<engine::Folder> folder) {
  return mod_utils::read_file_jsnobj(path, folder);
}

std::string sheet_image_name(const std::string& descriptor_path) {
  size_t slash = descriptor_path.find_last_of('/');
  size_t dot = descriptor_path.find_last_of('.');
  // A dot before the last slash belongs to a folder: "a.b/c" becomes "a.b/c.png", while "a/b.jsn"
  // becomes "a/b.png".
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
    return descriptor_path + ".png";
  return descriptor_path.substr(0, dot) + ".png";
}

std::optional<Sheet> new_imagesheet(const std::string& path, std::optional<engine::Folder> folder) {
  if (path.empty()) return std::nullopt;
  engine::json descriptor = load_options_from_file(path, folder);
  if (!descriptor.is_object()) return std::nullopt;
  Sheet out;
  const engine::json& names = engine::field(descriptor, "names");
  if (names.is_object()) out.names = names;
  auto image =
      mod_utils::path_for_file_safe(sheet_image_name(path), folder.value_or(engine::Folder::Resource));
  if (image) out.sheet = engine::ImageSheet::create(*image, engine::field(descriptor, "options"));
  return out;
}

}  // namespace tiltmoss::mod_imagesheet
