/*
 * Teaches the game on a strip of up to three pages that the player swipes sideways. Creation fills
 * the pages and hangs the touch listener on the strip; scrollEvent then drags the strip and on
 * release either changes the page or lets it spring back. The flag is_scroll blocks a new drag
 * until the running tween completes, and page is the number that the dots, the target position and
 * the closing all depend on. Sagelight differs throughout: it slides the scene beneath away and
 * always leads back to the settings.
 */
#include "screens/pop_howtoplay.h"

#include <cmath>

#include "engine/display.h"
#include "engine/display_shapes.h"
#include "engine/runtime.h"
#include "engine/scene.h"
#include "engine/transition.h"
#include "game/info_game.h"
#include "screens/ingame_util.h"
#include "tiltmoss/core/mod_utils.h"
#include "tiltmoss/progress/mgr_level.h"
#include "tiltmoss/tiltmoss_public.h"
#include "tiltmoss/ui/mgr_audio.h"
#include "tiltmoss/ui/mgr_popup.h"

namespace game::screens {

namespace tui = tiltmoss::mgr_tui;
using engine::json;

namespace {

bool is_type(const char* type) {
  return info_game::game_type() == type;
}

std::string text_param(const json& params, const char* key) {
  const json& v = engine::field(params, key);
  return v.is_string() ? v.get<std::string>() : std::string();
}

}  // namespace

// An empty txt2 leaves that label as the layout has it, since init_imgs sets it only when there is
// text.
const PopHowToPlay::PageText PopHowToPlay::kPages[3] = {
    {"Swipe to crush the word.", "Swipe the word when you find it.",
     "Up, down, left, right are all accepted."},
    {"Find the specific words.",
     "Only the level's specific words solve the puzzle. Find them by their lengths, shown below the puzzle.",
     ""},
    {"Use hints.", "Use hints to help you through  tough levels.", ""},
};

// ------------------------------------------------------------------ lifecycle

void PopHowToPlay::on_create(const json& event) {
  trans_time = 300;
  const json& params = engine::field(event, "params");
  load_layout(kLayout, 500, view);
  if (is_type("sagelight")) {
    if (auto bg_node = node("bg")) bg_node->set_isVisible(false);
  } else {
    // The opener names the popup to return to, such as pop_game_pause. Without a name the field is
    // left as it was.
    const std::string follow = text_param(params, "gotoSceneBeforeExit");
    if (!follow.empty()) gotoSceneBeforeExit = follow;
  }
  init_imgs();
  shade_when_not_modal();
  // Paired with the resume in on_destroy, so the screen timer stands still as long as the pages
  // exist.
  tiltmoss::ad_screen_timer_pause();
}

// Rainglass shows the pages without the popup manager's dimming layer; the card would then stand
// on the undimmed screen beneath, its edges lost against the menu's or the settings page's rows.
// The popup puts a shade of its own behind the card, in the backdrop layer, so it fades in and
// out with the popup. Sagelight slides the scene beneath away instead.
void PopHowToPlay::shade_when_not_modal() {
  if (is_type("sagelight") || !bg) return;
  const json set = info_game::get_scene_change_options(kName, nullptr);
  const json& modal = engine::field(set, "isModal");
  // Only an explicit false asks for a shade. If the option is absent or true, none is added.
  if (!modal.is_boolean() || modal.get<bool>()) return;
  const json& alpha = engine::field(set, "bgalpha");
  auto shade =
      engine::Rect::create(engine::display::contentWidth() + 2, engine::display::contentHeight() + 2);
  shade->set_anchorX(0);
  shade->set_anchorY(0);
  shade->setFillColor({0, 0, 0, 1});
  // An opacity from the scene options is used as it is; without one the shade is 0.8.
  shade->set_alpha(alpha.is_number() ? alpha.get<double>() : 0.8);
  shade->fields["id"] = "shade";
  bg->insert(shade);
}

void PopHowToPlay::on_will_enter(const json&) {
  if (is_type("sagelight")) slide_from_right();
}

void PopHowToPlay::on_enter(const json&) {
  // Sagelight turns input on when the scene beneath has slid away.
  if (!is_type("sagelight")) b_click_disable = false;
}

// The follow-up has opened already (Popup); then the callback, the layout, the timer.
void PopHowToPlay::on_destroy(const json&) {
  handed_over().run("callback");
  // A tween may still be moving the strip; it is cancelled before the layout that holds the strip
  // is removed.
  if (auto strip = node("lay_imgs")) engine::transition::cancel(strip);
  all_images.clear();
  pages.clear();
  remove_layout();
  tiltmoss::ad_screen_timer_resume();
}

// Any name other than these two opens nothing.
void PopHowToPlay::open_follow_up(const std::string& name) {
  if (name == "pop_game_pause")
    show_popup("pop_game_pause", "pop_game_pause", {{"level", tiltmoss::mgr_level::get_current_levelid()}});
  else if (name == "pop_game_settings")
    show_popup("pop_game_settings", "pop_game_settings", {{"time", 500}, {"effect", "fromRight"}});
}

// ------------------------------------------------------------------ pages

void PopHowToPlay::init_imgs() {
  page = 1;
  auto strip = std::dynamic_pointer_cast<engine::Group>(node("lay_imgs"));
  if (!strip) return;
  // The strip's place for page 1, from which change_page works out every other page.
  start_x = strip->x();
  const double W = engine::display::contentWidth(), H = engine::display::contentHeight();
  all_images.clear();
  for (int k = 1; k <= 3; ++k) {
    auto img = std::dynamic_pointer_cast<engine::Group>(tui::tui_all(strip, "img" + std::to_string(k)));
    // Stops at the first gap, so with img1 and img3 but no img2 there is one page.
    if (!img) break;
    engine::RectPtr surface;
    if (is_type("vinecanopy")) {
      if (auto holder = std::dynamic_pointer_cast<engine::Group>(tui::tui_all(img, "grp_bg")))
        tiltmoss::mod_utils::create_9sprite(holder, "images/bg.png", W - 20, H - 20, 124, 268, 70, 294,
                                            {{"imageWidth", 618}, {"imageHeight", 934}});
      surface = engine::Rect::create(W, H);
      surface->set_x(strip->x());
      surface->set_y(strip->y() + 0.1 * H);
    } else {
      // Sagelight and the other types: the whole page area, from the page's top-left corner.
      surface = engine::Rect::create(W, H);
      surface->set_anchorX(0);
      surface->set_anchorY(0);
      surface->setFillColor({0, 0, 0, 1});
    }
    // Almost invisible, but it gives a swipe something to land on between the texts. It goes to
    // the back so that it covers none of them.
    surface->set_alpha(0.01);
    img->insert(surface);
    surface->toBack();
    const PageText& t = kPages[k - 1];
    tui::set_child_text(img, "lbl_title", t.title);
    tui::set_child_text(img, "lbl_txt1", t.txt1);
    if (*t.txt2) tui::set_child_text(img, "lbl_txt2", t.txt2);
    all_images.push_back(img);
  }
  page_width = W;
  maxpage = static_cast<int>(all_images.size());
  pages.clear();
  // A dot absent from the layout is kept as null, so the index still matches the page number;
  // focus_dots skips it.
  for (int k = 1; k <= maxpage; ++k) pages.push_back(node("page" + std::to_string(k)));
  focus_dots();
  // Held weakly because the popup owns the strip through its layout: a strong pointer in the
  // strip's listener would keep the popup alive.
  std::weak_ptr<PopHowToPlay> weak = std::static_pointer_cast<PopHowToPlay>(self());
  strip->add_touch_listener([weak](const engine::TouchEvent& e) {
    auto s = weak.lock();
    return s ? s->scrollEvent(e) : false;
  });
}

void PopHowToPlay::focus_dots() {
  for (int k = 1; k <= static_cast<int>(pages.size()); ++k)
    if (auto dot = pages[k - 1]) dot->set_alpha(k == page ? 1 : 0.4);
}

bool PopHowToPlay::scrollEvent(const engine::TouchEvent& event) {
  auto strip = node("lay_imgs");
  if (!strip) return false;
  auto& touch = engine::Runtime::current().service<engine::Touch>();
  const double W = page_width > 0 ? page_width : engine::display::contentWidth();
  if (event.phase == "began") {
    // A touch that begins while the strip is moving is swallowed, so x0_ is not taken from a strip
    // in mid-slide.
    if (is_scroll) return true;
    // With the focus set, this finger's later events come to the strip even when it leaves the
    // strip's area.
    touch.set_focus(strip, event.id);
    touch_id_ = event.id;
    x0_ = strip->x();
    touch_start_x_ = event.x;
    return true;
  }
  // Events of another finger, or of one whose start was swallowed, are consumed without effect.
  if (!touch_id_ || *touch_id_ != event.id) return true;
  const double d = event.x - touch_start_x_;
  if (event.phase == "moved") {
    double x = x0_ + d;
    // Pulling past an end is damped. With a width of 640 on page 1, a drag of 160 to the right
    // moves the strip by 160 * (1 - 0.125) = 140. The last page mirrors this for drags to the
    // left.
    if (page == 1)
      x = x0_ + d * (1 - d / (2 * W));
    else if (page == maxpage)
      x = x0_ + d * (1 + d / (2 * W));
    strip->set_x(x);
    is_scroll = true;
    return true;
  }
  // A cancelled touch is treated like a release. From page 2 a drag of 120 goes to page 1; on page
  // 1 the same drag springs back, as does any drag shorter than 100.
  if (event.phase == "ended" || event.phase == "cancelled") {
    touch.release_focus(event.id);
    touch_id_.reset();
    if (d >= 100 && page > 1)
      change_page(-1);
    else if (d <= -100 && page < maxpage)
      change_page(1);
    else
      snap_back();
  }
  return true;
}

void PopHowToPlay::snap_back() {
  auto strip = node("lay_imgs");
  if (!strip) return;
  // Stays set until the tween completes, so a touch during the return cannot start a drag.
  is_scroll = true;
  engine::TweenParams back;
  back.time = 100;
  back.set("x", x0_);
  std::weak_ptr<PopHowToPlay> weak = std::static_pointer_cast<PopHowToPlay>(self());
  back.onComplete = [weak](const engine::DisplayObjectPtr&) {
    if (auto s = weak.lock()) s->is_scroll = false;
  };
  engine::transition::to(strip, back);
}

void PopHowToPlay::change_page(int delta) {
  auto strip = node("lay_imgs");
  if (!strip) return;
  is_scroll = true;
  page += delta;
  // Counted from the first page and not from the dragged position, so small errors do not add up.
  // With start_x 0 and a width of 640, page 3 lies at -1280.
  const double target = start_x - page_width * (page - 1);
  engine::TweenParams move;
  move.time = trans_time;
  move.set("x", target);
  std::weak_ptr<PopHowToPlay> weak = std::static_pointer_cast<PopHowToPlay>(self());
  move.onComplete = [weak, target](const engine::DisplayObjectPtr& obj) {
    auto s = weak.lock();
    if (!s) return;
    s->is_scroll = false;
    // The page number changed before the slide, but the dots follow only on arrival. Setting x
    // again places the strip exactly on the target.
    s->focus_dots();
    obj->set_x(target);
  };
  engine::transition::to(strip, move);
}

// ------------------------------------------------------------------ entry and closing

void PopHowToPlay::slide_from_right() {
  auto scene = scene_named(curr_scenename);
  std::weak_ptr<PopHowToPlay> weak = std::static_pointer_cast<PopHowToPlay>(self());
  auto done = [weak] {
    if (auto s = weak.lock()) s->b_click_disable = false;
  };
  // With no scene to slide, input is turned on at once; otherwise the close button would stay
  // dead.
  if (!scene) {
    done();
    return;
  }
  auto v = scene->view();
  const double x = v->x();
  cancel_view_slide(v);
  engine::TweenParams slide;
  slide.time = 500;
  slide.transition = "outQuad";
  slide.set("x", -engine::display::contentWidth());
  // The scene is hidden first and then put back at its old x, so it stands in its place when it is
  // shown again. Cancelling runs the same steps, which also turns input on.
  auto finish = [done, x](const engine::DisplayObjectPtr& obj) {
    obj->set_isVisible(false);
    obj->set_x(x);
    done();
  };
  slide.onComplete = finish;
  slide.onCancel = finish;
  keep_view_slide(v, engine::transition::to(v, slide));
}

void PopHowToPlay::on_click(const std::string& id, const tui::TuiEvent&) {
  if (id != "btn_close") return;
  tiltmoss::mgr_audio::playSound("click");
  click_close_button();
}

void PopHowToPlay::click_close_button() {
  // The check sits here and not only with the button, so a second call while closing does nothing.
  if (b_click_disable) return;
  b_click_disable = true;
  // The other pages lie one width to either side and could pass through the screen as the card
  // slides, so only the current one stays visible.
  for (int k = 1; k <= static_cast<int>(all_images.size()); ++k)
    if (k != page && all_images[k - 1]) all_images[k - 1]->set_isVisible(false);
  if (is_type("sagelight")) {
    // The scene beneath was hidden on the way in, so it is brought into the slide here, and the
    // settings popup follows through open_follow_up.
    slide_to_other(scene_named(curr_scenename), self());
    view->set_isVisible(false);
    close();
    gotoSceneBeforeExit = "pop_game_settings";
    return;
  }
  close({{"effect", "slideRight"}, {"time", 500}});
}

}  // namespace game::screens
