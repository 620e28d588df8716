#include "game/scn_game_scene.h"

#include "app/mod_game_utils.h"
#include "engine/alert.h"
#include "engine/display.h"
#include "engine/runtime.h"
#include "engine/scene.h"
#include "game/info_game.h"
#include "game/scn_game.h"
#include "tiltmoss/log.h"
#include "tiltmoss/mgr_audio.h"
#include "tiltmoss/mgr_lang.h"
#include "tiltmoss/mgr_level.h"
#include "tiltmoss/mgr_tui.h"
#include "tiltmoss/tiltmoss_public.h"

namespace game {

namespace tui = tiltmoss::mgr_tui;
namespace lv = tiltmoss::mgr_level;
using engine::json;

ScnGame::ScnGame(std::string name) : roundwork::GameScene(std::move(name)) {}

std::shared_ptr<ScnGame> ScnGame::make(const std::string& name) {
  auto scene = roundwork::new_game_scene<ScnGame>(name);
  scene->self_ = scene;
  std::weak_ptr<ScnGame> weak = scene;
  auto with = [weak](void (ScnGame::*fn)()) {
    return [weak, fn](const json&) {
      if (auto s = weak.lock()) ((*s).*fn)();
    };
  };
  scene->handlers["on_create"] = with(&ScnGame::on_create);
  scene->handlers["on_will_enter"] = [weak](const json&) {
    auto s = weak.lock();
    if (!s) return;
    if (auto header = s->node("grp_banner")) mod_game_utils::hide_scene_banner_on_create(header);
    roundwork::load_level();
  };
  scene->handlers["on_enter"] = [weak](const json&) {
    auto s = weak.lock();
    if (auto header = s ? s->node("grp_banner") : nullptr) mod_game_utils::show_scene_banner(header);
  };
  scene->handlers["on_exit"] = with(&ScnGame::on_exit);
  scene->handlers["on_destroy"] = with(&ScnGame::on_destroy);
  scene->handlers["on_overlay_began"] = [weak](const json&) {
    if (auto s = weak.lock()) ++s->overlay_times_;
  };
  scene->handlers["on_overlay_ended"] = [weak](const json&) {
    auto s = weak.lock();
    if (!s || --s->overlay_times_ > 0) return;
    s->overlay_times_ = 0;
    if (auto header = s->node("grp_banner")) mod_game_utils::show_scene_banner(header);
  };
  scene->handlers["goBack"] = with(&ScnGame::goBack);
  return scene;
}

engine::DisplayObjectPtr ScnGame::node(const std::string& id) const { return root_ ? tui::tui_all(root_, id) : nullptr; }

void ScnGame::on_create() {
  std::weak_ptr<ScnGame> weak = self_;
  root_ = tui::loadtui("ccb/scn_game.tui", [weak](const tui::TuiEvent& e) {
    auto s = weak.lock();
    return s ? s->on_tui_event(e) : false;
  });
  if (!root_) return;
  if (auto layer = node("layer_game")) {
    layer_base_y_ = layer->y() + 25;
    layer->set_y(layer_base_y_ - info_game::get_smartbanner_height());
  }
  view()->insert(root_);
}

void ScnGame::on_exit() {
  if (board_) board_->uninit();
  if (mask_) {
    mask_->removeSelf();
    mask_.reset();
  }
}

void ScnGame::on_destroy() {
  if (root_) tui::tui_removeSelf(root_);
  root_.reset();
}

void ScnGame::mask_game() {
  if (!mask_) {
    auto& stage = engine::display::getCurrentStage();
    mask_ = engine::Rect::create(stage.contentWidth(), stage.contentHeight());
    mask_->set_anchorX(0);
    mask_->set_anchorY(0);
    mask_->setFillColor({0, 0, 0, 1});
    mask_->set_alpha(0.01);
    mask_->add_touch_listener([](const engine::TouchEvent&) { return true; });
    mask_->add_tap_listener([](const engine::TapEvent&) { return true; });
    view()->insert(mask_);
  }
  mask_->set_isVisible(true);
}

void ScnGame::unmask_game() {
  if (mask_) mask_->set_isVisible(false);
}

void ScnGame::set_paused(bool paused) { paused ? mask_game() : unmask_game(); }

void ScnGame::restart() {
  set_paused(false);
  load_level();
}

void ScnGame::sys_suspend() { tiltmoss::log::debug("game scene suspended on level", gamelevel_); }

std::optional<int> ScnGame::get_level_try_num() const {
  if (!board_) return std::nullopt;
  return board_->get_level_try_num();
}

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
  rt.cancel_timer(sound_timer_);
  rt.cancel_timer(load_timer_);
  sound_timer_ = rt.perform_with_delay(1000, [](const engine::TimerEvent&) { tiltmoss::mgr_audio::playSound("level_start"); });
  already_goto_home_ = false;
  gamelevel_ = lv::get_current_levelid();
  gamestage_ = lv::get_current_stageid().value_or(1);

