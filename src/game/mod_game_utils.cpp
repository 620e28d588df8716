#include "game/mod_game_utils.h"

#include <algorithm>

#include "engine/display.h"
#include "engine/files.h"
#include "engine/runtime.h"
#include "engine/stage.h"
#include "engine/transition.h"
#include "tiltmoss/core/log.h"
#include "tiltmoss/ui/mgr_res.h"
#include "tiltmoss/core/mod_utils.h"
#include "tiltmoss/core/run.h"

namespace game::mod_game_utils {
namespace {

struct State : tiltmoss::ModuleState {
  static constexpr const char* kName = "mod_game_utils";
  engine::DisplayObjectPtr game_bg;
};
State& st() { return tiltmoss::tk_require<State>(); }

void call_back(const std::function<void()>& fn) {
  if (fn) tiltmoss::mod_utils::scall(fn);
}

double laid_out_height(const engine::DisplayObject& obj) {
  const engine::json& h = engine::field(obj.fields, "tui_content_height");
  return h.is_number() ? h.get<double>() : obj.contentHeight();
}

}  // namespace

void init() {}

void hide_scene_banner(const BannerOptions& o) {
  if (!o.obj) {
    call_back(o.callback);
    return;
  }
  const double d = 1.5 * laid_out_height(*o.obj);
  auto image = engine::display::capture(o.obj);
  o.obj->set_isVisible(false);
  o.obj->set_alpha(0);
  if (!image) {
    call_back(o.callback);
    return;
  }
  image->set_anchorX(0);
  image->set_anchorY(0);
  image->set_x(0);
  image->set_y(0);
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
  o.obj->set_y(0);
  o.obj->set_alpha(1);
  if (o.obj->isVisible()) {
    call_back(o.callback);
    return;
  }
  o.obj->set_isVisible(true);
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

void set_smartbanner_height(const engine::DisplayObjectPtr& node, std::optional<double> height, double extra) {
  if (!node) return;
  const double h = height ? *height : tiltmoss::mod_utils::get_smartbanner_height();
  const double own = std::max(node->contentHeight(), laid_out_height(*node));
  node->set_y(engine::display::contentHeight() - (h + extra) - own);
}

std::optional<LoadedSheet> load_imgesheet(const std::string& sheetpath, const std::string& keypath) {
  auto& cache = tiltmoss::mgr_res::storedResource();
  if (auto it = cache.find(sheetpath); it != cache.end() && it->second.sheet)
    return LoadedSheet{it->second.sheet, it->second.cnt, it->second.w};
  auto& files = engine::Runtime::current().files();
  const auto full = files.path_for(tiltmoss::mgr_res::getFileName(sheetpath), engine::Folder::Resource);
  if (!full || !engine::Files::exists(*full)) return std::nullopt;
  auto sheet_img = tiltmoss::mgr_res::newImage(sheetpath);
  auto key_img = tiltmoss::mgr_res::newImage(keypath);
  sheet_img->set_isVisible(false);
  key_img->set_isVisible(false);
  const double sw = sheet_img->contentWidth(), sh = sheet_img->contentHeight();
  const double kw = key_img->contentWidth(), kh = key_img->contentHeight();
  sheet_img->removeSelf();
  key_img->removeSelf();
  if (kw <= 0 || kh <= 0) {
    tiltmoss::log::error("load_imgesheet: key image has no size", keypath);
    return std::nullopt;
  }
  const int n = static_cast<int>((sw * sh) / (kw * kh));
  auto sheet = engine::ImageSheet::create(*full, {{"width", kw}, {"height", kh}, {"numFrames", n}});
  if (!sheet) return std::nullopt;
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
  bg->toBack();
  s.game_bg = bg;
}

engine::DisplayObjectPtr game_bg() { return st().game_bg; }

void set_smarty_640_768(const engine::DisplayObjectPtr& a, const engine::DisplayObjectPtr& b) {
  if (!a || !b) return;
  const bool narrow = engine::display::contentWidth() == 640;
  a->set_isVisible(narrow);
  b->set_isVisible(!narrow);
}

std::string game_res(const std::string& name) {
  std::string n = name;
  if (n.rfind("/res", 0) == 0) n = n.substr(4);
  else if (n.rfind("res", 0) == 0) n = n.substr(3);
  while (!n.empty() && n.front() == '/') n.erase(0, 1);
  return tiltmoss::mgr_res::getFileName(n);
}

int get_level_star_max() { return 1; }

}  // namespace game::mod_game_utils
