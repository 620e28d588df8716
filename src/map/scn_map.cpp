/*
 * Runs the stage map: a scrolling view of stage items with a level panel that slides or zooms over
 * it. on_create builds and measures the layout, on_will_enter refreshes the items from the level
 * progress, and on_enter scrolls to the current stage. A stage tap scrolls to the stage, then
 * fills and opens the panel; a level tap there leads to the start popup or the game scene.
 * b_click_disable and b_click_stage_disable are set before such steps, so a path that stays on the
 * map has to clear them. The fade functions share one table of fades.
 */
#include "map/scn_map.h"

#include <cmath>

#include "engine/display.h"
#include "engine/runtime.h"
#include "engine/transition.h"
#include "game/info_game.h"
#include "game/roundwork.h"
#include "map/map_rules.h"
#include "map/pop_map_play.h"
#include "screens/shape.h"
#include "tiltmoss/core/log.h"
#include "tiltmoss/core/mod_utils.h"
#include "tiltmoss/core/run.h"
#include "tiltmoss/progress/mgr_level.h"
#include "tiltmoss/tiltmoss_public.h"
#include "tiltmoss/ui/mgr_audio.h"
#include "tiltmoss/ui/mgr_tui.h"
#include "tiltmoss/ui/ui_label.h"

namespace game::map {

using engine::json;
namespace lv = tiltmoss::mgr_level;
namespace tui = tiltmoss::mgr_tui;
namespace rules = map_rules;

namespace {

constexpr double kPanelSlideMs = 500;
constexpr double kPanelZoomMs = 300;
constexpr double kBannerMs = 500;

// The running fades of scene views, by scene name.
struct FadeState : tiltmoss::ModuleState {
  static constexpr const char* kName = "map.view_fades";
  // An entry outlasts its fade: it stays until cancel_view_fade erases it, which fade_view also
  // does before it stores a new one.
  std::map<std::string, engine::TransitionHandle> fades;
};
FadeState& fades() {
  return tiltmoss::tk_require<FadeState>();
}

// A null parent gives a null child, so lookups can be chained and only the last result tested.
engine::DisplayObjectPtr child(const engine::DisplayObjectPtr& obj, const std::string& id) {
  return obj ? tui::tui_all(obj, id) : nullptr;
}

// A part the layout lacks is passed over silently, which lets the same code serve layouts with
// different parts.
void set_visible(const engine::DisplayObjectPtr& obj, const std::string& id, bool visible) {
  if (auto o = child(obj, id)) o->set_isVisible(visible);
}

void set_text(const engine::DisplayObjectPtr& obj, const std::string& text) {
  if (tui::Node* n = tui::node(obj); n && n->setText) n->setText(text);
}

// A label's text takes the colour [r, g, b] (0..1): its inner text object when it has one.
void set_label_colour(const engine::DisplayObjectPtr& label, const json& rgb) {
  if (!label) return;
  // The three elements are read unchecked, so rgb has to come from rules::colour, which returns
  // only arrays of three numbers.
  engine::Color c{rgb[0].get<double>(), rgb[1].get<double>(), rgb[2].get<double>(), 1};
  if (auto* l = dynamic_cast<tiltmoss::ui_label::Label*>(label.get()); l && l->label_obj()) {
    l->label_obj()->setFillColor(c);
    return;
  }
  label->setFillColor(c);
}

// The current stage's ring breathes gently: it fades to 55 % and back, 700 ms each way, for as
// long as it is shown (with the scene's view: a map that was left stops it); a ring already
// breathing is left as it is. (Its opacity, not its size:
// the item's measured height places the scroll.)
void pulse(const engine::DisplayObjectPtr& ring) {
  // The flag in the ring's own fields marks a running chain. initMap calls this on each entry, and
  // without the flag a second chain would drive the same alpha.
  if (!ring || engine::truthy(engine::field(ring->fields, "map_pulse"))) return;
  ring->fields["map_pulse"] = true;
  auto step = std::make_shared<std::function<void(bool)>>();
  std::weak_ptr<engine::DisplayObject> weak = ring;
  // The function refers to itself through a weak pointer; a strong one would be a cycle that keeps
  // it alive for good.
  std::weak_ptr<std::function<void(bool)>> wstep = step;
  *step = [weak, wstep](bool grow) {
    auto r = weak.lock();
    auto next = wstep.lock();
    if (!r || !next || r->removed()) return;
    bool shown = true;
    // A ring counts as shown only if it and each of its ancestors are visible, so hiding the
    // scene's view is enough to end the chain at the next step.
    for (const engine::DisplayObject* o = r.get(); o && shown; o = o->parent()) shown = o->isVisible();
    if (!shown) {
      // Clearing the flag lets a later pulse() start again, and the full alpha keeps the ring from
      // staying dimmed at the point where it stopped.
      r->fields["map_pulse"] = false;
      r->set_alpha(1);
      return;
    }
    engine::TweenParams p{.time = 700, .transition = "inOutQuad"};
    // Despite its name, grow set to true is the half that fades down to 0.55; false is the way
    // back to 1.
    p.set("alpha", grow ? 0.55 : 1);
    p.onComplete = [next, grow](const engine::DisplayObjectPtr&) { (*next)(!grow); };
    engine::transition::to(r, p);
  };
  // The running tween keeps the chain alive; the chain holds the ring only weakly, and the
  // ring's removal ends its tween without a callback, which frees the chain.
  (*step)(true);
}

// Touches and taps on obj go no further.
void swallow(const engine::DisplayObjectPtr& obj) {
  if (!obj) return;
  // Returning true marks the event as handled, so objects underneath do not receive it.
  obj->add_touch_listener([](const engine::TouchEvent&) { return true; });
  obj->add_tap_listener([](const engine::TapEvent&) { return true; });
}

std::string game_scene() {
  return roundwork::game_path() + ".scn_game";
}

}  // namespace

// ------------------------------------------------------------------ view fades

void fade_view(const engine::ScenePtr& scene, double time_ms) {
  if (!scene) return;
  // Two tweens on the same alpha would compete, so the older fade goes first.
  cancel_view_fade(scene);
  engine::TweenParams p{.time = time_ms};
  // The view remains at 0.01 after the fade; a scene that is to be seen again needs restore_view.
  p.set("alpha", 0.01);
  fades().fades[scene->name()] = engine::transition::to(scene->view(), p);
}

// Stops the fade and forgets it, but leaves the alpha at whatever value it had reached.
void cancel_view_fade(const engine::ScenePtr& scene) {
  if (!scene) return;
  auto& f = fades().fades;
  if (auto it = f.find(scene->name()); it != f.end()) {
    engine::transition::cancel(it->second);
    f.erase(it);
  }
}

void restore_view(const engine::ScenePtr& scene) {
  if (!scene) return;
  // The fade has to stop before the alpha is set, or its next step would overwrite the 1.
  cancel_view_fade(scene);
  scene->view()->set_alpha(1);
}

// ------------------------------------------------------------------ building

std::function<void()> ScnMap::guard(std::function<void()> fn) const {
  // bind takes a callback with a json argument; fn has none, so the argument is ignored and null
  // is passed for it.
  auto call = bind([fn](const json&) { fn(); });
  return [call]() { call(nullptr); };
}

void ScnMap::declare() {
  if (auto self = std::dynamic_pointer_cast<engine::Scene>(this->self().lock()))
    tiltmoss::ad_set_banner(self, true, "map");
}

engine::widget::ScrollViewPtr ScnMap::scroll_view() const {
  return std::dynamic_pointer_cast<engine::widget::ScrollView>(node("scr_map_view"));
}

engine::DisplayObjectPtr ScnMap::stage_item(int k) const {
  return node("itm_level" + std::to_string(k));
}

engine::DisplayObjectPtr ScnMap::panel_layout() const {
  // Before a stage has been chosen this answers for stage 1. A game type without a panel has an
  // empty id, which is not looked up.
  const std::string id = rules::panel_layout_id(info_game::game_type(), stage.value_or(1));
  return id.empty() ? nullptr : node(id);
}

void ScnMap::on_create(const json&) {
  // The icons are children of the layout, so a new layout needs new ones; initMap builds them
  // where the map has no entry.
  icons_.clear();
  // A failure leaves root() null: on_will_enter then does nothing and on_enter moves to the stage
  // levels screen.
  if (!load_layout(kMapLayout, 50, view())) {
    tiltmoss::log::error("map: the layout", kMapLayout, "could not be built");
    return;
  }
  if (auto embeds = std::dynamic_pointer_cast<engine::Group>(node("itm_embeds"))) {
    // Each slot hides its placeholder and asks for the promotion of its number at "map".
    auto self = std::dynamic_pointer_cast<engine::Scene>(this->self().lock());
    // The number of children serves as the highest slot number; a number without an item is
    // skipped.
    for (int i = embeds->numChildren(); i >= 1; --i) {
      auto item = node("itm_embed" + std::to_string(i));
      set_visible(item, "test_grid", false);
      if (auto holder = item ? tiltmoss::mgr_tui::tui_all(item, "grp_embed") : nullptr)
        tiltmoss::ad_set_embed(self, "map", holder, i, nullptr);
    }
  }
  // Without this, touches on the open panel would reach the stages and the scroll view below it.
  swallow(node("lay_sublevels"));
  auto mask = node("spr_banner_mask");
  auto foot = node("spr_banner_foot");
  swallow(mask);
  swallow(foot);
  if (mask) mask->set_alpha(0.01);
  // Puts the foot's lower edge on the screen's lower edge, y being its centre: on a screen 960
  // high, a foot 80 high goes to 920.
  if (foot) foot->set_y(engine::display::contentHeight() - foot->contentHeight() / 2);

  const double screen_h = engine::display::contentHeight();
  auto sv = scroll_view();
  if (auto m = node("itm_map")) {
    map_width = m->contentWidth();
    map_height = m->contentHeight();
  } else {
    tiltmoss::log::error("map: the layout has no itm_map");
  }
  // A map no taller than the screen has nothing to scroll to.
  if (sv && map_height <= screen_h) sv->setVerticalScrollDisabled(true);
  // The offset at which the map's lower edge meets the view's: a view 960 high and a map 2400 high
  // give -1440. It is the lower limit for stage_scroll_y.
  map_border_bottom = (sv ? sv->height() : screen_h) - map_height;
  std::optional<rules::Later> later;
  if (auto l = node("itm_later")) later = rules::Later{l->y(), l->contentHeight()};
  const double mask_h = mask ? mask->contentHeight() : 0;
  map_border_top = rules::border_top(info_game::config(), later, mask_h);
  // The padding equals the upper limit used by stage_scroll_y, so a computed offset stays within
  // what the view itself allows.
  if (sv) sv->setTopPadding(map_border_top);

  lay_morecorner = node("lay_morecorner");
  // dock_morecorner moves this object into the panel, so its place on the map is noted while it is
  // still there.
  if (lay_morecorner) {
    corner_x_ = lay_morecorner->x();
    corner_y_ = lay_morecorner->y();
  }
  tiltmoss::ad_set_morecorner(std::dynamic_pointer_cast<engine::Scene>(self().lock()), true, "map", nullptr,
                              lay_morecorner);
}

void ScnMap::on_will_enter(const json& event) {
  if (!root()) return;
  hide_scene_banner_on_create(kBannerMs);
  const json& params = params_of(event);
  bPopup = engine::truthy(engine::field(params, "bPopup"));
  // bNoDelay has three states. True makes the next scroll immediate; scroll_to_stage then empties
  // it, and empty makes the next panel opening immediate; that opening sets it to false, which
  // animates everything after it.
  bNoDelay = engine::truthy(engine::field(params, "bNoDelay"));
  b_click_disable = true;
  b_click_stage_disable = true;
  // A fade started by the level start popup as the map was left does not outlast it.
  restore_view(std::dynamic_pointer_cast<engine::Scene>(self().lock()));
  listen_framework(true);
  // The map starts at its upper limit, centred sideways, so the scroll in on_enter runs from there
  // to the current stage.
  if (auto sv = scroll_view())
    sv->scrollToPosition((engine::display::contentWidth() - map_width) / 2, map_border_top, 0);
  // Runs on each entry, as stars and locks may have changed since the map was last shown.
  initMap();
  if (bPopup) {
    // This calls click_stage_button directly because onTUIStageEvent would refuse while the stage
    // flag, set above, is on.
    if (auto cur = lv::get_current_stageid()) click_stage_button(*cur);
  } else if (auto panel = node("lay_sublevels")) {
    // Choosing a level that leads to the game scene leaves the panel open, so a plain entry closes
    // it without animation and takes the corner back to the map.
    panel->set_isVisible(false);
    dock_morecorner(false);
  }
}

void ScnMap::on_enter(const json&) {
  const auto current = lv::get_current_stageid();
  if (!root()) {
    // A game type without a map (rainglass) chooses its levels on the stage levels screen.
    const int s = current.value_or(1);
    tiltmoss::log::error("map: no map layout for", info_game::game_type(), "- to the stage levels screen");
    screens::goto_scene("main.scn_stage_levels", "scn_stage_levels__2",
                        {{"openstage", s}, {"gamestage", s}, {"time", 500}});
    return;
  }
  show_map_banner(kBannerMs);
  if (!bPopup) {
    // The flags stay set until the scroll ends; with no current stage there is no scroll to wait
    // for.
    if (current)
      scroll_to_stage(*current, [this] { clear_flags(); });
    else
      clear_flags();
  } else {
    auto banner = node("grp_banner");
    // The immediate panel opening does not touch the title bar, so the switch to the panel's title
    // is made here.
    if (banner && child(banner, "lbl_poptitle"))
      show_pop_banner();
    else if (banner)
      banner->set_isVisible(true);
    clear_flags();
  }
  tiltmoss::show_rate_message_screen_ad(std::dynamic_pointer_cast<engine::Scene>(self().lock()), "map");
}

void ScnMap::on_exit(const json&) {
  listen_framework(false);
  // Puts the bar back for the next entry, whatever state the panel's banner calls left it in.
  if (auto banner = node("grp_banner")) banner->set_isVisible(true);
}

void ScnMap::on_destroy(const json&) {
  // The slide and the timer act on nodes of the layout, so both are stopped before remove_layout.
  engine::transition::cancel(panel_slide_);
  if (banner_timer_) engine::timer::cancel(banner_timer_);
  banner_timer_ = 0;
  icons_.clear();
  lay_level_items.reset();
  lay_morecorner.reset();
  remove_layout();
}

void ScnMap::clear_flags() {
  b_click_disable = false;
  b_click_stage_disable = false;
}

// ------------------------------------------------------------------ stage items

std::optional<mod_game_utils::LoadedSheet> ScnMap::load_map_icons() {
  return mod_game_utils::load_imgesheet(kIconSheet, kIconKey);
}

void ScnMap::initMap() {
  const auto sheet = load_map_icons();
  // The pass goes on without a sheet: with 0 frames no icons are made, but titles, star counts and
  // locks are still set.
  if (!sheet) tiltmoss::log::error("map: no stage icon sheet", kIconSheet);
  const json& config = info_game::config();
  if (auto soon = node("lbl_level_soon")) soon->set_alpha(rules::stage_soon_alpha(config));
  const int stages = lv::get_total_stage_count();
  const auto frames = rules::icon_frames(sheet ? sheet->count : 0, stages);
  const auto current = lv::get_current_stageid();
  const double title_alpha = rules::stage_title_alpha(config);
  const auto locked_colour = rules::colour(config, "map__stage_name_locked__color");
  const auto unlocked_colour = rules::colour(config, "map__stage_name_unlock__color");
  const int stars_per_level = info_game::get_level_stars();
  for (int k = 1; k <= stages; ++k) {
    auto item = stage_item(k);
    if (!item) {
      tiltmoss::log::error("map: the layout has no itm_level" + std::to_string(k) + " for stage", k);
      continue;
    }
    auto title = child(item, "lbl_stage_title");
    if (title) set_text(title, lv::get_stage_name(k));
    auto count = child(item, "lbl_level");
    auto star = child(item, "spr_star");
    // Stars won out of the stage's maximum: 12 stars in a stage of 15 levels at 3 stars each read
    // "12/45".
    set_text(count, std::to_string(lv::get_stage_star_count(k)) + "/" +
                        std::to_string(lv::get_stage_level_count(k) * stars_per_level));
    auto holder = std::dynamic_pointer_cast<engine::Group>(child(item, "lay_stage"));
    // Icons are built once per layout; later entries only switch their visibility below. A second
    // build would stack images and tap listeners.
    if (!icons_.count(k) && sheet && holder) {
      Icons icons;
      auto grid = child(item, "spr_icon_grid");
      // The placeholder grid marks where the icons go; without it they sit at the holder's origin.
      const double x = grid ? grid->x() : 0, y = grid ? grid->y() : 0;
      // With 20 frames for 10 stages, stage 4 gets frame 7 for gray and frame 8 for normal.
      auto g = rules::gray_frame(frames, k, sheet->count);
      auto n = rules::normal_frame(frames, k, sheet->count);
      if (!g || !n)
        tiltmoss::log::error("map: the icon sheet has no frames for stage", k, "of", sheet->count, "frames");
      if (g) icons.gray = engine::Image::create(sheet->sheet, *g);
      if (n) icons.normal = engine::Image::create(sheet->sheet, *n);
      for (auto* icon : {&icons.gray, &icons.normal}) {
        if (!*icon) continue;
        (*icon)->set_x(x);
        (*icon)->set_y(y);
        holder->insert(*icon);
      }
      if (icons.normal) {
        // The listener belongs to an image inside this scene, so it holds the scene weakly; a
        // strong pointer would keep both alive.
        std::weak_ptr<engine::Scene> weak = std::dynamic_pointer_cast<engine::Scene>(self().lock());
        icons.normal->add_tap_listener([weak, k](const engine::TapEvent&) {
          auto s = std::dynamic_pointer_cast<ScnMap>(weak.lock());
          if (s) tiltmoss::mod_utils::scall([&] { s->onTUIStageEvent(k); });
          return true;
        });
      }
      icons_[k] = icons;
    }
    set_visible(item, "spr_bright_bg", current && *current == k);
    if (current && *current == k) pulse(child(item, "spr_bright_bg"));
    // Where no icons were built this lookup adds an empty pair, so the tests on gray and normal
    // below fail and the rest of the item is still updated.
    const Icons& icons = icons_[k];
    const bool locked = lv::get_stage_locked(k);
    if (title) {
      title->set_alpha(locked ? title_alpha : 1);
      if (locked && locked_colour) set_label_colour(title, *locked_colour);
      if (!locked && unlocked_colour) set_label_colour(title, *unlocked_colour);
    }
    if (icons.gray) icons.gray->set_isVisible(locked);
    if (icons.normal) icons.normal->set_isVisible(!locked);
    if (count) count->set_isVisible(!locked);
    if (star) star->set_isVisible(!locked);
  }
}

std::optional<double> ScnMap::stage_scroll_y(int k) const {
  auto item = stage_item(k);
  if (!item) return std::nullopt;
  return rules::stage_scroll_y(item->y(), item->contentHeight(), map_border_bottom, map_border_top);
}

void ScnMap::scroll_to_stage(int k, std::function<void()> on_done) {
  auto sv = scroll_view();
  auto y = stage_scroll_y(k);
  // on_done runs even when no scroll is possible, since callers clear their flags or open the
  // panel in it. The zero-delay timer keeps it from running inside this call.
  if (!sv || !y) {
    tiltmoss::log::error("map: cannot scroll to stage", k);
    if (on_done)
      engine::timer::performWithDelay(0, [done = guard(on_done)](const engine::TimerEvent&) { done(); });
    return;
  }
  const double x = (engine::display::contentWidth() - map_width) / 2;
  // The time follows from the distance still to go: 50 px away takes 500 ms, 80 px or more takes
  // 800.
  double time = rules::scroll_duration_ms(*y, sv->getContentPosition().y);
  // The comparison is with true itself: a plain test of the optional would also pass when it holds
  // false.
  if (bNoDelay == std::optional<bool>(true)) {
    time = 0;
    bNoDelay.reset();
  }
  // A finger on the map would stop the scroll before its end, and the flags that its end
  // clears would stay set: the map takes no touch while it scrolls.
  sv->setIsLocked(true);
  // The view keeps this callback until the scroll ends, so the callback refers to the view weakly.
  std::weak_ptr<engine::widget::ScrollView> wsv = sv;
  sv->scrollToPosition(x, *y, time, guard([wsv, on_done] {
                         if (auto s = wsv.lock()) s->setIsLocked(false);
                         if (on_done) on_done();
                       }));
}

void ScnMap::onTUIStageEvent(int k) {
  // The lock is checked at the tap, not taken from the icon's visibility, which dates from the
  // last initMap.
  if (b_click_stage_disable || lv::get_stage_locked(k)) return;
  tiltmoss::mgr_audio::playSound("click");
  click_stage_button(k);
}

void ScnMap::click_stage_button(int k) {
  b_click_stage_disable = true;
  // Set before the scroll because set_pop_level, the panel layout and the panel's title all read
  // it.
  stage = k;
  scroll_to_stage(k, [this] { set_pop_level(); });
}

// ------------------------------------------------------------------ buttons and back key

void ScnMap::on_click(const std::string& id, const tui::TuiEvent& event) {
  if (id == "btn_home") {
    tiltmoss::mgr_audio::playSound("click");
    b_click_disable = true;
    leave_for_menu();
  } else if (id == "btn_back" || id == "btn_close") {
    tiltmoss::mgr_audio::playSound("click");
    b_click_disable = false;
    // The prefix test covers btn_star_1 to btn_star_3; which level is meant comes from the
    // enclosing item, not from the button's id.
    click_pop_close_button();
  } else if (id == "btn_no_star" || id.rfind("btn_star", 0) == 0) {
    tiltmoss::mgr_audio::playSound("click");
    b_click_disable = true;
    // The item is the button's parent's parent.
    engine::DisplayObjectPtr item;
    if (auto* p = event.target ? event.target->parent() : nullptr)
      item = p->parent() ? p->parent()->shared_from_this() : nullptr;
    tui::Node* n = tui::node(item);
    auto index = n ? rules::item_index(n->id) : std::nullopt;
    if (!index) {
      tiltmoss::log::error("map: a level button outside an item<n>:", n ? n->id : std::string("(none)"));
      // No later step would clear the flag on this path, and the panel would stop responding.
      b_click_disable = false;
      return;
    }
    click_pop_level_button(*index);
  }
}

void ScnMap::leave_for_menu() {
  screens::goto_scene("scn_mainmenu", "scn_mainmenu");
  hide_scene_banner(kBannerMs);
}

void ScnMap::goBack() {
  // With the panel open, going back closes it first; only the next time does it leave the map.
  if (panel_open()) {
    b_click_disable = false;
    click_pop_close_button();
    return;
  }
  leave_for_menu();
}

// ------------------------------------------------------------------ title bar

void ScnMap::show_map_banner(double time, std::function<void()> callback) {
  auto banner = node("grp_banner");
  // Only a bar with lbl_poptitle has two sets of title and button to switch between; any other bar
  // is simply shown.
  if (banner && child(banner, "lbl_poptitle")) {
    set_visible(banner, "lbl_poptitle", false);
    set_visible(banner, "btn_close", false);
    set_visible(banner, "lbl_title", true);
    set_visible(banner, "btn_home", true);
  }
  show_scene_banner(time, std::move(callback));
}

void ScnMap::show_pop_banner() {
  auto banner = node("grp_banner");
  // A bar without a second title is left alone here and in hide_pop_banner, so it keeps the map's
  // title while the panel is open.
  if (!banner || !child(banner, "lbl_poptitle")) return;
  set_visible(banner, "lbl_poptitle", true);
  set_visible(banner, "btn_close", true);
  set_visible(banner, "lbl_title", false);
  set_visible(banner, "btn_home", false);
  set_text(child(banner, "lbl_poptitle"), lv::get_stage_name(stage.value_or(1)));
  mod_game_utils::show_scene_banner({banner, kBannerMs});
}

void ScnMap::hide_pop_banner() {
  auto banner = node("grp_banner");
  if (!banner || !child(banner, "lbl_poptitle")) return;
  mod_game_utils::hide_scene_banner({banner, kBannerMs});
  banner->set_alpha(0);
}

// ------------------------------------------------------------------ the level panel

bool ScnMap::panel_open() const {
  auto panel = node("lay_sublevels");
  // Visibility is the only record of the panel's state. A closing panel hides at the end of its
  // tween, so until then it still counts as open.
  return panel && panel->isVisible();
}

void ScnMap::set_pop_level() {
  // The items are filled before the panel moves, so it does not come in with the previous stage's
  // levels.
  create_pop_level();
  b_click_stage_disable = true;
  b_click_disable = true;
  // Without a panel to open nothing would clear the flags: they are cleared at once.
  if (!set_pop_level_visible(true, [this] { clear_flags(); })) clear_flags();
}

void ScnMap::create_pop_level() {
  if (!stage) return;
  auto layout = panel_layout();
  if (info_game::game_type() == "vinecanopy") {
    // Of the two panel layouts, the one this stage does not use is hidden.
    const bool small = rules::panel_layout_id("vinecanopy", *stage) == "itm_sublevels12";
    if (auto other = node(small ? "itm_sublevels20" : "itm_sublevels12")) other->set_isVisible(false);
    if (layout) layout->set_isVisible(true);
  }
  if (!layout) {
    tiltmoss::log::error("map: the layout has no panel layout for stage", *stage);
    // Drops the previous stage's items so that set_level_bright does not mark them.
    lay_level_items.reset();
    return;
  }
  const int current = lv::get_current_levelid();
  lay_level_items = child(layout, "lay_level_items");
  set_text(child(layout, "lbl_title"), lv::get_stage_name(*stage));
  const auto& ids = lv::get_stage_levelids(*stage);
  // Items count from 1 and ids from 0: item3 stands for ids[2] and shows "3", whatever that
  // level's id is. Items past the last level are not touched.
  for (size_t i = 1; i <= ids.size(); ++i) {
    auto item = child(lay_level_items, "item" + std::to_string(i));
    if (!item) {
      tiltmoss::log::error("map: the panel has no item" + std::to_string(i) + " for level", ids[i - 1]);
      continue;
    }
    const int level = ids[i - 1];
    set_text(child(item, "lbl_level"), std::to_string(i));
    const auto look = rules::level_item_look(lv::get_level_locked(level), lv::get_level_star_count(level),
                                             level == current);
    set_visible(item, "spr_subitem", look.subitem);
    set_visible(item, "btn_no_star", look.no_star);
    set_visible(item, "btn_star_1", look.star1);
    set_visible(item, "btn_star_2", look.star2);
    set_visible(item, "btn_star_3", look.star3);
    set_visible(item, "spr_bright_bg", look.bright);
  }
}

// The end of a closing slide or zoom: the panel hides, the more-apps corner leaves it, then done.
std::function<void(const engine::DisplayObjectPtr&)> ScnMap::hide_panel_then(std::function<void()> done) {
  return [done = std::move(done),
          undock = guard([this] { dock_morecorner(false); })](const engine::DisplayObjectPtr& obj) {
    if (obj) obj->set_isVisible(false);
    undock();
    done();
  };
}

bool ScnMap::set_pop_level_visible(bool show, std::function<void()> on_done) {
  // False means that nothing was started and on_done will not be called, so the caller has to
  // clear the flags itself. After true, on_done is left to a timer or the end of the tween.
  if (!stage || !rules::has_panel(info_game::game_type())) return false;
  auto panel = node("lay_sublevels");
  if (!panel) return false;
  // Opening and closing share this handle, so a new movement replaces one still running.
  engine::transition::cancel(panel_slide_);
  const double width = engine::display::contentWidth();
  auto done = guard([on_done] {
    if (on_done) on_done();
  });
  if (rules::panel_zooms(info_game::game_type())) {
    zoom_panel(panel, show, done);
    return true;
  }
  if (show) {
    double time = kPanelSlideMs;
    // Empty means that scroll_to_stage has just used up an immediate entry. The panel then opens
    // in place, and false restores the slide for later openings.
    if (!bNoDelay.has_value()) {
      time = 0;
      bNoDelay = false;
    } else {
      // The two titles share one bar, so the panel's title is put in only after the map's has
      // gone.
      hide_scene_banner(kBannerMs, guard([this] { show_pop_banner(); }));
    }
    // The panel starts just beyond the right edge: on a screen 640 wide it slides from x 640 to 0.
    panel->set_x(width);
    panel->set_y(0);
    panel->set_isVisible(true);
    dock_morecorner(true);
    if (time <= 0) {
      panel->set_x(0);
      // Even without a slide, done runs after this function has returned, in the same order as
      // with one.
      engine::timer::performWithDelay(0, [done](const engine::TimerEvent&) { done(); });
      return true;
    }
    engine::TweenParams p{.time = time};
    p.set("x", 0);
    p.onComplete = [done](const engine::DisplayObjectPtr&) { done(); };
    panel_slide_ = engine::transition::to(panel, p);
    return true;
  }
  hide_pop_banner();
  // At most one return of the map's title is pending; an older timer would show the bar a second
  // time.
  if (banner_timer_) engine::timer::cancel(banner_timer_);
  // The wait equals the time given to hide_pop_banner, so the map's title comes in once the
  // panel's has left.
  banner_timer_ = engine::timer::performWithDelay(kBannerMs, [back = guard([this] {
                                                                banner_timer_ = 0;
                                                                show_map_banner(kBannerMs);
                                                              })](const engine::TimerEvent&) { back(); });
  engine::TweenParams p{.time = kPanelSlideMs};
  p.set("x", width);
  p.onComplete = hide_panel_then(done);
  panel_slide_ = engine::transition::to(panel, p);
  return true;
}

// The zoom form: the panel grows out of the screen's centre (out-back) and shrinks back into
// it (in-back); the title bar stays as it is.
void ScnMap::zoom_panel(const engine::DisplayObjectPtr& panel, bool show, const std::function<void()>& done) {
  const double cx = engine::display::contentWidth() / 2, cy = engine::display::contentHeight() / 2;
  if (show) {
    double time = kPanelZoomMs;
    if (!bNoDelay.has_value()) {
      time = 0;
      bNoDelay = false;
    }
    // Scale and position change together to keep the zoom centred: with its origin at the left
    // edge, a panel 640 wide at half scale stands at x 160 and covers 160 to 480.
    panel->set_xScale(0.01);
    panel->set_yScale(0.01);
    panel->set_x(cx);
    panel->set_y(cy);
    panel->set_isVisible(true);
    dock_morecorner(true);
    if (time <= 0) {
      panel->set_xScale(1);
      panel->set_yScale(1);
      panel->set_x(0);
      panel->set_y(0);
      engine::timer::performWithDelay(0, [done](const engine::TimerEvent&) { done(); });
      return;
    }
    engine::TweenParams p{.time = time, .transition = "outBack"};
    p.set("xScale", 1).set("yScale", 1).set("x", 0).set("y", 0);
    p.onComplete = [done](const engine::DisplayObjectPtr&) { done(); };
    panel_slide_ = engine::transition::to(panel, p);
    return;
  }
  // The shrink starts from full size, whatever scale an interrupted opening had reached.
  panel->set_xScale(1);
  panel->set_yScale(1);
  engine::TweenParams p{.time = kPanelZoomMs, .transition = "inBack"};
  // The panel shrinks to a tenth, not to nothing; hide_panel_then makes it disappear at the end.
  p.set("xScale", 0.1).set("yScale", 0.1).set("x", cx).set("y", cy);
  p.onComplete = hide_panel_then(done);
  panel_slide_ = engine::transition::to(panel, p);
}

void ScnMap::dock_morecorner(bool in_panel) {
  if (!lay_morecorner) return;
  auto place = node("lay_panel_morecorner");
  auto panel = place ? std::dynamic_pointer_cast<engine::Group>(panel_layout()) : nullptr;
  auto home = std::dynamic_pointer_cast<engine::Group>(root());
  // The place's x and y are relative to its parent, so they are usable only if that parent is the
  // panel layout of the current stage.
  if (!panel || !home || place->parent() != panel.get()) return;
  if (in_panel) {
    panel->insert(lay_morecorner);
    lay_morecorner->set_x(place->x());
    lay_morecorner->set_y(place->y());
  } else if (lay_morecorner->parent() == panel.get()) {
    home->insert(lay_morecorner);
    lay_morecorner->set_x(corner_x_);
    lay_morecorner->set_y(corner_y_);
  }
}

void ScnMap::click_pop_close_button() {
  b_click_stage_disable = true;
  b_click_disable = true;
  if (!set_pop_level_visible(false, [this] { clear_flags(); })) clear_flags();
}

void ScnMap::set_level_bright(int index) {
  // Without filled items or a chosen stage there is nothing to mark.
  if (!lay_level_items || !stage) return;
  const size_t count = lv::get_stage_levelids(*stage).size();
  for (size_t i = 1; i <= count; ++i)
    set_visible(child(lay_level_items, "item" + std::to_string(i)), "spr_bright_bg",
                static_cast<int>(i) == index);
}

void ScnMap::set_stage_bright(std::optional<int> which) {
  // With neither an argument nor a chosen stage, s is empty and the rings of all stages are
  // hidden.
  const auto s = which ? which : stage;
  const int stages = lv::get_total_stage_count();
  for (int k = 1; k <= stages; ++k) set_visible(stage_item(k), "spr_bright_bg", s && *s == k);
}

void ScnMap::click_pop_level_button(int index) {
  if (!stage) return;
  const auto& ids = lv::get_stage_levelids(*stage);
  // item_index accepts "item0" and numbers past the last level; both end here, before ids is
  // indexed with index - 1.
  if (index < 1 || static_cast<size_t>(index) > ids.size()) {
    tiltmoss::log::error("map: no level", index, "in stage", *stage);
    b_click_disable = false;
    return;
  }
  const int level = ids[index - 1];
  set_level_bright(index);
  set_stage_bright();
  // The level becomes current before either way on, as the game scene is opened without a level
  // among its parameters.
  lv::set_current_levelid(level);
  auto self_scene = std::dynamic_pointer_cast<engine::Scene>(self().lock());
  cancel_view_fade(self_scene);
  if (rules::level_choice(info_game::game_type()) == rules::LevelChoice::StartPopup) {
    screens::show_popup(kStartPopup, "pop_map_play", {{"level", level}});
    // The map stays below the popup and needs its buttons again after a cancel. On the way to the
    // game scene the flag remains set until the map is next entered.
    b_click_disable = false;
    return;
  }
  hide_pop_banner();
  // The game scene shows fully opaque, whatever a popup over it did as it was left.
  restore_view(screens::scene_named(game_scene()));
  screens::goto_scene(game_scene(), "scn_game");
}

}  // namespace game::map