  auto [record, variant] = info_game::get_level_data(gamelevel_);
  board_ = gameengine::create(record);
  auto layer = node("layer_game");
  if (board_ && layer && layer->isGroup()) {
    board_->levelComplated = false;
    std::static_pointer_cast<engine::Group>(layer)->insert(board_);
    board_->init(layer->x(), layer->y());
    std::weak_ptr<ScnGame> weak = self_;
    board_->onLevelComplated = [weak](gameengine&) {
      if (auto s = weak.lock()) s->on_game_clear();
    };
  } else {
    // A level without a playable record: the player is told, and taken back to where levels
    // are chosen, instead of facing an empty board behind the mask.
    tiltmoss::log::error("level", gamelevel_, "could not be loaded");
    rt.cancel_timer(sound_timer_);
    unmask_game();
    loading_ = false;
    std::weak_ptr<ScnGame> weak = self_;
    namespace lang = tiltmoss::mgr_lang;
    engine::native::showAlert(lang::getString("level_missing_title"), lang::getString("level_missing_message"),
                              {lang::getString("level_missing_button")}, [weak](const engine::AlertEvent&) {
                                if (auto s = weak.lock()) s->click_home_button();
                              });
    return;
  }

  auto title = node("lblTitle");
  if (tui::Node* tn = tui::node(title); tn && tn->setText) {
    std::string name = lv::get_level_name(gamelevel_);
    tn->setText(scn_game::level_title(info_game::game_type(), name, false, tiltmoss::get_sys_value("levelswitch"),
                                      tiltmoss::get_sys_value("showlevel"), variant));
    if (!title_base_scale_) title_base_scale_ = title->xScale();
    double sc = scn_game::title_scale(name, *title_base_scale_);
    title->set_xScale(sc);
    title->set_yScale(sc);
    title->set_isVisible(true);
  }

  load_timer_ = rt.perform_with_delay(2000, [weak = self_](const engine::TimerEvent&) {
    if (auto s = weak.lock()) {
      s->unmask_game();
      s->loading_ = false;
    }
  });
}

bool ScnGame::on_tui_event(const tui::TuiEvent& e) {
  const std::string id = e.target_id();
  if (e.phase == "moved" && id.rfind("btn", 0) != 0 && board_) {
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
  if (e.phase != "ended") return true;
  if (id == "btn_map" || id == "btn_home") {
    tiltmoss::mgr_audio::playSound("click");
    click_home_button();
  } else if (id == "btn_game_pause") {
    tiltmoss::mgr_audio::playSound("click");
    roundwork::clicked_paused_button();
  }
  return true;
}

void ScnGame::click_home_button() {
  // Leaving after the board has emptied would race the level-clear popup on its way.
  if (already_goto_home_ || check_game_completed()) return;
  already_goto_home_ = true;
  auto leave = scn_game::leave_target(info_game::game_type(), gamestage_);
  auto go = [leave]() {
    if (!leave) return;
    json options = info_game::get_scene_change_options(leave->options_name, leave->params);
    engine::scene::gotoScene(leave->scene, options);
  };
  if (auto header = node("grp_banner"))
    mod_game_utils::hide_scene_banner(mod_game_utils::BannerOptions{header, 500, go});
  else
    go();
}

void ScnGame::on_game_clear() {
  if (!board_) return;
  board_->levelComplated = true;
  int level = gamelevel_;
  std::weak_ptr<gameengine> wb = board_;
  auto hand_over = [level, wb]() {
    auto b = wb.lock();
    roundwork::level_clear(roundwork::LevelClearParams{1, level, b ? b->get_level_try_num() : 0});
  };
  if (auto header = node("grp_banner"))
    mod_game_utils::hide_scene_banner(mod_game_utils::BannerOptions{header, 500, hand_over});
  else
    hand_over();
}

void ScnGame::goBack() {
  if (loading_ || check_game_completed()) return;
  clicked_goback_ = true;
  click_home_button();
}

}  // namespace game
