// The how-to-play popup "pop_howtoplay": three pages, each a picture with a title and one or two
// lines, swiped sideways, with dots for the current page and a close button (also the back key).
//
// How it arrives and leaves depends on the game type:
// - "sagelight": the scene beneath slides away to the left as it comes in; closing leaves a
//   picture of it in the scene beneath and always leads to the settings popup.
// - "vinecanopy" and the other types: input is on once it has come in; closing slides it out to
//   the right and opens the follow-up given as the show parameter "gotoSceneBeforeExit" (the
//   pause popup or the settings popup), or nothing.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/display_group.h"
#include "engine/json.h"
#include "engine/touch.h"
#include "screens/popup.h"

namespace game::screens {

class PopHowToPlay : public Popup {
 public:
  static constexpr const char* kName = "pop_howtoplay";
  static constexpr const char* kLayout = "ccb/pop_howtoplay.tui";
  // The texts of page k (1-based): title, first line, second line ("" when none).
  struct PageText {
    const char* title;
    const char* txt1;
    const char* txt2;
  };
  static const PageText kPages[3];

  // ---- fields (trans_time, curr_scenename and gotoSceneBeforeExit are the popup's) ----
  int page = 1;
  int maxpage = 0;
  double page_width = 0;
  std::vector<engine::DisplayObjectPtr> all_images;
  std::vector<engine::DisplayObjectPtr> pages;
  bool is_scroll = false;
  double start_x = 0;  // lay_imgs' x with page 1 in place

  void on_create(const engine::json& event) override;
  void on_will_enter(const engine::json& event) override;
  void on_enter(const engine::json& event) override;
  void on_destroy(const engine::json& event) override;
  void open_follow_up(const std::string& name) override;
  // The back key runs the close action, which checks the guard itself.
  void goBack() override { click_close_button(); }

  void init_imgs();
  void shade_when_not_modal();
  bool scrollEvent(const engine::TouchEvent& event);
  void change_page(int delta);
  void click_close_button() override;

 protected:
  void on_click(const std::string& id, const tiltmoss::mgr_tui::TuiEvent& event) override;

 private:
  void focus_dots();
  void snap_back();
  void slide_from_right();

  // The swipe in progress.
  std::optional<uint64_t> touch_id_;
  double x0_ = 0, touch_start_x_ = 0;
};

}  // namespace game::screens
