// The level start popup "map.pop_map_play": the level's title, its stage's picture and its
// stars, with Play and Cancel. Over the stage map it comes from a level chosen in the panel;
// over the game scene it follows a cleared level (the level is then the next one).
//
// Params: {level} (else the current level); the level becomes the current level.
#pragma once

#include <string>

#include "screens/popup.h"

namespace game::map {

inline constexpr const char* kStartPopup = "map.pop_map_play";
inline constexpr const char* kStartPopupLayout = "ccb/map/pop_map_play.tui";
inline constexpr const char* kPlayPicture = "images/map/play/stage_";

class PopMapPlay : public screens::Popup {
 public:
  int gamestar = 0;

  void set_title();
  void set_levelsteps();
  void set_show_icon();

 protected:
  void declare() override;
  void on_create(const engine::json& event) override;
  void on_will_enter(const engine::json& event) override;
  void on_enter(const engine::json& event) override;
  void on_destroy(const engine::json& event) override;
  void on_click(const std::string& id, const tiltmoss::mgr_tui::TuiEvent& event) override;
  void on_back() override { cancel(); }

 private:
  bool over_map() const;
  void cancel();
  void play();
};

}  // namespace game::map
