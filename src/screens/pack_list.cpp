/*
 * Builds and refreshes the scrolling list of stages, split into an unlocked group, a locked group
 * and a group of promoted games, and opens a stage when its cell is tapped. load_puzzle_list comes
 * first and leads to list_insert, which fills the groups, stacks them, sets the scroll height and
 * then fits a background bar to each. A tap goes from onTUIStageEvent to click_stage_button, which
 * may unlock the stage and hands the next scene a callback that refreshes this list. The host's
 * click-disabled flag is set when a stage opens and cleared through on_enter.
 */
#include "screens/pack_list.h"

#include <algorithm>
#include <cmath>

#include "engine/display.h"
#include "engine/runtime.h"
#include "engine/touch.h"
#include "game/info_game.h"
#include "game/mod_game_utils.h"
#include "game/roundwork.h"
#include "screens/shape.h"
#include "tiltmoss/core/mod_utils.h"
#include "tiltmoss/online/mgr_gta.h"
#include "tiltmoss/progress/mgr_level.h"
#include "tiltmoss/tiltmoss_public.h"
#include "tiltmoss/ui/handover.h"
#include "tiltmoss/ui/mgr_audio.h"
#include "tiltmoss/ui/mgr_tui.h"

namespace game::pack_list {

namespace tui = tiltmoss::mgr_tui;
namespace lv = tiltmoss::mgr_level;
using engine::json;

// Works out the content position that brings a cell's lower edge to the middle of the list. With
// cell_y 900, cell_height 150, list_height 800 and content_height 2400, y is -1050 + 400 = -650,
// inside the range -1050 to 0.
ScrollTarget scroll_target(double cell_y, double cell_height, double list_height, double content_height,
                           double current_y, double screen_height) {
  ScrollTarget t;
  const double lowest = -content_height / 2 + cell_height;
  t.y = -(cell_y + cell_height) + list_height / 2;
  // The cap at 0 is applied last, so it wins when short content makes lowest positive.
  t.y = std::min(std::max(t.y, lowest), 0.0);
  // The time grows with the distance and stops at kScrollMs: from 0 to -650 on a screen 1300 high
  // takes half of it. A screen height of 0 gives 0 and avoids the division.
  t.time_ms =
      screen_height > 0 ? std::min(kScrollMs, kScrollMs * std::abs(current_y - t.y) / screen_height) : 0;
  return t;
}

namespace {

constexpr const char* kCellLayout = "ccb/main/itm_stage.tui";
constexpr const char* kNoneLayout = "ccb/main/itm_stage_none.tui";
constexpr const char* kMoreLayout = "ccb/main/itm_moregames.tui";
constexpr const char* kStageSheet = "images/scn_mainmenu/stages.png";
constexpr const char* kStageKey = "images/scn_mainmenu/stage_1.png";
constexpr const char* kStarSheet = "images/scn_mainmenu/stars.png";
constexpr const char* kStarKey = "images/scn_mainmenu/star_1.png";
constexpr int kMoreCells = 2;

double screen_width() {
  return engine::display::contentWidth();
}
double screen_height() {
  return engine::display::contentHeight();
}

// Null and non-group objects both give null, so callers need a single test for a missing group.
engine::GroupPtr as_group(const engine::DisplayObjectPtr& obj) {
  return obj && obj->isGroup() ? std::static_pointer_cast<engine::Group>(obj) : nullptr;
}

std::string id_of(const engine::DisplayObjectPtr& obj) {
  auto* n = tui::node(obj);
  return n ? n->id : std::string();
}

// Objects created in code may have no layout node yet; one is attached so that child_by_id can
// find them later.
void set_id(const engine::DisplayObjectPtr& obj, const std::string& id) {
  if (auto* n = tui::node(obj))
    n->id = id;
  else
    tui::attach_node(obj, "").id = id;
}

void show(const engine::DisplayObjectPtr& obj, bool visible) {
  if (obj) obj->set_isVisible(visible);
}

// A direct child of parent by id.
engine::DisplayObjectPtr child_by_id(const engine::GroupPtr& parent, const std::string& id) {
  if (!parent) return nullptr;
  for (const auto& c : parent->children())
    if (id_of(c) == id) return c;
  return nullptr;
}

// The width recorded by the layout is preferred when it is positive; otherwise the measured width
// is used, and 0 for a null object.
double layout_width(const engine::DisplayObjectPtr& obj) {
  if (auto* n = tui::node(obj); n && n->tui_content_width && *n->tui_content_width > 0)
    return *n->tui_content_width;
  return obj ? obj->contentWidth() : 0;
}

double layout_height(const engine::DisplayObjectPtr& obj) {
  if (auto* n = tui::node(obj); n && n->tui_content_height && *n->tui_content_height > 0)
    return *n->tui_content_height;
  return obj ? obj->contentHeight() : 0;
}

// Puts obj (in group g) where the centre of what place shows stands.
void put_at_centre_of(const engine::DisplayObjectPtr& obj, const engine::DisplayObjectPtr& place,
                      const engine::GroupPtr& g) {
  // Bounds are in content coordinates, so their middle is converted into g's own: bounds of 100 to
  // 200 and 40 to 80 give the point (150, 60) before conversion. This also works when place sits
  // deeper in the tree than obj.
  engine::Bounds b = place->contentBounds();
  engine::Point p = g->contentToLocal((b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2);
  obj->set_x(p.x);
  obj->set_y(p.y);
}

void set_text(const engine::DisplayObjectPtr& root, const std::string& id, const std::string& text) {
  if (root) tui::set_child_text(root, id, text);
}

std::string game_scene() {
  return roundwork::game_path() + ".scn_game";
}

}  // namespace

std::shared_ptr<PackList> PackList::create(const engine::ScenePtr& scene,
                                           const engine::DisplayObjectPtr& layout, Host host) {
  // The list has to be owned by a shared_ptr, because its listeners, timer and callbacks use
  // weak_from_this.
  std::shared_ptr<PackList> list(new PackList());
  list->scene_ = scene;
  // The scene and its view are held weakly: the view keeps the list as an attachment (see
  // attached), and a strong reference back would keep both alive.
  if (scene) list->scene_view_ = scene->view();
  list->host_ = std::move(host);
  list->layout_ = layout;
  auto find_view = [](const engine::DisplayObjectPtr& root) -> engine::widget::ScrollViewPtr {
    if (!root) return nullptr;
    return std::dynamic_pointer_cast<engine::widget::ScrollView>(tui::tui_all(root, "grp_scr_view"));
  };
  list->view_ = find_view(layout);
  // Without a usable scroll view in the given layout, the list loads its own and searches that
  // from then on. mounted_ records that the destructor has to remove it.
  if (!list->view_ && scene) {
    list->mounted_ = tui::loadtui(kListLayout, [](const tui::TuiEvent&) { return true; });
    if (list->mounted_) {
      scene->view()->insert(list->mounted_);
      list->layout_ = list->mounted_;
      list->view_ = find_view(list->mounted_);
    }
  }
  return list;
}

PackList::~PackList() {
  // Once the scene's view has gone, so has everything the list put into it.
  if (!scene_view_.lock()) return;
  // The bars were inserted beside the groups, possibly in a layout the list did not load, so
  // removing mounted_ alone might leave them behind.
  for (auto& [id, b] : bars_) {
    if (b.bar) b.bar->removeSelf();
    if (b.cap) b.cap->removeSelf();
  }
  if (mounted_) tui::tui_removeSelf(mounted_);
}

engine::DisplayObjectPtr PackList::node(const std::string& id) const {
  return layout_ ? tui::tui_all(layout_, id) : nullptr;
}

engine::GroupPtr PackList::group(const std::string& id) const {
  return as_group(node(id));
}

// ------------------------------------------------------------------ building

void PackList::load_puzzle_list() {
  if (!view_) return;
  // The view moves down by as much as it loses in height. The shift is relative, as are several
  // steps under "create", so a second call would move everything again.
  view_->set_y(view_->y() + kListShift);
  view_->setViewHeight(view_->height() - kListShift);
  screen_height_of_view_ = view_->height();
  list_insert("create");
}

void PackList::on_will_enter(const json& params) {
  if (!group("grp_locked")) return;
  // Locked cells are rebuilt on every entry, whatever the params say. After that at most one
  // branch runs, with openstage taking precedence over stage_clear, and stage_clear over
  // all_clear.
  remove_puzzle_list();
  if (auto open = engine::to_int<int>(engine::field(params, "openstage"))) {
    reload_puzzle_list(*open, *open);
  } else if (engine::truthy(engine::field(params, "stage_clear"))) {
    const int cur = lv::get_current_stageid().value_or(1);
    reload_puzzle_list(cur, cur);
  } else if (engine::truthy(engine::field(params, "all_clear"))) {
    // With -1 the list is refreshed but not scrolled, so the 1 has no effect here.
    reload_puzzle_list(-1, 1);
  }
}

// The height is the lowest bottom edge among the visible children, measured from the group's
// origin: cells 120 high at y 0 and 121 give 241. Hidden children do not count, and an empty group
// gives 0.
double PackList::group_height(const engine::GroupPtr& g) const {
  if (!g) return 0;
  double h = 0;
  for (const auto& c : g->children()) {
    if (!c->isVisible()) continue;
    h = std::max(h, c->y() + layout_height(c));
  }
  return h;
}

double PackList::group_bottom(const engine::GroupPtr& g) const {
  return g ? g->y() + group_height(g) : 0;
}

// Safe to repeat with a status other than "create": existing stage cells are found by id and
// updated, not duplicated. "create" adds the one-time offsets.
void PackList::list_insert(const std::string& status) {
  auto unlock = group("grp_unlock"), locked = group("grp_locked"), more = group("grp_moregame");
  if (!unlock || !locked) return;
  const auto ids = lv::get_stage_ids();
  const int total = lv::get_total_stage_count();
  // Each group numbers its own rows. With stages 1 and 2 unlocked and 3 locked, the rows are 1 and
  // 2 in the first group and 1 in the second. A stage without info takes no number and so leaves
  // no gap.
  int unlock_index = 0, locked_index = 0;
  for (int i = 1; i <= total && i <= static_cast<int>(ids.size()); ++i) {
    const int id = ids[i - 1];
    auto info = lv::get_stage_info(id);
    if (!info) continue;
    if (info->unlocked == 1)
      list_cell_insert(unlock, ++unlock_index, id);
    else
      list_cell_insert(locked, ++locked_index, id);
  }
  if (locked_index == 0) list_none_insert(locked, 1);
  set_text(layout_, "lbl_moregame_title", "More Games from Us");
  // This has to come before place_groups, since it decides whether the promotion group is visible,
  // and the placing, scroll height and bars depend on that.
  if (more) list_moregame_insert(more);

  const bool create = status == "create";
  place_groups(create);
  const bool promotions_shown = more && more->isVisible();
  if (!create && (child_by_id(locked, "itm_stage_none") || more)) {
    // The sum covers the groups' heights, and the extra constant stands for the space around them;
    // a hidden promotion group adds nothing.
    const double h = group_height(unlock) + group_height(locked) +
                     (promotions_shown ? group_height(more) + kScrollExtraWithPromotions : kScrollExtra);
    if (view_) view_->setScrollHeight(h);
  } else if (view_) {
    // Without the rule above the scrolling area reaches the group below the list.
    auto buttom = node("grp_buttom");
    view_->setScrollHeight(std::max(view_->height(), buttom ? buttom->y() + layout_height(buttom) : 0.0));
  }
  // The bars come last because they take their position and height from the filled and placed
  // groups.
  list_bg_insert(unlock, node("lbl_unlock_title"), status);
  list_bg_insert(locked, node("lbl_locked_title"), status);
  if (more) list_bg_insert(more, node("lbl_moregame_title"), status);
}

// Stacks the groups from top to bottom, each placed from the one above, so the order of these
// lines matters. The caller must have checked that grp_unlock and grp_locked exist.
void PackList::place_groups(bool create) {
  auto unlock = group("grp_unlock"), locked = group("grp_locked"), more = group("grp_moregame");
  // This adds to the current position, so it may happen only on creation; the lines below set
  // absolute positions and can be repeated.
  if (create) unlock->set_y(unlock->y() + kGap);
  locked->set_y(unlock->y() + group_height(unlock) + kGap);
  if (more) more->set_y(locked->y() + group_height(locked) + kGap);
  if (!create) return;
  if (auto buttom = node("grp_buttom")) {
    const bool more_shown = more && more->isVisible();
    buttom->set_y((more_shown ? group_bottom(more) : group_bottom(locked)) + kGap * 1.3);
  }
}

engine::DisplayObjectPtr PackList::list_get_cell(const engine::GroupPtr& parent, int stageid) const {
  return child_by_id(parent, "itm_stage" + std::to_string(stageid));
}

engine::DisplayObjectPtr PackList::find_cell(int stageid) const {
  for (const char* id : {"grp_unlock", "grp_locked"})
    if (auto cell = list_get_cell(group(id), stageid)) return cell;
  return nullptr;
}

// Creates the stage's cell in parent or reuses the one already there. The star picture, size text
// and stage picture are set only on creation, while position, buttons, title and counts are
// renewed on each call. The search covers parent alone, so a cell in the other group has to be
// removed by the caller.
engine::DisplayObjectPtr PackList::list_cell_insert(const engine::GroupPtr& parent, int index, int stageid) {
  auto info = lv::get_stage_info(stageid);
  if (!parent || !info) return nullptr;
  auto cell = list_get_cell(parent, stageid);
  std::weak_ptr<PackList> weak = weak_from_this();
  if (!cell) {
    cell = tui::loadtui(kCellLayout, [](const tui::TuiEvent&) { return true; });
    if (!cell) return nullptr;
    set_id(cell, "itm_stage" + std::to_string(stageid));
    // onTUIStageEvent reads the stage number back from here when the cell is tapped.
    cell->fields["stageid"] = stageid;
    parent->insert(cell);
    // The layout's own picture stays hidden and serves only to mark where the sheet's picture
    // goes.
    show(tui::tui_all(cell, "spr_stage"), false);
    show(tui::tui_all(cell, "grp_test"), false);
    auto grp_cell = as_group(tui::tui_all(cell, "grp_cell"));
    // The listeners hold the cell weakly; a strong reference would make the cell keep itself alive
    // through its own listener.
    std::weak_ptr<engine::DisplayObject> wcell = cell;
    if (auto place = tui::tui_all(cell, "spr_star"); place && grp_cell) {
      place->set_isVisible(false);
      if (auto sheet = mod_game_utils::load_imgesheet(kStarSheet, kStarKey); sheet && sheet->count > 0) {
        const int star = engine::to_int<int>(engine::field(info->jsninfo, "star")).value_or(0);
        // Frame 1 stands for no stars, so star 2 shows frame 3. A missing value counts as 0, and
        // the clamp keeps odd values within the sheet.
        auto img = engine::Image::create(sheet->sheet, std::clamp(star + 1, 1, sheet->count));
        set_id(img, "spr_star");
        grp_cell->insert(img);
        put_at_centre_of(img, place, grp_cell);
      }
    }
    const json& size = engine::field(info->jsninfo, "size");
    // A string is used as it is, because dump would put quotes around it; other values, such as a
    // number, are turned into text by dump.
    if (!engine::is_absent(size))
      set_text(cell, "lbl_stage_info", size.is_string() ? size.get<std::string>() : size.dump());
    if (auto place = tui::tui_all(cell, "spr_stage"); place && grp_cell) {
      if (auto sheet = mod_game_utils::load_imgesheet(kStageSheet, kStageKey); sheet && sheet->count >= 2) {
        // Stage n shows frames 2n - 1 and 2n; a sheet with fewer stages starts over.
        const int pairs = sheet->count / 2;
        // With 10 pairs, stage 12 gives 11 % 10 + 1 = 2, hence frames 3 and 4. Ids below 1 are
        // treated as stage 1.
        const int n = (std::max(1, stageid) - 1) % pairs + 1;
        // The picture of the stage and its pressed form, one shown at a time.
        auto img = engine::Group::create();
        set_id(img, "btn_stage");
        auto normal = engine::Image::create(sheet->sheet, 2 * n - 1);
        auto pressed = engine::Image::create(sheet->sheet, 2 * n);
        set_id(normal, "btn_stage_normal");
        set_id(pressed, "btn_stage_pressed");
        pressed->set_isVisible(false);
        img->insert(normal);
        img->insert(pressed);
        grp_cell->insert(img);
        put_at_centre_of(img, place, grp_cell);
        // The picture passes the whole cell to the handler, so a touch on it presses and opens the
        // same cell as a touch beside it.
        img->add_touch_listener([weak, wcell](const engine::TouchEvent& e) {
          auto self = weak.lock();
          return self ? self->onTUIStageEvent(e, wcell.lock()) : false;
        });
      }
    }
    cell->add_touch_listener([weak, wcell](const engine::TouchEvent& e) {
      auto self = weak.lock();
      return self ? self->onTUIStageEvent(e, wcell.lock()) : false;
    });
  }
  cell->set_x((screen_width() - layout_width(cell)) / 2);
  // Rows are one unit apart: with cells 120 high, the third row starts at 2 * 121 = 242.
  cell->set_y((index - 1) * (layout_height(cell) + 1));
  const bool open = info->unlocked == 1;
  show(tui::tui_all(cell, "btn_play"), open);
  show(tui::tui_all(cell, "btn_buy"), !open);
  if (!open) show(tui::tui_all(cell, "lbl_free"), true);
  set_text(cell, "lbl_stage_title", info->title);
  set_text(cell, "lbl_stage_count", std::to_string(info->levelcount) + " Puzzles");
  set_text(cell, "lbl_stage_clear", std::to_string(lv::get_stage_clear_count(stageid)) + " Completed");
  return cell;
}

// Places the notice shown when no stage is locked. It is loaded once and found by id afterwards,
// and its presence also affects the scroll height in list_insert.
void PackList::list_none_insert(const engine::GroupPtr& parent, int index) {
  if (!parent) return;
  auto cell = child_by_id(parent, "itm_stage_none");
  if (!cell) {
    cell = tui::loadtui(kNoneLayout, [](const tui::TuiEvent&) { return true; });
    if (!cell) return;
    set_id(cell, "itm_stage_none");
    show(tui::tui_all(cell, "grp_test"), false);
    parent->insert(cell);
  }
  cell->set_x((screen_width() - layout_width(cell)) / 2);
  cell->set_y((index - 1) * (layout_height(cell) + 1));
}

void PackList::list_moregame_insert(const engine::GroupPtr& parent) {
  if (!parent) return;
  auto scene = scene_.lock();
  // The slot counter runs on across the cells: with three slots each, the first cell uses 1 to 3
  // and the second 4 to 6. Slots that are not found still use up a number.
  int counter = 1;
  bool any = false;
  for (int n = 1; n <= kMoreCells; ++n) {
    if (scene && scene->view()->fields.is_object()) scene->view()->fields.erase("__ad_embed");
    // The cells are loaded anew on each call, so the previous one with this id goes first;
    // otherwise child_by_id could keep finding the old one.
    if (auto old = child_by_id(parent, "itm_moregames" + std::to_string(n))) tui::tui_removeSelf(old);
    auto cell = tui::loadtui(kMoreLayout, [](const tui::TuiEvent&) { return true; });
    if (!cell) continue;
    set_id(cell, "itm_moregames" + std::to_string(n));
    show(tui::tui_all(cell, "grp_test"), false);
    auto slots = as_group(tui::tui_all(cell, "grp_cell"));
    bool placed = false;
    const int count = slots ? slots->numChildren() : 0;
    for (int j = 1; j <= count; ++j, ++counter) {
      auto slot = tui::tui_all(slots, "itm_embed" + std::to_string(j));
      if (!slot) continue;
      show(tui::tui_all(slot, "test_grid"), false);
      auto holder = tui::tui_all(slot, "grp_embed");
      if (holder && tiltmoss::ad_set_embed(scene, "mainmenu", holder, counter, {{"display_name_len", 12}}))
        placed = true;
    }
    cell->set_x((screen_width() - layout_width(cell)) / 2);
    cell->set_y((n - 1) * layout_height(cell));
    // A cell joins the group only when at least one slot was filled; an empty one is discarded so
    // that it adds no height.
    if (placed) {
      parent->insert(cell);
      any = true;
    } else {
      tui::tui_removeSelf(cell);
    }
  }
  parent->set_isVisible(any);
}

// Fits a background bar to the group and sets its caption right above it. The bar goes into the
// group's parent, because inside the group it would be counted by group_height.
void PackList::list_bg_insert(const engine::GroupPtr& parent, const engine::DisplayObjectPtr& caption,
                              const std::string& status) {
  if (!parent) return;
  auto holder = parent->parent();
  if (caption) caption->toFront();
  const std::string key = id_of(parent);
  auto it = bars_.find(key);
  // One bar is kept per group id, and later calls only move, resize and show or hide it.
  if (it == bars_.end()) {
    auto [bar, cap] = common::flexbar::newVertical({"list_center.png", "list_top.png", "list_bottom.png"});
    if (holder) {
      holder->insert(bar);
      holder->insert(cap);
    }
    bar->setBack();
    // A new bar is inserted above what is already in the holder, so all captions are raised again,
    // not just this group's.
    for (const char* id : {"lbl_unlock_title", "lbl_locked_title", "lbl_moregame_title"})
      if (auto c = node(id)) c->toFront();
    it = bars_.emplace(key, Bar{bar, cap}).first;
  }
  const double h = group_height(parent);
  // The position given is the bar's centre: a group at y 200 with a height of 480 puts it at 440.
  it->second.bar->setPosition(parent->x() + screen_width() / 2, parent->y() + h / 2);
  it->second.bar->setHeight(h);
  if (caption) {
    // The caption's x is shifted relative to its present value, hence only on creation; its y is
    // set afresh each time.
    if (status == "create") caption->set_x(caption->x() + screen_width() / 2 - parent->contentWidth() / 2);
    caption->set_y(parent->y() - layout_height(caption));
  }
  const bool visible = parent->isVisible();
  show(it->second.bar, visible);
  show(it->second.cap, visible);
  show(caption, visible);
}

// ------------------------------------------------------------------ touches

void PackList::set_cell_pressed(const engine::DisplayObjectPtr& cell, bool pressed) {
  cell->set_alpha(pressed ? 0.8 : 1);
  show(tui::tui_all(cell, "btn_stage_normal"), !pressed);
  show(tui::tui_all(cell, "btn_stage_pressed"), pressed);
}

// Follows one touch from press to release. The cell takes the focus at "began", and a drag beyond
// kTouchSlop on either axis passes it to the scroll view, so that scrolling does not open a stage.
// While clicks are disabled the touch is consumed without effect.
bool PackList::onTUIStageEvent(const engine::TouchEvent& event, const engine::DisplayObjectPtr& cell) {
  if (!cell || (host_.click_disabled && host_.click_disabled())) return true;
  auto& touch = engine::Runtime::current().service<engine::Touch>();
  if (event.phase == "began") {
    touch.set_focus(cell, event.id);
    set_cell_pressed(cell, true);
    return true;
  }
  if (event.phase == "moved") {
    if (std::abs(event.x - event.xStart) > kTouchSlop || std::abs(event.y - event.yStart) > kTouchSlop) {
      set_cell_pressed(cell, false);
      // From now on the touch belongs to the list: it scrolls and opens nothing.
      if (view_) view_->takeFocus(event);
    }
    return true;
  }
  if (event.phase == "ended" || event.phase == "cancelled") {
    if (view_) view_->stopScrolling();
    set_cell_pressed(cell, false);
    // Focus is released only if this cell still holds it, so another holder is not disturbed.
    if (touch.focus(event.id) == cell) touch.release_focus(event.id);
    tiltmoss::mgr_audio::playSound("click");
    auto id = engine::to_int<int>(engine::field(cell->fields, "stageid"));
    if (id)
      click_stage_button(
          {{"stageid", *id}, {"time", 500}, {"timeopen", 500}, {"timeclose", 500}, {"effect", "fromRight"}});
  }
  return true;
}

// Opens a stage in one of three ways: a locked stage is unlocked first, stage 1 goes straight into
// the game while "_tour_finish" is absent, and other stages open their level page. Clicks are
// turned off at the start so that a second tap cannot begin another scene change.
void PackList::click_stage_button(json p) {
  if (host_.click_disabled && host_.click_disabled()) return;
  if (host_.set_click_disabled) host_.set_click_disabled(true);
  const int id = engine::to_int<int>(engine::field(p, "stageid")).value_or(0);
  const double time = engine::to_number(engine::field(p, "time")).value_or(500);
  // The next step waits for the banner to slide out, or runs at once if the host has no such hook.
  // The steps passed in hold copies and not this, so they do not depend on the list still
  // existing.
  auto slide_then = [this, time](std::function<void()> then) {
    if (host_.hide_scene_banner)
      host_.hide_scene_banner(time, std::move(then));
    else
      then();
  };
  tiltmoss::Handover::Call refresh;
  std::weak_ptr<PackList> weak = weak_from_this();
  if (lv::get_stage_locked(id)) {
    lv::set_stage_unlock(id);
    const auto& levels = lv::get_stage_levelids(id);
    // The first level is unlocked together with the stage, so the stage has a level to play when
    // it opens.
    if (!levels.empty()) lv::set_level_unlock(levels.front());
    refresh = [weak, id](const json&) {
      // Passing the id twice removes the old locked cell and then scrolls to the new unlocked one.
      if (auto s = weak.lock()) s->reload_puzzle_list(id, id);
    };
  } else if (id == 1 && engine::is_absent(tiltmoss::get_app_value("_tour_finish"))) {
    lv::set_current_levelid(1);
    slide_then([] { screens::goto_scene(game_scene(), "scn_game"); });
    return;
  } else {
    refresh = [weak, id](const json&) {
      if (auto s = weak.lock()) s->reload_puzzle_list(-1, id);
    };
  }
  // The refresh does nothing once the list (with its menu) has been destroyed.
  tiltmoss::Handover handover;
  handover.set_call("callopen", tiltmoss::guarded(weak_from_this(), refresh));
  // This has to be set before the lambda below copies p, or the next scene would not receive it.
  p["gamestage"] = id;
  slide_then(
      [p, handover] { screens::goto_scene("main.scn_stage_levels", "scn_stage_levels__1", p, handover); });
  // The begin event is tracked once per stage, remembered under a key such as "stage_begin_3". The
  // tour route returns earlier and does not get here.
  const std::string key = "stage_begin_" + std::to_string(id);
  if (engine::is_absent(tiltmoss::get_app_value(key))) {
    tiltmoss::set_app_value(key, 1);
    tiltmoss::mgr_gta::trackevent_stage_begin(id);
  }
}

// ------------------------------------------------------------------ refreshing and scrolling

void PackList::reload_puzzle_list(int locked_stageid, int unlock_stageid) {
  if (locked_stageid > 0) {
    if (auto cell = list_get_cell(group("grp_locked"), locked_stageid)) tui::tui_removeSelf(cell);
  }
  list_insert("unlock");
  if (locked_stageid != -1) scroll_to_stage(unlock_stageid);
}

// Empties the locked group and fills it again. Without this, a stage unlocked elsewhere would keep
// its old locked cell as well as getting a new unlocked one.
void PackList::remove_puzzle_list() {
  const auto ids = lv::get_stage_ids();
  const int total = lv::get_total_stage_count();
  auto locked = group("grp_locked");
  for (int i = 1; i <= total && i <= static_cast<int>(ids.size()); ++i)
    if (auto cell = list_get_cell(locked, ids[i - 1])) tui::tui_removeSelf(cell);
  reload_puzzle_list(-1, total);
}

// Does nothing for a stage without a cell. Unless a time is given, the duration depends on the
// distance, as worked out by scroll_target.
void PackList::scroll_to_stage(int stageid, std::optional<double> time) {
  auto cell = find_cell(stageid);
  if (!cell || !view_) return;
  ScrollTarget t = scroll_target(cell->y(), layout_height(cell), view_->height(), view_->scrollHeight(),
                                 view_->getContentPosition().y, screen_height());
  view_->scrollToPosition(std::nullopt, t.y, time.value_or(t.time_ms));
}

void PackList::on_xbar(double h) {
  // A bottom padding other than 0 shows that the view was already adjusted, so it is not shrunk
  // twice.
  if (!view_ || view_->bottomPadding() != 0) return;
  view_->setViewHeight(view_->height() - h - 20);
  view_->setTopPadding(h - 50);
  view_->setBottomPadding(h - 100);
  // The content moves by the same amount as the top padding. For h = 150 the view loses 170 in
  // height, the paddings become 100 and 50, and the content moves by 100 at once.
  view_->scrollToPosition(std::nullopt, view_->getContentPosition().y + h - 50, 0);
}

}  // namespace game::pack_list

namespace game::pack_list {

// Turns input back on after a scene change. Without params it waits 500 ms, scrolls to the current
// stage and only then enables clicks; with params it scrolls to openstage, if given, and enables
// them immediately.
void PackList::on_enter(const json& event) {
  auto enable = [this] {
    if (host_.set_click_disabled) host_.set_click_disabled(false);
  };
  if (host_.set_click_disabled) host_.set_click_disabled(true);
  if (!event.contains("params")) {
    // The timer may fire after the list is gone, so it holds a weak reference; the enable lambda
    // captures this and is used only within this call.
    std::weak_ptr<PackList> weak = weak_from_this();
    engine::timer::performWithDelay(500, [weak](const engine::TimerEvent&) {
      auto self = weak.lock();
      if (!self) return;
      if (auto stage = lv::get_current_stageid()) self->scroll_to_stage(*stage);
      if (self->host_.set_click_disabled) self->host_.set_click_disabled(false);
    });
    return;
  }
  if (auto open = engine::to_int<int>(engine::field(event["params"], "openstage"))) scroll_to_stage(*open);
  enable();
}

// Fetches the list stored on the scene's view under "pack_list"; a null scene gives null.
PackListPtr attached(const engine::ScenePtr& scene) {
  if (!scene) return nullptr;
  return scene->view()->attachment<PackList>("pack_list");
}

}  // namespace game::pack_list
