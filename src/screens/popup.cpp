/*
 * Runs the shared life of a popup around the handlers each popup overrides, and moves the scene
 * beneath in step with the popup's coming and going. The wired handlers take the handover and the
 * scene's name before the popup's own creation code runs, and at the end open the follow-up before
 * the teardown. The slide methods find the scene by name and tween its view; a slide out leaves
 * the view hidden but back at its resting x, which a later slide in reads as its target. The
 * remaining methods dress the loaded layout and return quietly when the node they need is absent.
 */
#include "screens/popup.h"

#include "common/transitionSP.h"
#include "engine/display.h"
#include "engine/runtime.h"
#include "engine/transition.h"
#include "game/mod_game_utils.h"
#include "tiltmoss/core/mod_utils.h"
#include "tiltmoss/progress/mgr_level.h"
#include "tiltmoss/ui/mgr_popup.h"
#include "tiltmoss/ui/mgr_res.h"

namespace game::screens {

namespace tui = tiltmoss::mgr_tui;
using engine::json;

namespace {

// The source of the shared popup background and where it is cut.
constexpr double kBgWidth = 618, kBgHeight = 934;
constexpr double kBgTop = 124, kBgRight = 268, kBgBottom = 70, kBgLeft = 294;

double content_w() {
  return engine::display::contentWidth();
}

}  // namespace

Popup::Popup() = default;

// The handlers are stored in the popup itself, so they hold it weakly: a strong pointer here would
// be a cycle that keeps the popup alive for good. Once the popup is gone a handler does nothing.
void Popup::wire(const std::shared_ptr<Popup>& self, const std::string& name) {
  self_ = self;
  sceneName = name;
  std::weak_ptr<Popup> weak = self;
  auto with = [weak](auto body) {
    return [weak, body](const json& e) {
      if (auto p = weak.lock()) body(*p, e);
    };
  };
  handlers["on_create"] = with([](Popup& p, const json& e) {
    p.begin_life();
    // The handover is moved out and the slot emptied, so a later showing can't pick up this one's.
    // This and curr_scenename must be in place before on_create, which may already use them.
    p.handover_ = std::move(p.DlgScene::handover);
    p.DlgScene::handover = Handover();
    p.curr_scenename = engine::scene::getSceneName("current");
    p.on_create(e);
  });
  handlers["on_will_enter"] = with([](Popup& p, const json& e) { p.on_will_enter(e); });
  handlers["on_enter"] = with([](Popup& p, const json& e) { p.on_enter(e); });
  handlers["on_exit"] = with([](Popup& p, const json& e) { p.on_exit(e); });
  handlers["on_did_exit"] = with([](Popup& p, const json& e) { p.on_did_exit(e); });
  handlers["on_destroy"] = with([](Popup& p, const json& e) {
    // The follow-up opens first; then the popup's own clearing up, and last its layout goes.
    if (p.gotoSceneBeforeExit) {
      // The name is copied and the field cleared before the call, so the follow-up opens once even
      // if on_destroy were to run again.
      const std::string next = *p.gotoSceneBeforeExit;
      p.gotoSceneBeforeExit.reset();
      tiltmoss::mod_utils::scall([&] { p.open_follow_up(next); });
    }
    p.on_destroy(e);
    p.end_life();
  });
  DlgScene::goBack = [weak] {
    // Through the base reference, so that a popup's own goBack (one whose back key ignores the
    // guard) is the one that runs; the bare name would be DlgScene's member of the same name.
    if (auto p = weak.lock()) static_cast<Shape&>(*p).goBack();
  };
}

// Without effect until wire has set self_, and after the popup is gone.
void Popup::close(const json& hide_options) {
  if (auto me = self())
    tiltmoss::mgr_popup::hide(std::static_pointer_cast<tiltmoss::DlgScene>(me), hide_options);
}

void Popup::slide_close_scene_away(double time) {
  auto other = close_scene();
  if (!other) return;
  engine::TweenParams p;
  p.time = time;
  p.transition = "linear";
  p.set("x", -content_w());
  engine::transition::to(other, p);
}

void Popup::hide_close_scene() {
  auto other = close_scene();
  // The popup manager must still hold this very object under its name; otherwise a newer popup of
  // the same name would be hidden in its place.
  if (other && !other->removed() && tiltmoss::mgr_popup::getScene(other->sceneName) == other)
    tiltmoss::mgr_popup::hide(other);
}

void Popup::slide_scene_out(const SlideArgs& args, double to_x) {
  auto scene = scene_named(args.scenename);
  if (!scene) return;
  auto view = scene->view();
  const double x0 = view->x();
  cancel_view_slide(view);
  engine::TweenParams p;
  p.time = args.time;
  p.transition = "outQuad";
  p.set("x", to_x);
  std::weak_ptr<engine::DisplayObject> wv = view;
  auto cb = args.callback;
  p.onComplete = [wv, x0, cb](const engine::DisplayObjectPtr&) {
    // Putting x back matters: slide_to_left and slide_back_from_left take the view's x as the
    // place to return to, and would otherwise bring the scene back to a spot off the screen.
    if (auto v = wv.lock()) {
      v->set_isVisible(false);
      v->set_x(x0);
    }
    tiltmoss::mod_utils::scall(cb);
  };
  keep_view_slide(view, engine::transition::to(view, p));
}

void Popup::slide_from_right(const SlideArgs& args) {
  slide_scene_out(args, -content_w());
}
void Popup::slide_from_left(const SlideArgs& args) {
  slide_scene_out(args, content_w());
}

// The popup hides first and does so even when the scene isn't found; in that case there is no
// slide and the callback doesn't run.
void Popup::slide_to_left(const SlideArgs& args) {
  close(slide_hide_options());
  auto scene = scene_named(args.scenename);
  if (!scene) return;
  auto view = scene->view();
  view->set_isVisible(true);
  cancel_view_slide(view);
  // The target has to be read before the view is moved off to the right, or the tween would end
  // where it starts. With x at 0 and a content width of 640, the view jumps to 640 and slides to
  // 0.
  const double x0 = view->x();
  view->set_x(content_w());
  engine::TweenParams p;
  p.time = args.time;
  p.transition = "outQuad";
  p.set("x", x0);
  std::weak_ptr<engine::Scene> ws = scene;
  auto cb = args.callback;
  p.onComplete = [ws, cb](const engine::DisplayObjectPtr&) {
    set_click_disable(ws.lock(), false);
    tiltmoss::mod_utils::scall(cb);
  };
  keep_view_slide(view, engine::transition::to(view, p));
}

void Popup::slide_back_from_left(const SlideArgs& args) {
  // The popup leaves with the same time and easing as the scene's tween below, so the two move
  // across as one.
  close(json{{"effect", "slideRight"}, {"time", args.time}, {"transition", "outQuad"}});
  auto scene = scene_named(args.scenename);
  if (!scene) return;
  auto view = scene->view();
  view->set_isVisible(true);
  cancel_view_slide(view);
  const double x0 = view->x();
  view->set_x(-content_w());
  engine::TweenParams p;
  p.time = args.time;
  p.transition = "outQuad";
  p.set("x", x0);
  std::weak_ptr<engine::Scene> ws = scene;
  auto cb = args.callback;
  p.onComplete = [ws, cb](const engine::DisplayObjectPtr&) {
    set_click_disable(ws.lock(), false);
    tiltmoss::mod_utils::scall(cb);
  };
  keep_view_slide(view, engine::transition::to(view, p));
}

void Popup::slide_to_right(const SlideArgs& args) {
  auto scene = scene_named(args.scenename);
  // The scene takes its picture of the popup here, so this has to come before close.
  slide_to_other(scene, self());
  close();
  // The stage is read now and kept by value: the delayed call needs nothing of this popup, which
  // may be gone by then. With no current stage, stage 1 is opened.
  const int stage = tiltmoss::mgr_level::get_current_stageid().value_or(1);
  auto go = [stage] { goto_scene("scn_mainmenu", "scn_mainmenu", json{{"openstage", stage}}); };
  if (args.delay > 0)
    engine::timer::performWithDelay(args.delay,
                                    [go](const engine::TimerEvent&) { tiltmoss::mod_utils::scall(go); });
  else
    go();
}

void Popup::set_9sprite(const engine::DisplayObjectPtr& group) {
  // A given object that is not a group ends the call; it does not fall back to "grp_bg".
  auto target = std::dynamic_pointer_cast<engine::Group>(group ? group : node("grp_bg"));
  if (!target) return;
  tiltmoss::mod_utils::create_9sprite(target, "images/bg.png", content_w() - 20,
                                      engine::display::contentHeight() - 20, kBgTop, kBgRight, kBgBottom,
                                      kBgLeft, json{{"imageWidth", kBgWidth}, {"imageHeight", kBgHeight}});
}

void Popup::set_title(const std::string& id, const std::optional<std::string>& text) {
  auto label = node(id);
  if (!label) return;
  tui::Node* n = tui::node(label);
  if (text && n && n->setText) n->setText(*text);
  const bool bmf = n && n->tui_type && *n->tui_type == "labelbmf";
  // A bitmap label's target is fixed, so its layout scale is ignored. Any other label grows to the
  // scale it has at the call, so call this while the label is at its full scale: one caught at
  // 0.75 would stay there.
  const double to_x = bmf ? 0.5 : label->xScale(), to_y = bmf ? 0.5 : label->yScale();
  label->set_xScale(to_x / 2);
  label->set_yScale(to_y / 2);
  engine::TweenParams p;
  p.time = 1000;
  p.set("xScale", to_x).set("yScale", to_y);
  engine::transition::to(label, p);
}

void Popup::set_control_button(std::optional<double> height, double offset) {
  if (auto grp = node("grp_btn")) mod_game_utils::set_smartbanner_height(grp, height, offset);
}

// gamestage must be set before the call, as it picks the file: prefix "a_" with stage 3 loads
// "a_3.png". The test sprite is hidden only once the picture exists, so a failed load leaves it
// showing.
void Popup::set_show_icon(const std::string& prefix, bool pop) {
  auto holder = std::dynamic_pointer_cast<engine::Group>(node("grp_showicon"));
  if (!holder) return;
  auto icon = tiltmoss::mgr_res::newImage(prefix + std::to_string(gamestage) + ".png", holder);
  if (!icon) return;
  if (auto test = node("spr_stage_test")) test->set_isVisible(false);
  if (!pop) return;
  // The first step has no time and just sets the small scale. The rest add up to 450 ms: 100 held,
  // 200 growing past full size, 150 settling.
  transitionSP::Step at_once, hold, grow, settle;
  at_once.set("xScale", 0.01).set("yScale", 0.01);
  hold.time = 100;
  hold.set("xScale", 0.01).set("yScale", 0.01);
  grow.time = 200;
  grow.set("xScale", 1.2).set("yScale", 1.2);
  settle.time = 150;
  settle.set("xScale", 1).set("yScale", 1);
  transitionSP::to(holder, {at_once, hold, grow, settle});
}

void Popup::set_gamestar(int n) {
  // The first star group decides whether the layout has stars at all; without it nothing is
  // touched.
  if (!node("grp_star_item1")) return;
  // Two stars hide the third, one star the second and third; any other count shows all three.
  if (n == 1 || n == 2)
    if (auto s = node("gamestar_item3")) s->set_isVisible(false);
  if (n == 1)
    if (auto s = node("gamestar_item2")) s->set_isVisible(false);
  for (const char* id : {"grp_star_item1", "grp_star_item2", "grp_star_item3"}) {
    auto g = node(id);
    if (!g) continue;
    // Each group's own scale is its target, so groups laid out at different sizes keep them: one
    // at 0.8 starts at 0.4 and ends at 0.8.
    const double sx = g->xScale(), sy = g->yScale();
    g->set_xScale(sx / 2);
    g->set_yScale(sy / 2);
    engine::TweenParams p;
    p.time = 1000;
    p.set("xScale", sx).set("yScale", sy);
    engine::transition::to(g, p);
  }
}

}  // namespace game::screens
