// A game type that ships no content of its own (vinecanopy, sagelight) played on the resources
// of one that does: the base app's app info with "gametype" changed, written into a resource
// overlay that a test may add further files to (a layout the type needs).
#pragma once

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/json.h"
#include "support/harness.h"

namespace harness {

// Reads a JSON file of the project's resources (path under resources/).
inline engine::json read_resource_json(const std::string& path) {
  std::ifstream in(resource_dir() + "/" + path);
  return engine::json::parse(in, nullptr, false);
}

// Writes json under the overlay folder dir at path, making its folders.
inline void write_overlay_json(const std::string& dir, const std::string& path, const engine::json& value) {
  const std::filesystem::path file = std::filesystem::path(dir) / path;
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file) << value.dump(1);
}

// Options of a started game of type `type` on the resources of `base`, whose app info (every
// store target) is written into the overlay folder dir with "gametype" = type.
inline Options typed_game(const std::string& type, const std::string& base, const std::string& dir,
                          const std::string& profile = "android") {
  for (const char* target : {"google", "apple", "amazon"}) {
    const std::string name = std::string("tiltmoss_app/dat/appcfg_") + target + ".jsn";
    engine::json info = read_resource_json("apps/" + base + "/" + name);
    if (!info.is_object()) info = engine::json::object();
    info["gametype"] = type;
    write_overlay_json(dir, name, info);
  }
  Options o;
  o.app = base;
  o.profile = profile;
  o.overlays = {dir};
  o.start_game = true;
  return o;
}

}  // namespace harness
