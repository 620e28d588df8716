/*
 * Slides the header away and back, lays out banners and footers, cuts image sheets by key size and
 * keeps one scene background. What must outlive a call sits in one module record reached through
 * st(), except image sheets, which go into the store of mgr_res. The layout code measures an
 * object first and then shifts it by a difference, so it need not know the object's anchor or its
 * parent's position. Hiding leaves the header invisible with alpha 0, and showing reads that
 * visibility to decide whether a slide is needed. A game's loader must be registered before
 * load_custom_game_module can find it.
 */
#include "game/mod_game_utils.h"

#include <algorithm>
#include <map>
#include <set>

#include "engine/display.h"
#include "engine/files.h"
#include "engine/runtime.h"
#include "engine/stage.h"
#include "engine/transition.h"
#include "engine/widget_button.h"
#include "game/roundwork.h"
#include "tiltmoss/core/log.h"
#include "tiltmoss/core/mod_utils.h"
#include "tiltmoss/core/run.h"
#include "tiltmoss/core/syscfg.h"
#include "tiltmoss/ui/mgr_res.h"
#include "tiltmoss/ui/mgr_tui.h"

namespace game::mod_game_utils {
namespace {

struct State : tiltmoss::ModuleState {
  static constexpr const char* kName = "mod_game_utils";
  // Set by show_scene_bg; while it is non-null no second background is made.
  engine::DisplayObjectPtr game_bg;
  // Registering a name again replaces its loader, but a name already in loaded_modules is not run
  // again.
  std::map<std::string, std::function<void()>> game_modules;
  std::set<std::string> loaded_modules;
};
State& st() {
  return tiltmoss::tk_require<State>();
}

// An empty function is skipped here, so the banner code can pass on an unset callback without
// checking it.
void call_back(const std::function<void()>& fn) {
  if (fn) tiltmoss::mod_utils::scall(fn);
}

// A field that holds something other than a number is passed over, and the displayed height is
// used.
double laid_out_height(const engine::DisplayObject& obj) {
  if (auto* n = tiltmoss::mgr_tui::node(&obj); n && n->tui_content_height) return *n->tui_content_height;
  const engine::json& h = engine::field(obj.fields, "tui_content_height");
  return h.is_number() ? h.get<double>() : obj.contentHeight();
}

bool starts_with(const std::string& s, const char* prefix) {
  return s.rfind(prefix, 0) == 0;
}

// An object without a layout node gives an empty id, which matches none of the prefixes tested
// below.
std::string id_of(const engine::DisplayObjectPtr& obj) {
  auto* n = tiltmoss::mgr_tui::node(obj);
  return n ? n->id : "";
}

// obj's box in content-area coordinates: a layout group's box starts at its origin and has
// its laid-out size, whatever its children show; for other objects (buttons included) it is
// what they show. Ancestors are taken as unscaled.
engine::Bounds box_of(const engine::DisplayObjectPtr& obj) {
  auto* n = tiltmoss::mgr_tui::node(obj);
  // Both laid-out sizes are needed; with one missing the shown bounds are used instead.
  if (obj->isGroup() && !dynamic_cast<engine::widget::Button*>(obj.get()) && n && n->tui_content_width &&
      n->tui_content_height) {
    engine::Point o = obj->localToContent(0, 0);
    return {o.x, o.y, o.x + *n->tui_content_width, o.y + *n->tui_content_height};
  }
  return obj->contentBounds();
}

// Moves obj so that its box has its left (or right) edge, its top or its vertical centre at
// the given content-area coordinates; nullopt leaves that edge alone.
void move_box(const engine::DisplayObjectPtr& obj, std::optional<double> left, std::optional<double> top,
              std::optional<double> right = std::nullopt, std::optional<double> centre_y = std::nullopt) {
  // The box is measured once, before any shift. A box from 20 to 60 with left 5 moves x by -15.
  // Give left or right, and top or centre_y, but not both of a pair, because their shifts would
  // add up.
  engine::Bounds b = box_of(obj);
  if (left) obj->set_x(obj->x() + *left - b.xMin);
  if (right) obj->set_x(obj->x() + *right - b.xMax);
  if (top) obj->set_y(obj->y() + *top - b.yMin);
  if (centre_y) obj->set_y(obj->y() + *centre_y - (b.yMin + b.yMax) / 2);
}

// The node's file size (its first two numbers) when it has one, else its content size.
std::pair<double, double> size_of(const engine::DisplayObjectPtr& obj) {
  if (auto* n = tiltmoss::mgr_tui::node(obj); n && n->tui_size.is_array() && n->tui_size.size() >= 2 &&
                                              n->tui_size[0].is_number() && n->tui_size[1].is_number())
    return {n->tui_size[0].get<double>(), n->tui_size[1].get<double>()};
  return {obj->contentWidth(), obj->contentHeight()};
}

}  // namespace

void init() {}

void hide_scene_banner(const BannerOptions& o) {
  if (!o.obj) {
    call_back(o.callback);
    return;
  }
  // At height 80 the capture travels from y 0 to y -120, so it is fully above the edge before the
  // slide ends.
  const double d = 1.5 * laid_out_height(*o.obj);
  // Taken while the header still shows. Only this picture moves; the header keeps its position and
  // is just hidden.
  auto image = engine::display::capture(o.obj);
  o.obj->set_isVisible(false);
  o.obj->set_alpha(0);
  // With no picture to slide, the header is already hidden and the callback runs at once.
  if (!image) {
    call_back(o.callback);
    return;
  }
  // With a top-left anchor, y is the picture's top edge, so the slide distance can be used
  // directly as the target.
  image->set_anchorX(0);
  image->set_anchorY(0);
  image->set_x(0);
  image->set_y(0);
  // The callback is copied because the options may be gone when the slide ends. Completion and
  // cancelling share this function, so the capture is removed either way.
  auto done = [cb = o.callback](const engine::DisplayObjectPtr& img) {
    if (img) img->removeSelf();
    call_back(cb);
  };
  engine::TweenParams tp{.time = o.time, .transition = "outQuad", .values = {{"y", -d}}};
  tp.onComplete = done;
  tp.onCancel = done;
  engine::Runtime::current().service<engine::Transitions>().to(image, tp);
}

void hide_scene_banner(const engine::DisplayObjectPtr& header) {
  if (header) hide_scene_banner(BannerOptions{.obj = header});
}

void show_scene_banner(const BannerOptions& o) {
  if (!o.obj) {
    call_back(o.callback);
    return;
  }
  // Reset before the visibility test, so a header that is visible but displaced or faded is put
  // right even though no slide follows.
  o.obj->set_y(0);
  o.obj->set_alpha(1);
  if (o.obj->isVisible()) {
    call_back(o.callback);
    return;
  }
  o.obj->set_isVisible(true);
  // Starts just above the edge: at height 80 it runs from -80 to 0.
  o.obj->set_y(-laid_out_height(*o.obj));
  engine::TweenParams tp{.time = o.time, .transition = "outQuad", .values = {{"y", 0}}};
  tp.onComplete = [cb = o.callback](const engine::DisplayObjectPtr&) { call_back(cb); };
  engine::Runtime::current().service<engine::Transitions>().to(o.obj, tp);
}

void show_scene_banner(const engine::DisplayObjectPtr& header) {
  if (header) show_scene_banner(BannerOptions{.obj = header});
}

void hide_scene_banner_on_create(const BannerOptions& o) {
  if (!o.obj) return;
  o.obj->set_isVisible(false);
  o.obj->set_alpha(0);
}

void hide_scene_banner_on_create(const engine::DisplayObjectPtr& header) {
  hide_scene_banner_on_create(BannerOptions{.obj = header});
}

void set_smartbanner_height(const engine::DisplayObjectPtr& node, std::optional<double> height,
                            double extra) {
  if (!node) return;
  // Only an absent height asks the framework; an explicit 0 is kept.
  const double h = height ? *height : tiltmoss::mod_utils::get_smartbanner_height();
  // The larger of the two heights counts, so neither the shown content nor the laid-out box
  // reaches into the banner area.
  const double own = std::max(node->contentHeight(), laid_out_height(*node));
  // For content height 1136, banner 100, extra 10 and own height 60, y becomes 966.
  node->set_y(engine::display::contentHeight() - (h + extra) - own);
}

std::optional<LoadedSheet> load_imgesheet(const std::string& sheetpath, const std::string& keypath) {
  auto& cache = tiltmoss::mgr_res::storedResource();
  // A hit ignores keypath: the frame size of the first load stays with the sheet path. An entry
  // without a sheet counts as a miss.
  if (auto it = cache.find(sheetpath); it != cache.end() && it->second.sheet)
    return LoadedSheet{it->second.sheet, it->second.cnt, it->second.w};
  auto& files = engine::Runtime::current().files();
  const auto full = files.path_for(tiltmoss::mgr_res::getFileName(sheetpath), engine::Folder::Resource);
  if (!full || !engine::Files::exists(*full)) return std::nullopt;
  // Both images are made just to be measured, and are hidden so that they do not show before their
  // removal.
  auto sheet_img = tiltmoss::mgr_res::newImage(sheetpath);
  auto key_img = tiltmoss::mgr_res::newImage(keypath);
  sheet_img->set_isVisible(false);
  key_img->set_isVisible(false);
  const double sw = sheet_img->contentWidth(), sh = sheet_img->contentHeight();
  const double kw = key_img->contentWidth(), kh = key_img->contentHeight();
  sheet_img->removeSelf();
  key_img->removeSelf();
  // Guards the division below.
  if (kw <= 0 || kh <= 0) {
    tiltmoss::log::error("load_imgesheet: key image has no size", keypath);
    return std::nullopt;
  }
  // Frames are counted by area: a 272 x 136 sheet with a 68 x 68 key gives 36992 / 4624 = 8. A
  // fraction is dropped.
  const int n = static_cast<int>((sw * sh) / (kw * kh));
  auto sheet = engine::ImageSheet::create(*full, {{"width", kw}, {"height", kh}, {"numFrames", n}});
  if (!sheet) return std::nullopt;
  // Stored only after the sheet was made, so a failed load is tried again next time. The width
  // kept is that of the whole sheet, not of a frame.
  cache[sheetpath] = tiltmoss::mgr_res::StoredSheet{sheet, n, sw};
  return LoadedSheet{sheet, n, sw};
}

void show_scene_bg() {
  auto& s = st();
  if (s.game_bg) return;
  auto& stage = engine::display::getCurrentStage();
  auto bg = tiltmoss::mgr_res::newImage("images/bg.png", stage.root());
  bg->set_x(stage.contentCenterX());
  bg->set_y(stage.contentCenterY());
  // On a screen wider or taller than the picture (a tablet) it grows to cover the whole area.
  const double w = bg->contentWidth(), h = bg->contentHeight();
  if (w > 0 && h > 0) {
    // A 640 x 960 picture on a 768 x 1024 area needs 1.2 across and about 1.07 down, so 1.2 is
    // used. One factor for both axes keeps the proportions, and the 1.0 stops a larger picture
    // from shrinking.
    const double cover = std::max({1.0, stage.contentWidth() / w, stage.contentHeight() / h});
    bg->set_xScale(cover);
    bg->set_yScale(cover);
  }
  bg->toBack();
  s.game_bg = bg;
}

engine::DisplayObjectPtr game_bg() {
  return st().game_bg;
}

void set_smarty_640_768(const engine::DisplayObjectPtr& a, const engine::DisplayObjectPtr& b) {
  // With one of the pair missing, the other keeps its visibility.
  if (!a || !b) return;
  const bool narrow = engine::display::contentWidth() == 640;
  a->set_isVisible(narrow);
  b->set_isVisible(!narrow);
}

std::string game_res(const std::string& name) {
  // Leading slashes are stripped with or without the prefix, so "/res/a.png" and "/a.png" both
  // become "a.png".
  std::string n = name;
  if (n.rfind("/res", 0) == 0)
    n = n.substr(4);
  else if (n.rfind("res", 0) == 0)
    n = n.substr(3);
  while (!n.empty() && n.front() == '/') n.erase(0, 1);
  return tiltmoss::mgr_res::getFileName(n);
}

int get_level_star_max() {
  return 1;
}

void removeAllListeners(const engine::DisplayObjectPtr& obj) {
  if (obj) obj->remove_all_listeners();
}

void register_game_module(const std::string& name, std::function<void()> loader) {
  st().game_modules[name] = std::move(loader);
}

bool load_custom_game_module() {
  auto& s = st();
  // The name follows the current game path, so each game has its own entry and its own loaded
  // mark.
  const std::string name = roundwork::game_path() + ".mod_game_custom";
  if (s.loaded_modules.count(name)) return true;
  auto it = s.game_modules.find(name);
  // Nothing is marked here, so a loader registered later can still run.
  if (it == s.game_modules.end() || !it->second) return false;
  // Marked before the loader runs, so a loader that calls this function again gets true instead of
  // starting itself a second time.
  s.loaded_modules.insert(name);
  // A copy, because the loader may register its own name again and so replace the stored function
  // while it runs.
  auto loader = it->second;
  tiltmoss::mod_utils::scall(loader);
  return true;
}

void load_custom_map_module() {
  tiltmoss::mgr_tui::set_alt_scroll_widget(tiltmoss::syscfg::graphic2() ? "widget_scrollview_map_g2"
                                                                        : "widget_scrollview_map");
}

void set_smarty_banner(const engine::DisplayObjectPtr& root, double height) {
  auto header = root ? tiltmoss::mgr_tui::tui_all(root, "grp_banner") : nullptr;
  if (!header || !header->isGroup()) return;
  // Read before the children move, since their moves could change the header's shown bounds. A top
  // of 0 and height 100 give a middle line at 50.
  const double top = box_of(header).yMin, mid = top + height / 2;
  const double width = engine::display::contentWidth();
  const auto children = static_cast<engine::Group&>(*header).children();  // a copy: moves do not reorder
  for (const auto& child : children) {
    const std::string id = id_of(child);
    if (id.empty()) continue;
    if (id == "spr_banner" || starts_with(id, "lbl_") || starts_with(id, "spr_title")) {
      move_box(child, std::nullopt, std::nullopt, std::nullopt, mid);
    } else if (id == "grp_morecorner") {
      move_box(child, std::nullopt, top, width);
    } else if (starts_with(id, "btn_")) {
      // The button's centre picks the side: on 640 px, a button from 400 to 500 has its centre at
      // 450 and ends with its right edge at 635. A centre exactly in the middle goes right.
      engine::Bounds b = box_of(child);
      if ((b.xMin + b.xMax) / 2 < width / 2)
        move_box(child, 5.0, std::nullopt, std::nullopt, mid);
      else
        move_box(child, std::nullopt, std::nullopt, width - 5, mid);
    }
  }
  // Either lookup may find nothing; both helpers return on null.
  set_smarty_hintbtn(tiltmoss::mgr_tui::tui_all(header, "btn_hint"));
  set_smarty_freebtn(tiltmoss::mgr_tui::tui_all(header, "grp_morecorner"));
}

void set_smarty_footbanner(const engine::DisplayObjectPtr& spr_banner_foot,
                           const engine::DisplayObjectPtr& spr_banner_foot_640) {
  const double bottom = engine::display::contentHeight();
  // Each image is handled alone, so one may be null. With a bottom of 1136 and a height of 90, the
  // top goes to 1046.
  for (const auto& img : {spr_banner_foot, spr_banner_foot_640})
    if (img) move_box(img, std::nullopt, bottom - img->contentHeight());
  const bool narrow = engine::display::contentWidth() == 640;
  if (spr_banner_foot_640) spr_banner_foot_640->set_isVisible(narrow);
  if (spr_banner_foot) spr_banner_foot->set_isVisible(!narrow);
}

void set_smarty_freebtn(const engine::DisplayObjectPtr& grp_morecorner) {
  if (!grp_morecorner || !grp_morecorner->isGroup()) return;
  for (const auto& child : static_cast<engine::Group&>(*grp_morecorner).children())
    if (starts_with(id_of(child), "grp_morecorner_test")) child->set_isVisible(false);
}

void set_smarty_hintbtn(const engine::DisplayObjectPtr& btn_hint) {
  if (!btn_hint || !btn_hint->isGroup()) return;
  auto [bw, bh] = size_of(btn_hint);
  // Read once before the labels move, because the box of a button is what it shows and a moved
  // label could change it.
  const engine::Bounds box = box_of(btn_hint);
  for (const auto& child : static_cast<engine::Group&>(*btn_hint).children()) {
    if (!starts_with(id_of(child), "lbl_")) continue;
    auto [lw, lh] = size_of(child);
    // For a 120 px button and a 40 px label the left offset is 60 - 20 + 18 = 58.
    move_box(child, box.xMin + bw / 2 - lw / 2 + 18, box.yMin + bh / 2 - lh / 2);
  }
}

}  // namespace game::mod_game_utils
