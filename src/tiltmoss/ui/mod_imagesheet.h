// Image sheet descriptors: a resource file {options, names} beside its sheet image.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engine/files.h"
#include "engine/image_sheet.h"
#include "engine/json.h"

namespace tiltmoss::mod_imagesheet {

// The decoded descriptor (plain JSON or the saved-file text form), absent when missing or
// unreadable. An absent folder means the resource folder.
engine::json load_options_from_file(const std::string& path, std::optional<engine::Folder> folder = {});

// The sheet image's name: the descriptor's last extension replaced by ".png" (appended when
// the last path element has none).
std::string sheet_image_name(const std::string& descriptor_path);

struct Sheet {
  std::shared_ptr<engine::ImageSheet> sheet;    // null when the image or the frame table is missing
  engine::json names = engine::json::object();  // frame name -> frame number
};

// The sheet and the descriptor's names; nothing for an empty path or a missing descriptor.
std::optional<Sheet> new_imagesheet(const std::string& path, std::optional<engine::Folder> folder = {});

}  // namespace tiltmoss::mod_imagesheet
