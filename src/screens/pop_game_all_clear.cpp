/*
 * Fills a popup with rows of promoted apps and, on closing, leads on to a new round or the main
 * menu. Both popups walk the rows "app1", "app2" and so on until one is missing, and share the row
 * helpers below. The first reads the game type once on creation and picks its entry and its exit
 * by it; the second has one way in and one way out, and makes level 1 current itself before
 * loading. Input is gated by b_click_disable, which goes on before an exit starts and off once the
 * popup is in.
 */
#include "screens/pop_game_all_clear.h"

#include <memory>
#include <string>

#include "engine/runtime.h"
#include "game/info_game.h"
#include "game/roundwork.h"
#include "screens/level_end.h"
#include "tiltmoss/core/mod_utils.h"
#include "tiltmoss/progress/mgr_level.h"
#include "tiltmoss/tiltmoss_public.h"
#include "tiltmoss/ui/mgr_audio.h"

namespace game {

namespace {

namespace le = level_end;
namespace lv = tiltmoss::mgr_level;
using engine::json;

// Row k of the promoted apps: "app" + k with its "appname" and "desc" labels and "icon" group.
struct Row {
  engine::DisplayObjectPtr row, appname, desc, icon;
};

// A layout without row k yields a Row whose pointers are all null, and callers take a null row as
// the end of the list. Rows must therefore be numbered without gaps: with "app1" and "app3" but no
// "app2", only the first is handled.
Row row_at(const screens::Popup& p, int k) {
  Row r;
  r.row = p.node("app" + std::to_string(k));
  if (!r.row) return r;
  r.appname = le::find(r.row, "appname");
  r.desc = le::find(r.row, "desc");
  r.icon = le::find(r.row, "icon");
  return r;
}

bool fill(const std::shared_ptr<screens::Popup>& popup, int k, const Row& r) {
  return tiltmoss::ad_set_complete(popup, "complete", k, r.row, r.appname, r.desc, r.icon,
                                   {{"titlenum", 22}});
}

// Moves a label 5 units down from where the layout put it, once.
void shift_down(const engine::DisplayObjectPtr& obj) {
  // The layout's y is kept in the object's "_base_y" field on the first call, so repeated calls do
  // not add up: a label at 40 goes to 45 and stays at 45.
  if (!obj) return;
  if (!obj->fields.is_object() || !obj->fields.contains("_base_y")) obj->fields["_base_y"] = obj->y();
  obj->set_y(obj->fields["_base_y"].get<double>() + 5);
}

}  // namespace

// ------------------------------------------------------------------ all clear

json PopGameAllClear::slide_hide_options() const {
  return screens::options(kName);
}

void PopGameAllClear::on_create(const json&) {
  type_ = info_game::game_type();
  load_layout("ccb/pop_game_all_clear.tui", 500, view);
  if (type_ == "vinecanopy")
    set_9sprite();
  else
    le::set_visible(node("bg"), false);
  set_recommend_app_list();
}

void PopGameAllClear::set_recommend_app_list() {
  for (int k = 1;; ++k) {
    Row r = row_at(*this, k);
    if (!r.row) break;
    // A row that could not be filled is hidden but does not end the loop, so later rows still get
    // their turn.
    if (!fill(self(), k, r)) r.row->set_isVisible(false);
    shift_down(r.appname);
    shift_down(r.desc);
  }
}

void PopGameAllClear::on_will_enter(const json&) {
  params_time = 500;
  if (type_ == "stonebloom" || type_ == "bellpath" || type_ == "vinecanopy")
    slide_close_scene_away(500);
  else
    slide_from_right({params_time, curr_scenename});
}

void PopGameAllClear::on_enter(const json&) {
  b_click_disable = false;
  // For the map types the scene underneath is hidden only now, after the entry has finished.
  if (le::map_type(type_)) hide_close_scene();
}

void PopGameAllClear::on_click(const std::string& id, const tiltmoss::mgr_tui::TuiEvent&) {
  if (id != "btn_close") return;
  tiltmoss::mgr_audio::playSound("click");
  click_close_button();
}

// The opener has made level 1 current: a new round starts from it.
void PopGameAllClear::click_close_button() {
  // No path below turns input on again, so a second tap cannot start another exit.
  b_click_disable = true;
  le::restore_scene(curr_scenename, 300);
  if (type_ == "stonebloom" || type_ == "bellpath") {
    close(slide_hide_options());
    roundwork::load_level();
    // Here the level is loaded at once and play resumes 500 ms later. The timer's callback
    // captures nothing, so it does not depend on the popup still existing.
    engine::timer::performWithDelay(500, [](const engine::TimerEvent&) {
      tiltmoss::mod_utils::scall([] { roundwork::clicked_resume_button(); });
    });
  } else if (type_ == "shellcove" || type_ == "vinecanopy") {
    // These types load and resume together in the slide's callback instead of using a timer.
    slide_to_left({500, curr_scenename, [] {
                     roundwork::load_level();
                     roundwork::clicked_resume_button();
                   }});
  } else {
    click_home_button();
  }
}

void PopGameAllClear::click_home_button() {
  slide_to_right({0, curr_scenename, nullptr, 0});
}

// ------------------------------------------------------------------ congratulations

void PopGameCongratulations::on_create(const json&) {
  trans_time = 500;
  load_layout("ccb/pop_game_congratulations.tui", 1000, view);
  set_9sprite();
  // Must stay paired with the resume in on_destroy.
  tiltmoss::ad_screen_timer_pause();
}

void PopGameCongratulations::set_apps() {
  for (int k = 1;; ++k) {
    Row r = row_at(*this, k);
    if (!r.row) break;
    // The result of the fill is not used here, unlike in the all-clear popup; the texts decide.
    // Both must be short for the row to go: a two-letter name with a ten-letter description stays
    // visible.
    fill(self(), k, r);
    // A row that no record filled keeps the layout's short placeholder texts.
    if (le::get_text(r.appname).size() <= 3 && le::get_text(r.desc).size() <= 4) r.row->set_isVisible(false);
  }
}

void PopGameCongratulations::on_will_enter(const json&) {
  b_click_disable = true;
  // Taken before the slide starts, since both the entry and close_round work on the scene of this
  // name.
  curr_scenename = engine::scene::getSceneName("current");
  set_apps();
  slide_close_scene_away(trans_time);
}

void PopGameCongratulations::on_enter(const json&) {
  hide_close_scene();
  b_click_disable = false;
}

void PopGameCongratulations::on_destroy(const json&) {
  tiltmoss::ad_screen_timer_resume();
}

// Input rests for 500 ms after each release; after a close it stays off, since the exit takes
// as long and a second close would load the level twice.
void PopGameCongratulations::pause_input() {
  b_click_disable = true;
  engine::timer::performWithDelay(500,
                                  [weak = std::weak_ptr<screens::Popup>(self())](const engine::TimerEvent&) {
                                    // The popup may be gone when the timer fires, hence the weak
                                    // pointer.
                                    auto s = std::static_pointer_cast<PopGameCongratulations>(weak.lock());
                                    if (s && !s->closed_) s->b_click_disable = false;
                                  });
}

void PopGameCongratulations::on_click(const std::string& id, const tiltmoss::mgr_tui::TuiEvent&) {
  // Runs before the id is looked at, so a press on another button rests input too. For the close
  // button the timer is already running when close_round sets closed_, which is what keeps that
  // timer from turning input back on.
  pause_input();
  if (id != "btn_close") return;
  tiltmoss::mgr_audio::playSound("click");
  close_round();
}

void PopGameCongratulations::on_back() {
  pause_input();
  close_round();
}

void PopGameCongratulations::close_round() {
  closed_ = true;
  b_click_disable = true;
  le::restore_scene(curr_scenename, 300);
  // load_level is given no level number, so the current level has to be set first.
  lv::set_current_levelid(1);
  roundwork::load_level();
  close({{"time", 500}, {"effect", "slideLeft"}});
}

}  // namespace game
