/*
 * Shows a stage's levels on pages that slide sideways, where a drag turns the page and a tap
 * starts a level. Before the screen enters, bind_page_slide fills the pages, moves the strip
 * "grp_page" to the page of the current level and attaches the touch listeners. Those of the level
 * buttons and of the background lead to do_page_slide, which follows the finger, asks the rules at
 * the top for the outcome and animates the strip. load_page_levels sets the page count and current
 * page that dragging and the dots rely on, so it has to run first. Both exits pass through
 * leave_to.
 */
#include "main/scn_stage_levels.h"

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
#include "tiltmoss/progress/mgr_level.h"
#include "tiltmoss/tiltmoss_public.h"
#include "tiltmoss/ui/mgr_audio.h"
#include "tiltmoss/ui/mgr_tui.h"

namespace game::scn_stage_levels {

namespace tui = tiltmoss::mgr_tui;
namespace lv = tiltmoss::mgr_level;
using engine::json;

// ------------------------------------------------------------------ the rules

std::optional<double> drag_offset(double dx, double width, int curr_page, int page_count) {
  // No value means the finger is still within the tap slop, which the caller treats as not moved.
  if (std::abs(dx) <= kTapSlop) return std::nullopt;
  // At either end the answer is 0 rather than no value: the strip stays put, yet the gesture
  // counts as a drag and will not start a level.
  if ((dx > 0 && curr_page <= 1) || (dx < 0 && curr_page >= page_count)) return 0.0;
  return std::clamp(dx, -width, width);
}

// The slide time shrinks with the distance already dragged: at width 320 and dx 200, 120 of 320
// remain, so it takes 0.375 of kSlideMs.
SwipeOutcome decide_swipe(double dx, double elapsed_process_ms, double width, int curr_page, int page_count) {
  SwipeOutcome out;
  // A drag longer than the page leaves nothing to slide: the slide takes no time rather than a
  // negative one.
  out.duration_ms = width > 0 ? std::max(0.0, kSlideMs * (width - std::abs(dx)) / width) : 0.0;
  // A quick swipe has its own fixed threshold, while a slow drag must pass half the page: at width
  // 320, 161 turns it and 160 does not.
  const double threshold = elapsed_process_ms < kQuickSwipeMs ? kQuickSwipeThreshold : width / 2;
  if (dx > threshold && curr_page > 1)
    out.kind = SwipeOutcome::ToPrevious;
  else if (dx < -threshold && curr_page + 1 <= page_count)
    out.kind = SwipeOutcome::ToNext;
  // When no neighbouring page exists or the drag was too short, kind keeps its initial value.
  return out;
}

PageDots page_dots(int curr_page, int page_count, double parent_width, double screen_width) {
  PageDots d;
  // The dots stand 21 to each side of the parent's centre: a width of 200 gives 79 and 121.
  d.dot1_x = parent_width / 2 - 21;
  d.dot2_x = parent_width / 2 + 21;
  // With one page or none the three visibility flags keep their defaults, and only the marker's
  // position is set.
  if (page_count <= 1) {
    d.curr_x = screen_width / 2;
    return d;
  }
  // The marker takes the place of the current page's dot, so just the other dot is shown. Every
  // page after the first uses the second place.
  if (curr_page <= 1) {
    d.dot2 = d.curr = true;
    d.curr_x = d.dot1_x;
  } else {
    d.dot1 = d.curr = true;
    d.curr_x = d.dot2_x;
  }
  return d;
}

// ------------------------------------------------------------------ the screen

namespace {

void show(const engine::DisplayObjectPtr& obj, bool visible) {
  if (obj) obj->set_isVisible(visible);
}

engine::DisplayObjectPtr child_of(const engine::DisplayObjectPtr& obj, const std::string& id) {
  // Passing null through lets lookups be chained without a check at each level.
  return obj ? tui::tui_all(obj, id) : nullptr;
}

int children_count(const engine::DisplayObjectPtr& obj) {
  if (!obj || !obj->isGroup()) return 0;
  return std::static_pointer_cast<engine::Group>(obj)->numChildren();
}

double screen_width() {
  return engine::display::contentWidth();
}
double screen_height() {
  return engine::display::contentHeight();
}

// A node's laid-out width, else what it shows.
double layout_width(const engine::DisplayObjectPtr& obj) {
  if (!obj) return 0;
  if (auto* n = tui::node(obj); n && n->tui_content_width) return *n->tui_content_width;
  return obj->contentWidth();
}

void set_box(const engine::DisplayObjectPtr& obj, double w, double h) {
  if (!obj) return;
  // A node with its own setSize is resized through that alone; width and height are set directly
  // just for the others.
  if (auto* n = tui::node(obj); n && n->setSize) {
    n->setSize(w, h);
    return;
  }
  obj->set_width(w);
  obj->set_height(h);
}

// Moves obj so that the centre of what it shows stands at (cx, cy) of its parent.
void centre_at(const engine::DisplayObjectPtr& obj, double cx, double cy) {
  auto* parent = obj->parent();
  if (!parent) return;
  engine::Bounds b = obj->contentBounds();
  // Bounds are in content coordinates, so the centre is converted to the parent's before
  // comparing. Adding the difference to x and y works for any anchor: a centre seen at 150 and
  // wanted at 160 moves obj by 10.
  engine::Point now = parent->contentToLocal((b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2);
  obj->set_x(obj->x() + cx - now.x);
  obj->set_y(obj->y() + cy - now.y);
}

// The bottom edge of what obj shows, in its parent's coordinates.
double bottom_of(const engine::DisplayObjectPtr& obj) {
  auto* parent = obj->parent();
  engine::Bounds b = obj->contentBounds();
  return parent ? parent->contentToLocal(b.xMin, b.yMax).y : b.yMax;
}

std::string scene_of_game() {
  return roundwork::game_path() + ".scn_game";
}

}  // namespace

ScnStageLevels::ScnStageLevels(std::string name) : screens::Screen(std::move(name)) {}

// The listeners and slide callbacks capture this weak pointer, so they do not keep the screen
// alive.
std::weak_ptr<ScnStageLevels> ScnStageLevels::me() const {
  return std::static_pointer_cast<ScnStageLevels>(self().lock());
}

void ScnStageLevels::declare() {
  tiltmoss::ad_set_banner(self().lock(), true, "map");
}

void ScnStageLevels::on_create(const json&) {
  if (!load_layout(kLayout, 500, view())) return;
  // Needs the loaded layout, since the corner's node is looked up in it.
  tiltmoss::ad_set_morecorner(self().lock(), true, "map", nullptr, node("grp_morecorner"));
  mod_game_utils::set_smarty_640_768(node("spr_banner_foot_640"), node("spr_banner_foot"));
}

void ScnStageLevels::on_will_enter(const json& event) {
  // Hidden before the screen enters, so that on_enter can bring it in.
  if (auto bar = node("grp_pop_banner")) mod_game_utils::hide_scene_banner_on_create(bar);
  const json& params = params_of(event);
  // Without a stage in the parameters the previous one is kept.
  gamestage = engine::to_int<int>(engine::field(params, "gamestage")).value_or(gamestage);
  params_time = engine::to_number(engine::field(params, "time")).value_or(500);
  if (auto bg = node("bg")) bg->set_isVisible(false);
  bind_page_slide();
  set_title();
}

void ScnStageLevels::on_enter(const json&) {
  b_click_disable = false;
  if (auto bar = node("grp_pop_banner")) mod_game_utils::show_scene_banner({bar, 500});
  handed_over().run("callopen");
  // Until now only the current page was visible. The other filled pages must be shown too, or a
  // drag would pull in an empty area; on_exit hides them again.
  show_level_pages();
  tiltmoss::show_rate_message_screen_ad(self().lock(), "map");
}

void ScnStageLevels::on_exit(const json&) {
  hide_level_pages();
}

void ScnStageLevels::on_destroy(const json&) {
  if (page_trans_) engine::transition::cancel(page_trans_);
  if (mask_rect_) mask_rect_->removeSelf();
  // The remembered positions, sizes and listener records belong to the nodes of this layout.
  // Clearing them makes the next bind_page_slide measure and attach afresh.
  mask_rect_.reset();
  basex_.reset();
  pagenum_origin_.reset();
  page_bg_size_.reset();
  touch_listener_bound_ = false;
  listening_.clear();
  focused_.reset();
}

void ScnStageLevels::on_click(const std::string& id, const tui::TuiEvent&) {
  // Level buttons are not handled here: their taps arrive through do_page_slide, which can tell
  // them from drags.
  if (id != "btn_close") return;
  tiltmoss::mgr_audio::playSound("click");
  b_click_disable = true;
  click_close_button();
}

void ScnStageLevels::leave_to(const std::string& scene, const std::string& options_name, const json& params) {
  // Captures copies, because it is handed to the banner's slide as a callback and the caller's
  // arguments may be gone when it runs. Without a banner it runs at once.
  auto go = [scene, options_name, params] { screens::goto_scene(scene, options_name, params); };
  if (auto bar = node("grp_pop_banner"))
    mod_game_utils::hide_scene_banner({bar, params_time, go});
  else
    go();
}

void ScnStageLevels::click_close_button() {
  leave_to("scn_mainmenu", "scn_mainmenu", {{"time", params_time}, {"openstage", gamestage}});
}

void ScnStageLevels::click_unlock_button(int levelid) {
  // Drops further taps once a way out has been chosen.
  if (b_click_disable) return;
  b_click_disable = true;
  tiltmoss::mgr_audio::playSound("click");
  // The game scene gets null parameters, so the chosen level has to be stored before leaving.
  lv::set_current_levelid(levelid);
  leave_to(scene_of_game(), "scn_game", nullptr);
}

void ScnStageLevels::set_title() {
  if (auto title = node("lbl_poptitle")) {
    if (auto* n = tui::node(title); n && n->setText) n->setText(lv::get_stage_name(gamestage));
  }
}

// ------------------------------------------------------------------ pages

void ScnStageLevels::fill_item(const engine::DisplayObjectPtr& item, int number, int levelid, int current,
                               int page, bool listen) {
  const std::string text = std::to_string(number);
  for (const char* id : {"lbl_locked_level", "lbl_unlock_level"}) tui::set_child_text(item, id, text);
  auto unlock = child_of(item, "btn_unlock");
  auto selected = child_of(item, "btn_selected");
  // Both marks are cleared first, so refilling an item that used to be current leaves no old mark
  // behind.
  show(selected, false);
  show(child_of(item, "spr_level_selected"), false);
  const bool locked = lv::get_level_locked(levelid);
  show(child_of(item, "spr_locked"), locked);
  show(child_of(item, "lbl_locked_level"), locked);
  show(unlock, !locked);
  show(child_of(item, "lbl_unlock_level"), !locked);
  // A locked current level neither gets the mark nor chooses the page; the page then stays as the
  // caller set it.
  if (!locked && levelid == current) {
    curr_pageid_ = page;
    show(selected, true);
    show(child_of(item, "spr_level_selected"), true);
  }
  for (const auto& button : {unlock, selected}) {
    if (!button) continue;
    // Renewed on each fill, whereas the listener is attached once. The listener reads the id at
    // the time of the tap, so another stage can reuse the same buttons.
    button->fields["levelid"] = levelid;
    if (!listen) continue;
    const bool bound =
        std::any_of(listening_.begin(), listening_.end(), [&](const auto& w) { return w.lock() == button; });
    if (bound) continue;
    listening_.push_back(button);
    std::weak_ptr<ScnStageLevels> weak = me();
    // A strong pointer here would make the button own itself through its listener and never be
    // freed.
    std::weak_ptr<engine::DisplayObject> wb = button;
    button->add_touch_listener([weak, wb](const engine::TouchEvent& e) {
      auto s = weak.lock();
      return s ? s->do_page_slide(e, wb.lock()) : true;
    });
  }
}

void ScnStageLevels::load_page_levels(int stage) {
  auto info = lv::get_stage_info(stage);
  const int n = info ? info->levelcount : 0;
  const auto& ids = lv::get_stage_levelids(stage);
  const int cur = lv::get_stage_current_levelid(stage).value_or(0);
  int k = 0;
  page_count_ = 0;
  // Page 1 is the fallback; fill_item replaces it when it meets the unlocked current level.
  curr_pageid_ = 1;
  // k runs on across pages: with 12 items a page, the first item of page 2 is level 13, ids[12].
  // The loop ends with the levels, so 20 of them give a page count of 2.
  for (int p = 1; p <= kMaxPages && k < n && k < static_cast<int>(ids.size()); ++p) {
    auto page = node("level_page_" + std::to_string(p));
    if (!page) break;
    page_count_ = p;
    auto rows = child_of(page, "grp_item");
    const int row_count = children_count(rows);
    for (int r = 1; r <= row_count && k < n; ++r) {
      auto row = child_of(rows, "grp_item" + std::to_string(r));
      const int cols = children_count(row);
      for (int c = 1; c <= cols && k < n && k < static_cast<int>(ids.size()); ++c) {
        auto item = child_of(row, "item" + std::to_string(c));
        if (!item) continue;
        ++k;
        fill_item(item, k, ids[k - 1], cur, p, true);
      }
    }
  }
  if (auto strip = node("grp_page")) {
    // Remembered once, because the strip is moved right after and a later load would otherwise
    // start from the shifted place. With base 0 and width 320, page 2 puts the strip at -320.
    if (!basex_) basex_ = strip->x();
    strip->set_x(*basex_ - (curr_pageid_ - 1) * screen_width());
  }
  hide_level_pages();
}

void ScnStageLevels::load_stage_levels(int stage) {
  auto info = lv::get_stage_info(stage);
  const int n = info ? info->levelcount : 0;
  const auto& ids = lv::get_stage_levelids(stage);
  const int cur = lv::get_stage_current_levelid(stage).value_or(0);
  auto rows = root() && root()->isGroup() ? std::static_pointer_cast<engine::Group>(root()) : nullptr;
  engine::DisplayObjectPtr grid;
  // Searches only the root's direct children, because each page holds a "grp_item" of its own.
  for (int i = 0; rows && i < rows->numChildren(); ++i) {
    auto* cn = tui::node(rows->child(i));
    if (cn && cn->id == "grp_item") grid = rows->child(i);
  }
  int k = 0;
  for (int r = 1; grid && r <= children_count(grid) && k < n; ++r) {
    auto row = child_of(grid, "grp_item" + std::to_string(r));
    for (int c = 1; c <= children_count(row) && k < n && k < static_cast<int>(ids.size()); ++c) {
      auto item = child_of(row, "item" + std::to_string(c));
      if (!item) continue;
      ++k;
      fill_item(item, k, ids[k - 1], cur, 1, false);
    }
  }
}

void ScnStageLevels::hide_level_pages() {
  auto strip = node("grp_page");
  // Counts the strip's children rather than the filled pages, so pages left without levels are
  // hidden as well; show_level_pages goes no further than the filled ones.
  for (int i = 1; i <= children_count(strip); ++i) {
    auto page = node("level_page_" + std::to_string(i));
    if (!page) break;
    page->set_isVisible(i == curr_pageid_);
  }
}

void ScnStageLevels::show_level_pages() {
  for (int i = 1; i <= page_count_; ++i) show(node("level_page_" + std::to_string(i)), true);
}

void ScnStageLevels::bind_page_slide() {
  // Comes first, since the page count chosen here decides the layout below.
  load_page_levels(gamestage);
  auto pagenum = node("grp_pagenum");
  auto page_bg = node("spr_page_bg");
  // The laid-out position and size are taken once, before they are altered. Measured anew on each
  // call, a height of 400 would grow to 430 and then 460.
  if (!pagenum_origin_ && pagenum) pagenum_origin_ = engine::Point{pagenum->x(), pagenum->y()};
  if (!page_bg_size_ && page_bg)
    page_bg_size_ = std::make_pair(page_bg->contentWidth(), page_bg->contentHeight());
  auto touch = node("grp_touch");
  if (touch) {
    // Takes touches while it shows nothing: hidden but hit-testable, so that no frame spends
    // time blending a nearly transparent screen-sized rectangle.
    touch->set_alpha(0.01);
    touch->set_isVisible(false);
    touch->set_isHitTestable(true);
    touch->set_width(screen_width());
  }
  const double W = screen_width(), H = screen_height();
  if (page_count_ > 1) {
    if (page_bg && page_bg_size_) {
      set_box(page_bg, page_bg_size_->first, page_bg_size_->second + 30);
      centre_at(page_bg, W / 2, H / 2 + 5);
      // Placed after the background has been resized and centred, as its bottom edge is read from
      // the current bounds.
      if (pagenum) pagenum->set_y(bottom_of(page_bg) - 35);
    }
    // The flag keeps repeated calls from adding a second listener, which would handle each touch
    // twice.
    if (touch && !touch_listener_bound_) {
      touch_listener_bound_ = true;
      std::weak_ptr<ScnStageLevels> weak = me();
      std::weak_ptr<engine::DisplayObject> wt = touch;
      touch->add_touch_listener([weak, wt](const engine::TouchEvent& e) {
        auto s = weak.lock();
        return s ? s->do_page_slide(e, wt.lock()) : true;
      });
    }
  } else {
    // Undoes the taller layout that an earlier stage with several pages may have left.
    if (pagenum && pagenum_origin_) pagenum->set_y(pagenum_origin_->y);
    if (page_bg && page_bg_size_) {
      set_box(page_bg, page_bg_size_->first, page_bg_size_->second);
      centre_at(page_bg, W / 2, H / 2 - 9);
    }
  }
  change_page_num();
}

void ScnStageLevels::change_page_num() {
  auto d1 = node("spr_page_1"), d2 = node("spr_page_2"), curr = node("spr_page_curr");
  const PageDots dots =
      page_dots(curr_pageid_, page_count_, layout_width(node("grp_pagenum")), screen_width());
  if (d1) {
    d1->set_x(dots.dot1_x);
    d1->set_isVisible(dots.dot1);
  }
  if (d2) {
    d2->set_x(dots.dot2_x);
    d2->set_isVisible(dots.dot2);
  }
  if (curr) {
    curr->set_x(dots.curr_x);
    curr->set_isVisible(dots.curr);
  }
}

bool ScnStageLevels::do_page_slide(const engine::TouchEvent& event, const engine::DisplayObjectPtr& object) {
  // The listener's weak reference has expired, so there is nothing left to act on.
  if (!object) return true;
  auto& rt = engine::Runtime::current();
  auto& touch = rt.service<engine::Touch>();
  const double W = screen_width();
  const double dx = event.x - event.xStart;
  auto strip = node("grp_page");
  if (event.phase == "began") {
    touch.set_focus(object, event.id);
    focused_ = object;
    moved_ = false;
    // The strip's position at the start of the touch is the base for the drag and for the slide
    // that ends it.
    if (strip) page_ox_ = strip->x();
    touch_start_process_ms_ = rt.process_ms();
    return true;
  }
  // Later phases count only for the object that began the gesture.
  if (focused_.lock() != object) return true;
  if (event.phase == "moved") {
    auto offset = drag_offset(dx, W, curr_pageid_, page_count_);
    if (!offset) return true;
    // Stays set until the release, so a finger that returns to its starting point does not start a
    // level.
    moved_ = true;
    if (strip && page_count_ > 1) strip->set_x(page_ox_ + *offset);
    return true;
  }
  if (event.phase != "ended" && event.phase != "cancelled") return true;
  // Released before the outcome is chosen, so every path below leaves the focus free.
  touch.release_focus(event.id);
  focused_.reset();
  const bool item = object != node("grp_touch");
  if (item && !moved_) {
    // A release after moving within the slop is still a tap.
    auto id = engine::to_int<int>(engine::field(object->fields, "levelid"));
    if (id) click_unlock_button(*id);
    return true;
  }
  // Touches are blocked before the slide starts, so no new drag can take a half-way position as
  // its base. The done callback lifts the block.
  locked_page_slide();
  moved_ = false;
  const SwipeOutcome out =
      decide_swipe(dx, rt.process_ms() - touch_start_process_ms_, W, curr_pageid_, page_count_);
  std::weak_ptr<ScnStageLevels> weak = me();
  auto done = [weak] {
    if (auto s = weak.lock()) s->unlock_page_slide();
  };
  switch (out.kind) {
    case SwipeOutcome::ToPrevious:
      page_slide_toleft(out.duration_ms, done);
      // The page number changes as the slide starts, so the dots switch at once. The slide's
      // target comes from page_ox_ and does not depend on it.
      --curr_pageid_;
      change_page_num();
      break;
    case SwipeOutcome::ToNext:
      page_slide_toright(out.duration_ms, done);
      ++curr_pageid_;
      change_page_num();
      break;
    case SwipeOutcome::Restore:
      page_slide_restore(out.duration_ms, done);
      break;
  }
  return true;
}

void ScnStageLevels::slide_page_to(double x, double proc_time, std::function<void()> proc_done) {
  auto strip = node("grp_page");
  if (!strip) {
    // The callback must run even with nothing to slide, or the mask would go on blocking touches.
    if (proc_done) proc_done();
    return;
  }
  // Two transitions would otherwise both drive the strip's x.
  if (page_trans_) engine::transition::cancel(page_trans_);
  engine::TweenParams p;
  p.time = proc_time;
  p.transition = "outQuad";
  p.set("x", x);
  p.onComplete = [proc_done](const engine::DisplayObjectPtr&) {
    if (proc_done) tiltmoss::mod_utils::scall(proc_done);
  };
  page_trans_ = engine::transition::to(strip, p);
}

// Goes to the next page, so the strip itself moves left: from 0 to -320 at width 320. Measured
// from the start of the touch, the target does not include the distance dragged.
void ScnStageLevels::page_slide_toright(double proc_time, std::function<void()> proc_done) {
  slide_page_to(page_ox_ - screen_width(), proc_time, std::move(proc_done));
}

void ScnStageLevels::page_slide_toleft(double proc_time, std::function<void()> proc_done) {
  slide_page_to(page_ox_ + screen_width(), proc_time, std::move(proc_done));
}

void ScnStageLevels::page_slide_restore(double proc_time, std::function<void()> proc_done) {
  slide_page_to(page_ox_, proc_time, std::move(proc_done));
}

void ScnStageLevels::locked_page_slide() {
  // Created on first use and kept for later slides; on_destroy removes it.
  if (!mask_rect_) {
    mask_rect_ = engine::Rect::create(screen_width(), screen_height());
    mask_rect_->set_anchorX(0);
    mask_rect_->set_anchorY(0);
    mask_rect_->setFillColor(0, 0, 0);
    mask_rect_->set_alpha(0.01);
    // It only swallows touches: hidden, and hit-testable while a page slides.
    mask_rect_->set_isVisible(false);
    // Returning true marks the event as handled, which keeps it from the objects beneath.
    mask_rect_->add_touch_listener([](const engine::TouchEvent&) { return true; });
    mask_rect_->add_tap_listener([](const engine::TapEvent&) { return true; });
    view()->insert(mask_rect_);
  }
  // Raised each time, in case something was inserted above it since the last slide.
  mask_rect_->toFront();
  mask_rect_->set_isHitTestable(true);
}

void ScnStageLevels::unlock_page_slide() {
  if (mask_rect_) mask_rect_->set_isHitTestable(false);
}

}  // namespace game::scn_stage_levels
