// Helpers for tests of the level-end popups through the real start-up: stand-ins for the
// screens they lead to, a record of every popup shown and scene change asked for, a level made
// current and loaded in the game scene, the level-clear request, and taps on popup buttons.
#pragma once

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene.h"
#include "game/info_game.h"
#include "game/roundwork.h"
#include "game/scn_game_scene.h"
#include "support/harness.h"
#include "support/touch_helpers.h"
#include "tiltmoss/progress/mgr_level.h"
#include "tiltmoss/ui/mgr_popup.h"
#include "tiltmoss/ui/mgr_tui.h"

namespace harness::level_end {

// One popup shown or scene change asked for.
struct Opened {
  std::string kind;  // "popup" or "scene"
  std::string name;
  engine::json options;
};

// Records what opens from now on (the shows and changes still run) and registers empty
// stand-ins for the stage map, the stage pages and the level start popup.
class Recorder {
 public:
  explicit Recorder(Harness& h) {
    auto& sm = h.rt().service<engine::SceneManager>();
    for (const char* name : {"map.scn_map", "main.scn_stage_levels"})
      sm.register_scene(name, [](const std::string& n) { return std::make_shared<engine::Scene>(n); });
    auto empty = [](const std::string&) { return tiltmoss::mgr_popup::newDlgScene(); };
    tiltmoss::mgr_popup::register_popup("map.pop_map_play", empty);
    // Level-end popups that are not built yet open as empty popups.
    for (const char* name : {"pop_game_stage_clear", "pop_game_all_clear", "pop_game_congratulations"})
      if (!tiltmoss::mgr_popup::has_popup_module(name)) tiltmoss::mgr_popup::register_popup(name, empty);
    auto kept = sm.gotoScene;
    sm.gotoScene = [this, kept](const std::string& n, const engine::json& o) {
      opened.push_back({"scene", n, o});
      kept(n, o);
    };
    auto show = std::make_shared<tiltmoss::mgr_popup::ShowFn>();
    *show = tiltmoss::mgr_popup::replace_show([this, show](const std::string& n, const engine::json& o) {
      opened.push_back({"popup", n, o});
      (*show)(n, o);
    });
  }
  // What opened since the mark, but the level-clear popup itself.
  std::vector<Opened> since(size_t mark) const {
    std::vector<Opened> out;
    for (size_t i = mark; i < opened.size(); ++i)
      if (opened[i].name != "pop_game_level_clear") out.push_back(opened[i]);
    return out;
  }
  std::vector<Opened> opened;
};

// The game scene on the given level: made current, then entered as the menus would, or loaded
// again through the level-flow hub when the scene is already showing.
inline std::shared_ptr<game::ScnGame> open_level(Harness& h, int level) {
  h.frames(2);
  auto& sm = h.rt().service<engine::SceneManager>();
  const std::string scene_name = game::roundwork::game_path() + ".scn_game";
  tiltmoss::mgr_level::set_current_levelid(level);
  if (sm.getSceneName("current") != scene_name) {
    sm.gotoScene(scene_name, game::info_game::get_scene_change_options("scn_game"));
  } else {
    game::roundwork::load_level();
  }
  h.advance_ms(2700);
  return std::dynamic_pointer_cast<game::ScnGame>(sm.currentScene());
}

// The clear's hand-over, as the game scene makes it, then the popup's 50 ms and its entrance.
inline tiltmoss::DlgScenePtr clear_level(Harness& h, int level, int tries = 4) {
  game::roundwork::level_clear(game::roundwork::LevelClearParams{1, level, tries});
  h.advance_ms(700);
  return tiltmoss::mgr_popup::getScene("pop_game_level_clear");
}

inline engine::DisplayObjectPtr popup_node(const std::string& popup, const std::string& id) {
  auto p = tiltmoss::mgr_popup::getScene(popup);
  return p ? tiltmoss::mgr_tui::tui_all(p->view, id) : nullptr;
}

// The text of a popup's label; "" when the popup or label is missing.
inline std::string popup_text(const std::string& popup, const std::string& id) {
  auto node = popup_node(popup, id);
  auto* n = node ? tiltmoss::mgr_tui::node(node) : nullptr;
  return n && n->getText ? n->getText() : std::string();
}

// A tap on a popup's button where it shows; false when the popup or button is missing.
inline bool tap_popup_button(Harness& h, const std::string& popup, const std::string& id) {
  auto node = popup_node(popup, id);
  if (!node || !node->isVisible()) return false;
  tap_object(h.rt(), *node);
  return true;
}

// Every level but except cleared, without writing each one.
inline void clear_all_but(int except) {
  namespace lv = tiltmoss::mgr_level;
  for (int id = 1; id <= lv::get_total_level_count(); ++id)
    if (id != except) lv::set_level_clear(id, 1, true);
  lv::save();
}

// A resource folder that is the project's, but for the files given (relative path -> bytes):
// every other entry is a link into the project's resources.
class ResourceOverlay {
 public:
  explicit ResourceOverlay(const std::map<std::string, std::string>& files) {
    namespace fs = std::filesystem;
    const fs::path src = resource_dir();
    for (const auto& [rel, bytes] : files) {
      fs::path rel_path(rel);
      // Each folder on the way is made real; its other entries link to the project's.
      fs::path from = src, to = dir_.path();
      for (auto it = rel_path.begin(); it != rel_path.end(); ++it) {
        auto next = std::next(it);
        for (const auto& entry : fs::directory_iterator(from)) {
          const fs::path target = to / entry.path().filename();
          if (entry.path().filename() == *it) continue;
          if (!fs::exists(fs::symlink_status(target))) fs::create_symlink(entry.path(), target);
        }
        from /= *it;
        to /= *it;
        if (next == rel_path.end()) {
          // Never through a link: that would write into the project's resources.
          if (fs::is_symlink(fs::symlink_status(to))) fs::remove(to);
          std::ofstream(to, std::ios::binary) << bytes;
        } else {
          if (fs::is_symlink(fs::symlink_status(to))) fs::remove(to);
          fs::create_directories(to);
        }
      }
    }
  }
  const std::string& path() const { return dir_.path(); }

 private:
  TempDir dir_;
};

}  // namespace harness::level_end
