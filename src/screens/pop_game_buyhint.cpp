/*
 * Offers a way to the task wall and a close that resumes the round. The game type splits it in
 * two: sliding types move the scene below aside and get input and the resumed round from slide
 * callbacks, while the others get input on enter and resume as soon as closing starts. The ad
 * timer is paused from creation to destruction, and framework events are heard from creation to
 * exit.
 */
#include "screens/pop_game_buyhint.h"

#include "game/info_game.h"
#include "game/roundwork.h"
#include "tiltmoss/ads/mod_ad_task.h"
#include "tiltmoss/tiltmoss_public.h"
#include "tiltmoss/ui/mgr_audio.h"

namespace game::screens {

namespace tui = tiltmoss::mgr_tui;
using engine::json;

namespace {

// Absent, false and anything that reads as the number 0 count as off. A value that cannot be read
// as a number counts as on, because only a parsed zero is rejected.
bool param_on(const char* key) {
  const json v = tiltmoss::get_app_params(key);
  if (engine::is_absent(v) || v == false) return false;
  auto n = engine::to_number(v);
  return !(n && *n == 0);
}

// The task wall has something to offer: its filtered list holds a task.
bool wall_has_task() {
  const json list = tiltmoss::mod_ad_task::get_task_data();
  return list.is_array() && !list.empty();
}

}  // namespace

bool PopGameBuyhint::slides() const {
  const std::string& type = info_game::game_type();
  return type == "rainglass" || type == "sagelight";
}

void PopGameBuyhint::on_create(const json&) {
  b_sliding = false;
  load_layout(kLayout, 500, view);
  if (info_game::game_type() == "vinecanopy") set_9sprite();
  tui::set_child_text(root(), "lbl_subtitle", "Get More Hints");
  if (auto free = node("btn_free")) {
    tui::set_child_text(free, "lbl_free", "Free");
    tui::set_child_text(free, "lbl_free_shadow", "Free");
    // The task wall's list decides too: without a task to offer the button stays hidden.
    free->set_isVisible(param_on("at_free_button") && param_on("at_buyfree") && wall_has_task());
  }
  tiltmoss::ad_screen_timer_pause();
  listen_framework(true);
}

void PopGameBuyhint::on_will_enter(const json&) {
  if (!slides()) return;
  // The slide may outlast the popup, so its callback holds it weakly.
  auto weak = std::weak_ptr<Popup>(self());
  slide_from_right({.time = 500, .scenename = curr_scenename, .callback = [weak] {
                      if (auto p = weak.lock()) p->b_click_disable = false;
                    }});
}

void PopGameBuyhint::on_enter(const json&) {
  // The sliding types wait for the slide's callback instead, so a tap cannot land while the popup
  // is still moving.
  if (!slides()) b_click_disable = false;
}

void PopGameBuyhint::on_exit(const json&) {
  listen_framework(false);
}

void PopGameBuyhint::on_destroy(const json&) {
  tiltmoss::ad_screen_timer_resume();
}

void PopGameBuyhint::goBack() {
  // Either flag means that the popup is not ready yet or is already leaving.
  if (b_click_disable || b_sliding) return;
  b_click_disable = true;
  close_popup();
  ask_wall("btn_close", "buyclose");
}

void PopGameBuyhint::ask_wall(const std::string& button, const std::string& position) {
  tiltmoss::ad_task_show(scene_below(), button, position);
}

void PopGameBuyhint::on_click(const std::string& id, const tui::TuiEvent&) {
  if (id == "btn_free") {
    tiltmoss::mgr_audio::playSound("click");
    ask_wall("btn_free", "buyfree");
  } else if (id == "btn_close") {
    b_click_disable = true;
    tiltmoss::mgr_audio::playSound("click");
    close_popup();
    ask_wall("btn_close", "buyclose");
  }
}

void PopGameBuyhint::close_popup() {
  if (!slides()) {
    close({{"effect", "fromTop"}, {"time", 300}});
    // Play resumes without waiting for the 300 ms drop to end; in the sliding branch it waits for
    // the callback.
    roundwork::clicked_resume_button();
    return;
  }
  // A finished task can ask for closing while the slide already runs. This latch keeps the slide
  // from starting twice and the round from being resumed twice.
  if (b_sliding) return;
  b_sliding = true;
  slide_back_from_left(
      {.time = 500, .scenename = curr_scenename, .callback = [] { roundwork::clicked_resume_button(); }});
}

void PopGameBuyhint::tiltmossEvent(const json& event) {
  // A finished task closes the popup like the close button, but without the click sound and
  // without asking the wall again.
  if (engine::field(event, "phase") == "tad" && engine::field(event, "type") == "task_done") {
    b_click_disable = true;
    close_popup();
  }
}

}  // namespace game::screens
