/*
 * Runs the game scene: it loads the layout, puts a board for the current level into it, and
 * answers the board's callbacks with the word bar, sounds, hints and tour steps. Scene handlers
 * drive the life cycle, on_create building the layout that nearly everything else looks up by node
 * id. load_level then replaces the board and resets the per-level state. One input mask is shared
 * by loading, pausing and the tour. Timers and callbacks hold the scene weakly and do nothing once
 * it is gone.
 */
#include "game/scn_game_scene.h"

#include <cmath>

#include "engine/alert.h"
#include "engine/display.h"
#include "engine/runtime.h"
#include "engine/scene.h"
#include "engine/widget_button.h"
#include "game/info_game.h"
#include "game/mod_game_utils.h"
#include "game/scene_handoff.h"
#include "game/scn_game.h"
#include "tiltmoss/core/log.h"
#include "tiltmoss/online/mgr_gta.h"
#include "tiltmoss/progress/mgr_level.h"
#include "tiltmoss/tiltmoss_public.h"
#include "tiltmoss/ui/mgr_audio.h"
#include "tiltmoss/ui/mgr_lang.h"
#include "tiltmoss/ui/mgr_res.h"
#include "tiltmoss/ui/mgr_tui.h"

namespace game {

namespace tui = tiltmoss::mgr_tui;
namespace lv = tiltmoss::mgr_level;
namespace gta = tiltmoss::mgr_gta;
using engine::json;

namespace {

constexpr const char* kFrameworkEvent = "tiltmossEvent";
// Where the more-apps corner button's centre sits: in from the right edge, below the word bar.
constexpr double kMorecornerInset = 56;
constexpr double kMorecornerTop = 250;

// Decides both whether load_bg puts up a stage picture and whether the more-apps corner is set, so
// the two go together for a game type.
bool has_stage_background(const std::string& type) {
  return type == "stonebloom" || type == "bellpath";
}

void set_visible(const engine::DisplayObjectPtr& obj, bool visible) {
  if (obj) obj->set_isVisible(visible);
}

// Scale 1.5 and back, 200 ms each way. An object scales about its position; with
// keep_centre it moves along so that the centre of its box stays where it is (a label's
// position is a corner of its box).
transitionSP::HandlePtr pulse(const engine::DisplayObjectPtr& obj, bool keep_centre = false) {
  transitionSP::Step out, back;
  out.time = back.time = 200;
  out.set("xScale", 1.5).set("yScale", 1.5);
  back.set("xScale", 1).set("yScale", 1);
  engine::Group* parent = obj->parent();
  // Without a parent there is no space to measure the centre in, and a zero scale would divide by
  // zero below; the object then only scales about its position.
  if (keep_centre && parent && obj->xScale() != 0 && obj->yScale() != 0) {
    const engine::Bounds box = obj->contentBounds();
    const engine::Point centre = parent->contentToLocal((box.xMin + box.xMax) / 2, (box.yMin + box.yMax) / 2);
    // The position's offset from the centre at scale 1.
    const double dx = (obj->x() - centre.x) / obj->xScale(), dy = (obj->y() - centre.y) / obj->yScale();
    // With x 100 and centre 140 at scale 1, dx is -40: x goes to 80 and back to 100. Started again
    // from scale 1.5 at x 80, dx is still -60 / 1.5 = -40, so an interrupted pulse does not make
    // the label drift.
    out.set("x", centre.x + 1.5 * dx).set("y", centre.y + 1.5 * dy);
    back.set("x", centre.x + dx).set("y", centre.y + dy);
  }
  return transitionSP::to(obj, {out, back});
}

}  // namespace

ScnGame::ScnGame(std::string name) : roundwork::GameScene(std::move(name)) {}

std::shared_ptr<ScnGame> ScnGame::make(const std::string& name) {
  auto scene = roundwork::new_game_scene<ScnGame>(name);
  scene->self_ = scene;
  std::weak_ptr<ScnGame> weak = scene;
  // The scene owns its handlers, so a strong pointer captured in them would keep the scene alive
  // for good. Each handler locks the weak one for the length of its call.
  auto with = [weak](void (ScnGame::*fn)()) {
    return [weak, fn](const json&) {
      if (auto s = weak.lock()) ((*s).*fn)();
    };
  };
  scene->handlers["on_create"] = with(&ScnGame::on_create);
  scene->handlers["on_will_enter"] = [weak](const json&) {
    auto s = weak.lock();
    if (!s) return;
    s->hide_scene_banner_on_create();
    // A level-end popup that left for another screen faded the view almost out.
    s->view()->set_alpha(1);
    s->view()->set_isVisible(true);
    s->slide_from_other();
    roundwork::load_level();
  };
  scene->handlers["on_enter"] = [weak](const json&) {
    if (auto s = weak.lock()) s->show_scene_banner();
  };
  scene->handlers["on_exit"] = with(&ScnGame::on_exit);
  scene->handlers["on_destroy"] = with(&ScnGame::on_destroy);
  scene->handlers["on_overlay_began"] = [weak](const json&) {
    if (auto s = weak.lock()) ++s->overlay_times_;
  };
  scene->handlers["on_overlay_ended"] = [weak](const json&) {
    auto s = weak.lock();
    // Overlays may be stacked: with two open, the first end leaves 1 and returns, and the second
    // reaches 0 and refreshes the scene. An end that arrives after a slide has reset the count
    // gives -1, which also passes and is set back to 0 below.
    if (!s || --s->overlay_times_ > 0) return;
    s->overlay_times_ = 0;
    s->update_hintbtn();
    s->show_scene_banner();
  };
  scene->handlers["goBack"] = with(&ScnGame::goBack);
  scene_handoff::offer(
      *scene,
      [weak](const tiltmoss::DlgScenePtr& popup) {
        if (auto s = weak.lock()) s->slide_to_other(popup);
      },
      [weak] {
        if (auto s = weak.lock()) s->slide_from_other();
      });

  const std::string& type = info_game::game_type();
  if (has_stage_background(type)) tiltmoss::ad_set_morecorner(scene, true, "game");
  tiltmoss::ad_set_banner(scene, false, "game");
  return scene;
}

// Null before on_create has loaded the layout, after on_destroy, and for an id the lookup does not
// find, so callers test the result before using it.
engine::DisplayObjectPtr ScnGame::node(const std::string& id) const {
  return root_ ? tui::tui_all(root_, id) : nullptr;
}

// ------------------------------------------------------------------ lifecycle

void ScnGame::on_create() {
  std::weak_ptr<ScnGame> weak = self_;
  root_ = tui::loadtui("ccb/scn_game.tui", [weak](const tui::TuiEvent& e) {
    auto s = weak.lock();
    return s ? s->on_tui_event(e) : false;
  });
  if (!root_) return;
  if (auto layer = node("layer_game")) {
    // The layer's resting height without a banner. With y 600 and a banner of 90, the base is 625
    // and the layer stands at 535; update_game_layer later starts from this base again.
    layer_base_y_ = layer->y() + 25;
    layer->set_y(layer_base_y_ - info_game::get_smartbanner_height());
  }
  load_banner();
  cover_screen(node("bg"));
  view()->insert(root_);
  place_morecorner();
  // Installed only once the layout is in place, and erased in on_destroy before the layout is
  // removed, so framework events reach the scene only between the two.
  handlers[kFrameworkEvent] = [weak](const json& event) {
    if (auto s = weak.lock()) s->on_framework_event(event);
  };
}

// The screen's top-right corner holds the pause button: the more-apps corner goes under the
// header and the word bar at the right edge, and hides with the layout when a popup slides in.
void ScnGame::place_morecorner() {
  if (!has_stage_background(info_game::game_type())) return;
  auto layout = std::dynamic_pointer_cast<engine::Group>(root_);
  auto scene = self_.lock();
  if (!layout || !scene) return;
  auto place = engine::display::newGroup(layout);
  place->set_x(engine::display::contentWidth() - kMorecornerInset);
  place->set_y(kMorecornerTop);
  tiltmoss::ad_set_morecorner(scene, true, "game", nullptr, place);
}

// Resetting the pointer matters as much as removing the object: mask_game builds a new mask only
// when mask_ is null.
void ScnGame::remove_mask() {
  if (mask_) mask_->removeSelf();
  mask_.reset();
}

void ScnGame::on_exit() {
  // The board is shut down but stays held. It leaves the layout when the next load_level replaces
  // it.
  if (board_) board_->uninit();
  remove_mask();
}

void ScnGame::on_destroy() {
  // The tour goes first because hiding it still uses the board and updates the hint controls
  // through the layout, which is dropped further down.
  hide_tour();
  remove_mask();  // ending a step masks while steps remain
  handlers.erase(kFrameworkEvent);
  if (root_) tui::tui_removeSelf(root_);
  root_.reset();
  green_bar_.reset();
  red_bar_.reset();
  yellow_bar_.reset();
  newBG_.reset();
}

void ScnGame::sys_suspend() {
  tiltmoss::log::debug("game scene suspended on level", gamelevel_);
}

void ScnGame::slide_to_other(const engine::DisplayObjectPtr& popup) {
  // The layout is hidden even when popup is null; the scene then shows without a picture until
  // slide_from_other brings the layout back.
  set_visible(node("root"), false);
  if (popview_) popview_->removeSelf();
  popview_.reset();
  if (popup) {
    auto dlg = std::dynamic_pointer_cast<tiltmoss::DlgScene>(popup);
    // A dialog is captured through its view when it has one, and any other object as it is.
    auto picture = engine::display::capture(dlg && dlg->view ? dlg->view : popup);
    if (picture) {
      picture->fields["id"] = "popview";
      picture->set_x(engine::display::contentWidth() / 2);
      picture->set_y(engine::display::contentHeight() / 2);
      view()->insert(picture);
      popview_ = picture;
    }
  }
  view()->set_isVisible(true);
  // Overlays counted so far are forgotten, so the next one starts from zero whether or not the
  // earlier ones report their end.
  overlay_times_ = 0;
}

void ScnGame::hide_scene_banner(double time, std::function<void()> callback) {
  mod_game_utils::hide_scene_banner(
      mod_game_utils::BannerOptions{node("grp_banner"), time, std::move(callback)});
}

void ScnGame::show_scene_banner(double time, std::function<void()> callback) {
  mod_game_utils::show_scene_banner(
      mod_game_utils::BannerOptions{node("grp_banner"), time, std::move(callback)});
}

void ScnGame::hide_scene_banner_on_create() {
  mod_game_utils::hide_scene_banner_on_create(mod_game_utils::BannerOptions{node("grp_banner")});
}

// Also called at every entry to the scene, so it has to work when no picture is held and the
// layout is already showing.
void ScnGame::slide_from_other() {
  set_visible(node("root"), true);
  if (popview_) popview_->removeSelf();
  popview_.reset();
  overlay_times_ = 0;
}

// ------------------------------------------------------------------ input mask

void ScnGame::mask_game() {
  // The mask is built on first use and then kept; later calls only switch its hit testing on. It
  // is sized to the stage and added to the view itself, not to the layout.
  if (!mask_) {
    auto& stage = engine::display::getCurrentStage();
    mask_ = engine::Rect::create(stage.contentWidth(), stage.contentHeight());
    mask_->set_anchorX(0);
    mask_->set_anchorY(0);
    // It only takes touches: never drawn, hit while it is on.
    mask_->setFillColor({0, 0, 0, 1});
    mask_->set_alpha(0.01);
    mask_->set_isVisible(false);
    mask_->add_touch_listener([](const engine::TouchEvent&) { return true; });
    mask_->add_tap_listener([](const engine::TapEvent&) { return true; });
    view()->insert(mask_);
  }
  mask_->set_isHitTestable(true);
}

// The mask is a single switch, not a count: one call lifts it however many times mask_game ran and
// whoever asked for it. Code that unmasks must know that nobody else still needs the input
// blocked.
void ScnGame::unmask_game() {
  if (mask_) mask_->set_isHitTestable(false);
}

void ScnGame::set_paused(bool paused) {
  paused ? mask_game() : unmask_game();
}

// The pause mask is lifted first, but load_level puts the mask on again at once, so input stays
// blocked until the new level has settled.
void ScnGame::restart() {
  set_paused(false);
  load_level();
}

std::optional<int> ScnGame::get_level_try_num() const {
  if (!board_) return std::nullopt;
  return board_->get_level_try_num();
}

// ------------------------------------------------------------------ level load

void ScnGame::load_bg() {
  if (!has_stage_background(info_game::game_type())) return;
  auto bg = node("bg");
  auto layer = std::dynamic_pointer_cast<engine::Group>(node("layer_bg"));
  if (!bg || !layer) return;
  // The layout's background stays under the stage picture for its touches only: not drawn.
  bg->set_alpha(0.01);
  bg->set_isVisible(false);
  bg->set_isHitTestable(true);
  bgx_ = bg->x();
  bgy_ = bg->y();
  // Each load makes a new picture, so the previous stage's is taken out first or they would pile
  // up in the layer.
  if (newBG_) newBG_->removeSelf();
  newBG_ = tiltmoss::mgr_res::newImage("images/stages/" + std::to_string(gamestage_) + ".jpg", layer);
  if (!newBG_) return;
  newBG_->set_x(bgx_);
  newBG_->set_y(bgy_);
  cover_screen(newBG_);
  // Sent behind whatever else the layer holds, since a newly added object would otherwise be drawn
  // on top.
  newBG_->toBack();
}

// A background picture, centred on the screen, grows evenly until it covers the whole screen:
// on a wider screen than its art (a tablet's) no plain band is left at the sides; on a phone it
// keeps its size.
void ScnGame::cover_screen(const engine::DisplayObjectPtr& picture) const {
  if (!picture) return;
  const double s = scn_game::cover_scale(picture->width(), picture->height(), engine::display::contentWidth(),
                                         engine::display::contentHeight());
  picture->set_xScale(s);
  picture->set_yScale(s);
}

void ScnGame::set_title_text(const std::string& text) {
  if (tui::Node* tn = tui::node(node("lblTitle")); tn && tn->setText) tn->setText(text);
}

// Starts the current level from scratch, for a first entry as well as a restart. The old board and
// timers go first, then the level and stage numbers are read, since the background, hint controls
// and tour checks depend on them. The board's callbacks are set after init, and the mask put on
// here is lifted by the load timer.
void ScnGame::load_level() {
  auto& rt = engine::Runtime::current();
  clicked_goback_ = false;
  loading_ = true;
  mask_game();
  if (board_) {
    board_->uninit();
    board_->removeSelf();
    board_.reset();
  }
  // Timers of the previous load must not fire into this one. After a restart at 1500 ms, the old
  // load timer would lift the mask only 500 ms into the new level.
  rt.cancel_timer(sound_timer_);
  rt.cancel_timer(load_timer_);
  rt.cancel_timer(tour_timer_);
  sound_timer_ = rt.perform_with_delay(
      1000, [](const engine::TimerEvent&) { tiltmoss::mgr_audio::playSound("level_start"); });
  tour_steps_ = 0;
  already_goto_home_ = false;
  can_hint_ = true;
  gamelevel_ = lv::get_current_levelid();
  gamestage_ = lv::get_current_stageid().value_or(1);
  load_bg();
  update_hintbtn();
  update_wrongwordTips(false);
  // board_ is already null here, so the tour step is taken down without a board.
  hide_tour();

  auto [record, variant] = info_game::get_level_data(gamelevel_);
  board_ = gameengine::create(record);
  auto layer = std::dynamic_pointer_cast<engine::Group>(node("layer_game"));
  if (!board_ || !layer) {
    // A level without a playable record: the player is told, and taken back to where levels
    // are chosen, instead of facing an empty board behind the mask.
    tiltmoss::log::error("level", gamelevel_, "could not be loaded");
    // Reached also when the board exists but the layer does not, so the board is dropped here to
    // leave the scene in one known state.
    board_.reset();
    rt.cancel_timer(sound_timer_);
    // The load timer that would lift the mask was cancelled above and is not started on this path,
    // so the mask and the loading flag are cleared by hand.
    unmask_game();
    loading_ = false;
    std::weak_ptr<ScnGame> weak = self_;
    namespace lang = tiltmoss::mgr_lang;
    engine::native::showAlert(lang::getString("level_missing_title"),
                              lang::getString("level_missing_message"),
                              {lang::getString("level_missing_button")}, [weak](const engine::AlertEvent&) {
                                if (auto s = weak.lock()) s->click_home_button();
                              });
    return;
  }
  board_->levelComplated = false;
  layer->insert(board_);
  board_->init(layer->x(), layer->y());
  // Besides dropping any hint, this starts the 500 ms timer that enables the hint button for the
  // new level.
  hide_hint();

  const std::string& type = info_game::game_type();
  const std::string name = lv::get_level_name(gamelevel_);
  const bool tour_level = on_tour_level();
  // The tour flag is passed as false, so this sets the ordinary title; the tour branch below
  // replaces it for the two types that show "Tutorial".
  set_title_text(scn_game::level_title(type, name, false, tiltmoss::get_sys_value("levelswitch"),
                                       tiltmoss::get_sys_value("showlevel"), variant));
  auto title = node("lblTitle");
  const json words = engine::field(record, "words");
  if (tour_level) {
    fields["tk_banner"] = false;
    tiltmoss::ad_update_banner(self_.lock(), false);
    set_visible(node("btn_home"), false);
    if (type == "stonebloom" || type == "rainglass") set_title_text("Tutorial");
    gta::trackevent_level_begin(gamestage_, words, nullptr, true);
  } else {
    fields["tk_banner"] = true;
    tiltmoss::ad_update_banner(self_.lock(), true);
    set_visible(node("btn_home"), true);
    if (title) {
      // The base is read once, before any shrinking. Read anew at each level, a base of 1 would
      // become 0.85 after one long name and 0.7225 after the next.
      if (!title_base_scale_) title_base_scale_ = title->xScale();
      const double sc = scn_game::title_scale(name, *title_base_scale_);
      title->set_xScale(sc);
      title->set_yScale(sc);
    }
    gta::trackevent_level_begin(gamestage_, words);
  }
  // Tracing a word hides the title, and emptying the word bar does not bring it back, so each load
  // shows it again.
  set_visible(title, true);
  // The console's one-press clear: an invisible spot that takes taps while its flag is set.
  if (auto onekey = node("btn_onekey")) onekey->set_isHitTestable(info_game::onekey());
  update_hintText("", "");

  std::weak_ptr<ScnGame> weak = self_;
  // The scene holds the board and the board holds these callbacks, so they capture the scene
  // weakly to avoid a cycle that would free neither.
  board_->onSelected = [weak](gameengine&, const std::vector<BlockPtr>* blocks, std::optional<int>) {
    if (auto s = weak.lock()) s->on_word_selected(blocks);
  };
  board_->beforeClear = [weak](gameengine&) {
    if (auto s = weak.lock()) s->on_word_clearing();
  };
  board_->onClear = [weak](gameengine&) {
    if (auto s = weak.lock()) s->on_word_cleared();
  };
  board_->onLevelComplated = [weak](gameengine&) {
    if (auto s = weak.lock()) s->on_game_clear();
  };

  if (tour_level)
    tour_timer_ = rt.perform_with_delay(1000, [weak](const engine::TimerEvent&) {
      if (auto s = weak.lock()) s->show_tour();
    });
  // Ends the loading state two seconds after the load. Until then goBack is ignored, and a tour
  // that finds nothing to show leaves the mask to this timer.
  load_timer_ = rt.perform_with_delay(2000, [weak](const engine::TimerEvent&) {
    if (auto s = weak.lock()) {
      s->unmask_game();
      s->loading_ = false;
    }
  });
}

// ------------------------------------------------------------------ layout events

bool ScnGame::on_tui_event(const tui::TuiEvent& e) {
  const std::string id = e.target_id();
  // Moves that belong to a button are left out, so sliding a finger on one does not start a trace.
  // The board gets the touch only after more than 5 units along one axis: a move of 3 and 4 is not
  // enough, one of 6 and 0 is.
  if (e.phase == "moved" && id.rfind("btn", 0) != 0 && board_) {
    // A trace may start off the board and run onto it.
    if (std::abs(e.x - e.xStart) > 5 || std::abs(e.y - e.yStart) > 5) {
      engine::TouchEvent t;
      t.phase = e.phase;
      t.x = e.x;
      t.y = e.y;
      t.xStart = e.xStart;
      t.yStart = e.yStart;
      t.id = e.id;
      board_->takeFocus(t);
    }
  }
  // Only a release presses a button, and no button reacts while tour steps remain, which keeps the
  // player on the tour.
  if (e.phase != "ended" || on_tour_steps()) return true;
  if (id == "btn_map" || id == "btn_home") {
    tiltmoss::mgr_audio::playSound("click");
    click_home_button();
  } else if (id == "btn_game_pause") {
    tiltmoss::mgr_audio::playSound("click");
    roundwork::clicked_paused_button();
  } else if (id == "btn_onekey") {
    // The completed flag keeps a second tap from clearing the same level twice.
    if (info_game::onekey() && board_ && !board_->levelComplated) on_game_clear();
  } else if (id == "btn_hint" || id == "btn_hint_unlimit") {
    on_hint_press();
  }
  return true;
}

void ScnGame::on_framework_event(const json& event) {
  const json& phase = engine::field(event, "phase");
  const json& type = engine::field(event, "type");
  if (phase == "alert_show") {
    pause_game_by_native_alert();
  } else if (phase == "tad") {
    if (type == "screen_show") {
      pause_game_by_native_alert();
    } else if (type == "banner_show") {
      // A height that is absent or not a number counts as 0, and the layer then stays where it is.
      const double h = engine::to_number(engine::field(event, "height")).value_or(0);
      if (h != 0) update_game_layer(h);
    } else if (type == "task_done") {
      // A granted reward: one hint, at most once in 2000 ms, never for the rating reward.
      update_hintbtn();
      if (engine::field(event, "action_type_name") == "rateA") return;
      if (!board_ || board_->levelComplated) return;
      // click_task_done_ is set before the hint is asked for, so a second reward event within the
      // 2000 ms finds it set and gives nothing.
      if (can_hint_ && !click_task_done_) {
        click_task_done_ = true;
        roundwork::clicked_hint_button();
        engine::Runtime::current().perform_with_delay(2000, [weak = self_](const engine::TimerEvent&) {
          if (auto s = weak.lock()) s->click_task_done_ = false;
        });
      }
    }
  }
}

void ScnGame::pause_game_by_native_alert() {
  if (board_) board_->rmvFocus();
}

void ScnGame::update_game_layer(double banner_height) {
  auto layer = node("layer_game");
  if (!layer) return;
  // Worked out from the stored base and not from the current y: a banner of 50 followed by one of
  // 90 leaves the layer 90 above its base, not 140.
  layer->set_y(layer_base_y_ - banner_height);
  // The board was given the layer's position at init and has to be told when it moves.
  if (board_) board_->set_offxy(layer->x(), layer->y());
}

// ------------------------------------------------------------------ leaving

void ScnGame::click_home_button() {
  // Leaving after the board has emptied would race the level-clear popup on its way.
  if (already_goto_home_ || check_game_completed()) return;
  // Set before the header starts to hide, so a second press during those 500 ms neither changes
  // the scene nor reports the level's end again. load_level clears it.
  already_goto_home_ = true;
  auto leave = scn_game::leave_target(info_game::game_type(), gamestage_);
  // leave is captured by value because go may run after this method has returned, once the header
  // is hidden. A type without a leave target changes no scene.
  auto go = [leave]() {
    if (!leave) return;
    json options = info_game::get_scene_change_options(leave->options_name, leave->params);
    engine::scene::gotoScene(leave->scene, options);
  };
  if (auto header = node("grp_banner"))
    mod_game_utils::hide_scene_banner(mod_game_utils::BannerOptions{header, 500, go});
  else
    go();
  // Reported at once, not inside go, so it describes the level and try count at the moment of the
  // press.
  gta::trackevent_level_end(2, gamestage_, get_level_try_num().value_or(0), nullptr,
                            on_tour_level() ? json(true) : json());
}

// Unlike click_home_button, this has no guard against a second call, and starts the scene change
// without waiting for the header to hide.
void ScnGame::click_map_button() {
  engine::scene::gotoScene("map.scn_map",
                           {{"effect", "slideRight"},
                            {"time", 500},
                            {"params", {{"bPopup", true}, {"bNoDelay", true}, {"stage", gamestage_}}}});
  if (auto header = node("grp_banner")) mod_game_utils::hide_scene_banner(header);
}

void ScnGame::goBack() {
  // Ignored during loading and once the board is complete, when the level-clear steps take over.
  if (loading_ || check_game_completed()) return;
  // Stops a tour step still waiting on its 600 ms timer from opening while the scene is being
  // left.
  clicked_goback_ = true;
  if (!on_tour_level()) {
    click_home_button();
    return;
  }
  // hide_tour puts the mask on when steps remain, so the mask is removed after it and not before.
  hide_tour();
  remove_mask();
  // A player who has not finished the tour goes to the main menu; one who has is sent on like on
  // any other level.
  if (engine::is_absent(tiltmoss::get_app_value("_tour_finish")))
    engine::scene::gotoScene("scn_mainmenu", json());
  else
    click_home_button();
}

// ------------------------------------------------------------------ level clear

void ScnGame::on_game_clear() {
  if (!board_) return;
  // Set before anything else, so the one-press clear and a granted reward see the level as
  // finished during the header's 500 ms.
  board_->levelComplated = true;
  int level = gamelevel_;
  std::weak_ptr<gameengine> wb = board_;
  std::weak_ptr<ScnGame> weak = self_;
  // May run after the header has hidden. The level number is a copy, so it still names the cleared
  // level if the scene has moved on, and the try count falls back to 0 when the board is gone.
  auto hand_over = [level, wb, weak]() {
    auto b = wb.lock();
    roundwork::level_clear(roundwork::LevelClearParams{1, level, b ? b->get_level_try_num() : 0});
    if (auto s = weak.lock()) s->update_hintText("", "");
  };
  if (auto header = node("grp_banner"))
    mod_game_utils::hide_scene_banner(mod_game_utils::BannerOptions{header, 500, hand_over});
  else
    hand_over();
}

// ------------------------------------------------------------------ word bar

void ScnGame::load_banner() {
  auto layer = std::dynamic_pointer_cast<engine::Group>(node("layerHint"));
  auto label = node("lblHint");
  if (!layer || !label) return;
  // The layer's resting place, which the shake after a wrong word returns to.
  layerHintOrgX_ = layer->x();
  layerHintOrgY_ = layer->y();
  // The label's position is a corner of its box; the bars stand on the box's centre.
  const engine::Bounds box = label->contentBounds();
  // The box is in content coordinates and the bars are placed inside the layer, so the centre is
  // converted first. A box from 100 to 300 has its centre at 200 before the conversion.
  const engine::Point centre = layer->contentToLocal((box.xMin + box.xMax) / 2, (box.yMin + box.yMax) / 2);
  auto make = [&](const char* colour) {
    const std::string c = colour;
    auto bar = obj_flexbar::create({c + "_left.png", c + "_right.png", c + "0.png"});
    layer->insert(bar);
    bar->set_x(centre.x);
    bar->set_y(centre.y);
    bar->set_isVisible(false);
    return bar;
  };
  green_bar_ = make("green");
  red_bar_ = make("red");
  yellow_bar_ = make("yellow");
  // The bars were added after the label and would cover its text without this.
  label->toFront();
}

FlexbarPtr ScnGame::bar(const std::string& colour) const {
  return colour == "green"    ? green_bar_
         : colour == "red"    ? red_bar_
         : colour == "yellow" ? yellow_bar_
                              : nullptr;
}

// All three bars are hidden before one is shown, so at most one is visible. An empty or unknown
// colour therefore hides them all and returns null, which is how the bar is cleared.
FlexbarPtr ScnGame::update_wordBar(const std::string& colour, double width) {
  if (!green_bar_ || !red_bar_ || !yellow_bar_) return nullptr;
  for (const auto& b : {green_bar_, red_bar_, yellow_bar_}) b->set_isVisible(false);
  FlexbarPtr bar = this->bar(colour);
  if (!bar) return nullptr;
  bar->set_isVisible(true);
  bar->setWidth(width);
  return bar;
}

FlexbarPtr ScnGame::visible_bar() const {
  for (const auto& bar : {green_bar_, red_bar_, yellow_bar_})
    if (bar && bar->isVisible()) return bar;
  return nullptr;
}

// Without a configured width, each byte counts 25, so a word of 5 bytes gets a bar 125 wide.
double ScnGame::get_text_width(const std::string& text) const {
  return scn_game::get_text_width(
      text, engine::to_number(engine::field(info_game::config(), "game__text__width")).value_or(25));
}

std::string ScnGame::hint_label_text() const {
  tui::Node* tn = tui::node(node("lblHint"));
  return tn && tn->getText ? tn->getText() : std::string();
}

void ScnGame::update_hintText(const std::string& text, const std::string& colour) {
  if (!text.empty()) set_visible(node("lblTitle"), false);
  if (tui::Node* tn = tui::node(node("lblHint")); tn && tn->setText) tn->setText(text);
  // An empty text drops the colour as well, so no bar is left behind without a word.
  update_wordBar(text.empty() ? "" : colour, get_text_width(text));
}

void ScnGame::update_wrongwordTips(bool show) {
  auto tip = node("sprNotInThisStage");
  if (!tip) return;
  tip->set_isVisible(show);
  // A fade still running from an earlier wrong word would go on lowering the alpha of the tip just
  // shown again.
  engine::transition::cancel(tip_fade_);
  tip_fade_ = {};
  if (!show) return;
  tip->set_alpha(1);
  engine::TweenParams fade;
  fade.time = 2000;
  fade.set("alpha", 0);
  tip_fade_ = engine::transition::to(tip, fade);
}

// Handles both halves of a gesture. With blocks, it shows the run traced so far and tests it; with
// null, the finger has been lifted, and it plays the outcome from the last test and the text still
// in the label.
void ScnGame::on_word_selected(const std::vector<BlockPtr>* blocks) {
  update_wrongwordTips(false);
  auto layer = node("layerHint");
  transitionSP::cancel(shake_);
  if (layer) {
    layer->set_xScale(1);
    layer->set_yScale(1);
  }
  if (!board_) return;
  if (blocks) {
    const int count = static_cast<int>(blocks->size());
    // Played only when the length of the run changes, so repeated calls for the same run stay
    // silent.
    if (board_->lastSelectedCount != count) {
      board_->lastSelectedCount = count;
      tiltmoss::mgr_audio::playSound(scn_game::touch_sound(count));
    }
    const std::string word = board_->getSelectedWord(blocks);
    // Kept on the board because the call that ends the gesture brings no blocks to test again.
    board_->lastWordCorrect = board_->chkSelected();
    update_hintText(word, board_->lastWordCorrect ? "green" : "yellow");
    return;
  }

  // The end of a gesture: the run has been tested and, when it was a word, is clearing.
  const std::string text = hint_label_text();
  if (board_->lastWordCorrect) {
    auto bar = update_wordBar("green", get_text_width(text));
    // Earlier pulses are stopped first, so two of them never drive the same object's scale
    // together.
    transitionSP::cancel(label_pulse_);
    transitionSP::cancel(bar_pulse_);
    if (auto label = node("lblHint")) label_pulse_ = pulse(label, true);
    if (bar) bar_pulse_ = pulse(bar);
    return;
  }
  tiltmoss::mgr_audio::playSound("word_error");
  // The word is known to the game but was not accepted here, so the tip is shown; for text that
  // find_word does not know, only the red bar and the shake follow.
  if (info_game::find_word(text)) update_wrongwordTips(true);
  update_wordBar("red", get_text_width(text));
  if (!layer) return;
  const double x0 = layer->x();
  transitionSP::Steps steps(6);
  for (auto& s : steps) s.time = 70;
  // Six steps of 70 ms make 420 ms. From rest at 200 the layer goes 200, 205, 195, 205, 195, 200.
  // If an earlier shake was stopped off its place, the swing centres on that spot, but the last
  // step still ends at the resting x.
  steps[0].set("x", layerHintOrgX_).set("xScale", 1).set("yScale", 1);
  steps[1].set("x", x0 + 5);
  steps[2].set("x", x0 - 5);
  steps[3].set("x", x0 + 5);
  steps[4].set("x", x0 - 5);
  steps[5].set("x", layerHintOrgX_);
  // The released run put its blocks back to normal: a held hint shows again.
  shake_ = transitionSP::to(layer, std::move(steps), [weak = self_]() {
    if (auto s = weak.lock()) s->show_hint(false);
  });
}

// ------------------------------------------------------------------ hints

void ScnGame::update_hintbtn() {
  // Derived anew from the tour state at each call, so it has to be called after anything that
  // changes the level or the number of steps shown.
  auto c = scn_game::hint_controls(info_game::game_type(), on_tour_level(), on_tour_steps());
  set_visible(node("btn_hint"), c.hint);
  set_visible(node("btn_hint_unlimit"), c.hint_unlimit);
}

void ScnGame::set_hint_disable() {
  if (auto b = std::dynamic_pointer_cast<engine::widget::Button>(node("btn_hint"))) b->setEnabled(false);
}

void ScnGame::set_hint_enable() {
  if (auto b = std::dynamic_pointer_cast<engine::widget::Button>(node("btn_hint"))) b->setEnabled(true);
}

void ScnGame::on_hint_press() {
  if (board_ && board_->hintRec) {
    show_hint(false);  // shown again without a charge
    return;
  }
  // False from the moment a word starts clearing until 500 ms after hide_hint, so no hint is taken
  // from a board that is changing.
  if (!can_hint_) return;
  tiltmoss::mgr_audio::playSound("click");
  roundwork::clicked_hint_button(true);
}

// With spend, a hint is fetched and charged first; without it, the one already held is only marked
// again, as after a wrong word or a second press.
void ScnGame::show_hint(bool spend) {
  if (spend) {
    set_hint_disable();
    calc_hint();
  }
  if (!board_ || !board_->hintRec) return;
  // Only a hint whose word can be traced in the right order is marked; other results leave the
  // blocks as they are.
  if (board_->hintRec->ret != info_game::GAME_WORD_ORDER_CORRECT) return;
  for (const BlockPtr& b : board_->hintRec->blocks)
    if (b) b->setState(info_game::KEY_STATE_HINT);
}

void ScnGame::calc_hint() {
  // One hint is held at a time. While it is there, no other is fetched, charged or reported, so
  // asking again costs nothing.
  if (!board_ || board_->hintRec) return;
  board_->hintRec = board_->getHint();
  roundwork::set_hint(roundwork::get_hint() - 1);
  gta::trackevent_item_use("hint", 1);
  update_hintbtn();
}

void ScnGame::hide_hint() {
  // Started even when no hint is held, because it is also what allows hints again after
  // on_word_clearing has blocked them.
  engine::Runtime::current().perform_with_delay(500, [weak = self_](const engine::TimerEvent&) {
    if (auto s = weak.lock()) {
      s->can_hint_ = true;
      s->set_hint_enable();
    }
  });
  if (!board_ || !board_->hintRec) return;
  for (const BlockPtr& b : board_->hintRec->blocks)
    if (b) b->setState(info_game::KEY_STATE_NORMAL);
  board_->hintRec.reset();
}

void ScnGame::on_word_clearing() {
  can_hint_ = false;
}

// Finishes a cleared word: the hint and the current tour step go, and if steps remain the next is
// put on a timer. In between, hide_tour has left the mask on, so the player cannot trace ahead of
// the tour.
void ScnGame::on_word_cleared() {
  update_hintbtn();
  hide_hint();
  tiltmoss::mgr_audio::playSound("word_ok");
  if (board_) board_->lastWordCorrect = true;
  hide_tour();
  if (!on_tour_steps()) return;
  auto& rt = engine::Runtime::current();
  rt.cancel_timer(tour_timer_);
  tour_timer_ = rt.perform_with_delay(600, [weak = self_](const engine::TimerEvent&) {
    auto s = weak.lock();
    if (s && !s->clicked_goback_) s->show_tour();
  });
}

// ------------------------------------------------------------------ tour

bool ScnGame::on_tour_level() const {
  return scn_game::on_tour_level(info_game::game_type(), tiltmoss::get_app_params("tourLevel"),
                                 !engine::is_absent(tiltmoss::get_app_value("_tour_finish")), gamelevel_);
}

// tour_steps_ counts steps begun, so this is already false while the last one is on screen. With
// "tourStep" 2, buttons work again and hide_tour no longer masks once the second step has opened.
bool ScnGame::on_tour_steps() const {
  return scn_game::on_tour_steps(on_tour_level(), tiltmoss::get_app_params("tourStep"), tour_steps_);
}

bool ScnGame::show_tour() {
  if (tour_shown_) return false;
  tour_shown_ = true;
  ++tour_steps_;
  const int steps = scn_game::tour_step_count(tiltmoss::get_app_params("tourStep"));
  // The step was counted above, so with 3 steps the fourth call sees 4 and stops. The shown flag
  // is cleared again, or hide_tour would try to take down a step that never opened.
  if (tour_steps_ > steps) {
    tour_shown_ = false;
    return false;
  }
  auto layer = std::dynamic_pointer_cast<engine::Group>(node("layer_game"));
  std::optional<scn_game::TourStep> step;
  if (board_ && layer)
    step = scn_game::show_tour_step(view(), layer, *board_, "images/hand.png", [weak = self_]() {
      if (auto s = weak.lock()) s->unmask_game();
    });
  if (!step) {
    // The cleared words left the answer tree: nothing to point at. The tour ends for this
    // level, so the buttons and the hint control work again and input is not left masked.
    tour_shown_ = false;
    // Counting every step as shown makes on_tour_steps false, which is what frees the buttons.
    tour_steps_ = steps;
    // During loading the mask is left alone, since the load timer lifts it.
    if (!loading_) unmask_game();
    update_hintbtn();
    return false;
  }
  tour_ = std::move(*step);
  return true;
}

bool ScnGame::hide_tour() {
  if (!tour_shown_) return false;
  // Blocks input between two steps; the callback given to the next step in show_tour lifts the
  // mask again. After the last step nothing would lift it, so it is not put on.
  if (on_tour_steps()) mask_game();
  scn_game::hide_tour_step(tour_, board_.get());
  tour_shown_ = false;
  // Comes last so that the hint control matches the tour's state after this step has gone.
  update_hintbtn();
  return true;
}

}  // namespace game
