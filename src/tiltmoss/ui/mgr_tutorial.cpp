#include "tiltmoss/ui/mgr_tutorial.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "engine/display.h"
#include "engine/runtime.h"
#include "engine/scene.h"
#include "engine/transition.h"
#include "tiltmoss/core/log.h"
#include "tiltmoss/core/run.h"
#include "tiltmoss/ui/mgr_res.h"
#include "tiltmoss/ui/mgr_tui.h"
#include "tiltmoss/ui/tutorial_touch.h"

namespace tiltmoss::mgr_tutorial {

using engine::DisplayObjectPtr;
using engine::json;

namespace {

constexpr double kLegMs = 300;
constexpr double kQuickLegMs = 200;
constexpr double kQuickForMs = 2000;
constexpr double kFlyMs = 1500;
constexpr double kBounce = 20;
const char* const kBackFunction = "backFunction";

using BackFunction = std::function<void()>;

struct State : ModuleState {
  static constexpr const char* kName = "tiltmoss.mgr_tutorial";
  // The content area as it was when the module loaded.
  double W = engine::display::contentWidth();
  double H = engine::display::contentHeight();

  std::shared_ptr<json> guide;
  DlgScenePtr group;
  int step = 1;
  DisplayObjectPtr root;
  json shown;  // the record of the step on screen
  std::weak_ptr<engine::DisplayObject> step_object;
  engine::ImagePtr arrow, hand, ghost;
  engine::RectPtr hit_rect;
  std::weak_ptr<engine::DisplayObject> drag_source, drag_target;
  double leg_ms = kLegMs;
  engine::TimerId pending = 0, quick_until = 0;
  std::vector<engine::TimerId> flight;

  ~State() override {
    if (auto* rt = engine::Runtime::current_or_null()) {
      for (engine::TimerId t : flight) rt->cancel_timer(t);
      rt->cancel_timer(pending);
      rt->cancel_timer(quick_until);
    }
  }
};

State& st() {
  return tk_require<State>();
}

// Timers and transitions belong to the runtime, which outlives the run: their callbacks reach
// the state only while a run is on.
State* live() {
  return Run::current_or_null() ? &st() : nullptr;
}

double num(const json& v, double fallback) {
  return engine::to_number(v).value_or(fallback);
}

std::string text_of(const json& v) {
  return v.is_string() ? v.get<std::string>() : "";
}

void cancel_timer(engine::TimerId& id) {
  if (id) engine::Runtime::current().cancel_timer(id);
  id = 0;
}

void remove(engine::ImagePtr& img) {
  if (img) destroyObj(img);
  img = nullptr;
}

void remove_flight(State& s) {
  for (engine::TimerId& t : s.flight) cancel_timer(t);
  s.flight.clear();
  remove(s.hand);
  remove(s.ghost);
}

void clear_step(State& s) {
  remove(s.arrow);
  remove_flight(s);
  s.drag_source.reset();
  if (auto target = s.drag_target.lock()) {
    target->fields["rubbish"] = true;
    target->detach(kBackFunction);
  }
  s.drag_target.reset();
  cancel_timer(s.pending);
}

// An image of the guide, resolved as any game resource, put into the guide group.
engine::ImagePtr guide_image(State& s, const std::string& name) {
  return mgr_res::newImage(json(name), s.group);
}

// The arrow moves from its rest to its bounce point and back, each leg taking the leg time in
// force when the leg starts, until it is removed.
void bounce(const std::weak_ptr<engine::Image>& weak, engine::Point rest, engine::Point tip, bool outward) {
  auto arrow = weak.lock();
  State* s = live();
  if (!arrow || arrow->removed() || !s) return;
  const engine::Point to = outward ? tip : rest;
  engine::TweenParams p;
  p.time = s->leg_ms;
  p.set("x", to.x).set("y", to.y);
  p.onComplete = [weak, rest, tip, outward](const DisplayObjectPtr&) { bounce(weak, rest, tip, !outward); };
  engine::transition::to(arrow, std::move(p));
}

void show_next_after(State& s, const json& step_record) {
  const double delay = num(engine::field(step_record, "delay"), 0);
  cancel_timer(s.pending);
  s.pending = engine::Runtime::current().perform_with_delay(delay, [](const engine::TimerEvent&) {
    if (State* st = live()) {
      st->pending = 0;
      doNextStep();
    }
  });
}

void show_tap_step(State& s, const DisplayObjectPtr& obj, const std::string& adjust) {
  const double w = obj->width(), h = obj->height();
  const engine::Point c = tutorial_touch::origin_on_screen(*obj);
  engine::Point at = c;
  if (adjust == "2") at = {c.x + w / 2, c.y + h / 2};
  if (adjust == "4") at = {c.x + obj->x() + w / 2, c.y + obj->y() + h / 2};

  struct Row {
    const char* image;
    double sx, sy;  // which way the rest lies from the rectangle's centre
  };
  const bool left = at.x <= s.W / 2, top = at.y <= s.H / 2;
  const bool right = at.x >= s.W / 2, bottom = at.y >= s.H / 2;
  Row row = left && top       ? Row{"images/tutorial/3.png", 1, 1}
            : right && bottom ? Row{"images/tutorial/2.png", -1, -1}
            : left && bottom  ? Row{"images/tutorial/1.png", 1, -1}
                              : Row{"images/tutorial/4.png", -1, 1};
  s.arrow = guide_image(s, row.image);
  const double aw = s.arrow->width(), ah = s.arrow->height();
  const engine::Point rest{at.x + row.sx * (w / 2 + aw / 2), at.y + row.sy * (h / 2 + ah / 2)};
  // The bounce point lies 20 units toward the object on each axis.
  const engine::Point tip{rest.x - row.sx * kBounce, rest.y - row.sy * kBounce};
  s.arrow->set_x(rest.x);
  s.arrow->set_y(rest.y);
  bounce(s.arrow, rest, tip, true);

  s.hit_rect = engine::display::newRect(s.group, at.x, at.y, w, h);
  s.hit_rect->set_alpha(0);
  s.hit_rect->set_isHitTestable(true);
  std::weak_ptr<engine::DisplayObject> weak_obj = obj;
  s.hit_rect->add_touch_listener([weak_obj](const engine::TouchEvent& e) {
    State* st = live();
    if (!st || e.phase != "ended") return true;
    const json done = st->shown;
    tutorial_touch::tap_as_player(weak_obj.lock());
    if (st->hit_rect) st->hit_rect->removeSelf();
    st->hit_rect = nullptr;
    clear_step(*st);
    if (engine::is_absent(engine::field(done, "delay")))
      doNextStep();
    else
      show_next_after(*st, done);
    return true;
  });
  s.hit_rect->add_tap_listener([](const engine::TapEvent&) { return true; });
}

// The hand and the ghost fly from the source to the target; at the hand's arrival the ghost
// vanishes, 200 ms later both stand at the start again, 500 ms after it they fly again.
void fly(const engine::Point hand_from, const engine::Point hand_to, const engine::Point ghost_from,
         const engine::Point ghost_to, double fly_ms) {
  State* s = live();
  if (!s || !s->hand || !s->ghost) return;
  std::weak_ptr<engine::Image> wh = s->hand, wg = s->ghost;
  engine::TweenParams g;
  g.time = fly_ms;
  g.set("x", ghost_to.x).set("y", ghost_to.y);
  engine::transition::to(s->ghost, std::move(g));
  engine::TweenParams p;
  p.time = fly_ms;
  p.set("x", hand_to.x).set("y", hand_to.y);
  p.onComplete = [=](const DisplayObjectPtr&) {
    State* st = live();
    auto ghost = wg.lock();
    if (!st || !ghost) return;
    ghost->set_isVisible(false);
    auto& rt = engine::Runtime::current();
    // Only the timers of this round are kept: the flight repeats for as long as the step shows.
    std::erase_if(st->flight, [&rt](engine::TimerId id) { return !rt.timer_active(id); });
    st->flight.push_back(rt.perform_with_delay(200, [=](const engine::TimerEvent&) {
      auto hand = wh.lock();
      auto gh = wg.lock();
      if (!hand || !gh) return;
      hand->set_x(hand_from.x);
      hand->set_y(hand_from.y);
      gh->set_x(ghost_from.x);
      gh->set_y(ghost_from.y);
      gh->set_alpha(0.5);
      gh->set_isVisible(true);
    }));
    st->flight.push_back(rt.perform_with_delay(
        500, [=](const engine::TimerEvent&) { fly(hand_from, hand_to, ghost_from, ghost_to, fly_ms); }));
  };
  engine::transition::to(s->hand, std::move(p));
}

void show_drag_step(State& s, const DisplayObjectPtr& source, const DisplayObjectPtr& target,
                    const json& step) {
  std::weak_ptr<engine::DisplayObject> weak_target = target;
  target->attach(kBackFunction, std::make_shared<BackFunction>([weak_target] {
                   State* st = live();
                   if (!st || st->drag_target.lock() != weak_target.lock() || !st->drag_source.lock()) return;
                   remove_flight(*st);
                   st->drag_source.reset();
                   show_next_after(*st, st->shown);
                 }));
  if (target->fields.is_object()) target->fields.erase("rubbish");
  s.drag_target = target;

  // A source keeps the place it had when first shown, wherever it has moved since.
  if (!source->fields.contains("rememberx")) {
    const engine::Point first = tutorial_touch::origin_on_screen(*source);
    source->fields["rememberx"] = first.x;
    source->fields["remembery"] = first.y;
  }
  const engine::Point from{source->fields["rememberx"].get<double>(),
                           source->fields["remembery"].get<double>()};
  const engine::Point to = tutorial_touch::origin_on_screen(*target);

  if (auto path = engine::Runtime::current().files().path_for(text_of(engine::field(step, "path")),
                                                              engine::Folder::Resource))
    s.ghost = engine::display::newImage(s.group, *path);
  else
    s.ghost = mgr_res::newImage(json(""), s.group);
  s.ghost->set_x(from.x);
  s.ghost->set_y(from.y);
  s.ghost->set_alpha(0.5);
  s.ghost->set_xScale(source->xScale());
  s.ghost->set_yScale(source->yScale());
  s.ghost->set_rotation(source->rotation());
  s.hand = guide_image(s, "images/tutorial/hand.png");
  const double hw = s.hand->width(), hh = s.hand->height();
  // The hand's top-left corner lies on the point it points at.
  const engine::Point hand_from{from.x + hw / 2, from.y + hh / 2}, hand_to{to.x + hw / 2, to.y + hh / 2};
  s.hand->set_x(hand_from.x);
  s.hand->set_y(hand_from.y);
  s.drag_source = source;
  fly(hand_from, hand_to, from, to, num(engine::field(step, "flytime"), kFlyMs));
}

// The backdrop lets a touch through to what lies below only inside the shown drag source.
bool inside_drag_source(const State& s, double x, double y) {
  auto source = s.drag_source.lock();
  if (!source || source->removed()) return false;
  const engine::Point c = tutorial_touch::origin_on_screen(*source);
  const double hw = source->width() / 2, hh = source->height() / 2;
  return x >= c.x - hw && x <= c.x + hw && y >= c.y - hh && y <= c.y + hh;
}

void add_backdrop(State& s, bool opaque) {
  auto backdrop = engine::display::newRect(s.group->bg, s.W / 2, s.H / 2, s.W, s.H);
  backdrop->setFillColor(0, 0, 0, 1);
  backdrop->set_alpha(opaque ? 1 : 0.0001);
  backdrop->add_touch_listener([](const engine::TouchEvent& e) {
    State* st = live();
    if (!st) return true;
    if (inside_drag_source(*st, e.x, e.y)) return false;
    if (e.phase == "ended") {
      // A stray touch: the arrow hurries for a while.
      st->leg_ms = kQuickLegMs;
      cancel_timer(st->quick_until);
      st->quick_until =
          engine::Runtime::current().perform_with_delay(kQuickForMs, [](const engine::TimerEvent&) {
            if (State* s2 = live()) {
              s2->leg_ms = kLegMs;
              s2->quick_until = 0;
            }
          });
    }
    return true;
  });
  backdrop->add_tap_listener([](const engine::TapEvent&) { return true; });
}

void add_support_buttons(State& s) {
  const json& ids = engine::field(engine::field(*s.guide, "default"), "support_button");
  if (!ids.is_array()) return;
  for (const json& id : ids) {
    auto obj = mgr_tui::tui_all(s.root, text_of(id));
    if (!obj) continue;
    const double w = obj->width(), h = obj->height();
    const double x = tutorial_touch::origin_on_screen(*obj).x + w / 2;
    // The object's own y, not its place on screen, with the screen's extra height halved.
    const double y = obj->y() + h / 2 + (s.H - 640) / 2;
    auto rect = engine::display::newRect(s.group, x, y, w, h);
    // It only takes touches: hit-testable, never drawn.
    rect->set_alpha(0.01);
    rect->set_isVisible(false);
    rect->set_isHitTestable(true);
    std::weak_ptr<engine::DisplayObject> weak = obj;
    // The release hands the object a whole tap: a button fires only on a release that
    // follows its own press, and the object is there to stay usable.
    rect->add_touch_listener([weak](const engine::TouchEvent& e) {
      if (e.phase == "ended") tutorial_touch::tap_as_player(weak.lock());
      return true;
    });
    rect->add_tap_listener([](const engine::TapEvent&) { return true; });
  }
}

}  // namespace

void destroyObj(const DisplayObjectPtr& obj) {
  if (!obj) return;
  if (obj->isGroup()) {
    auto group = std::static_pointer_cast<engine::Group>(obj);
    for (int i = group->numChildren() - 1; i >= 0; --i) destroyObj(group->child(i));
  }
  obj->removeSelf();
}

void doGuide(const DisplayObjectPtr& root, const std::string& path, const json& options) {
  State& s = st();
  if (s.group) hide();
  s.step = 1;
  s.leg_ms = kLegMs;
  cancel_timer(s.quick_until);
  clear_step(s);
  s.guide = mgr_res::readObjfromFile(path);
  if (!s.guide || !s.guide->is_object() || !root) {
    s.guide = nullptr;
    return;
  }
  s.root = root;
  s.group = DlgScene::create();
  engine::display::getCurrentStage().root()->insert(s.group);
  if (engine::truthy(engine::field(options, "isModal")))
    add_backdrop(s, engine::truthy(engine::field(options, "isHidebg")));
  auto& scenes = engine::Runtime::current().service<engine::SceneManager>();
  if (auto scene = scenes.currentScene()) {
    scene->view()->insert(s.group);
    scene->deliver("on_overlay_began");
  }
  add_support_buttons(s);
  doNextStep();
}

void doNextStep() {
  State& s = st();
  if (!s.guide || !s.group) return;
  const json step = engine::field(*s.guide, std::to_string(s.step));
  if (!step.is_object()) {
    hide();
    return;
  }
  s.shown = step;
  auto obj = mgr_tui::tui_all(s.root, text_of(engine::field(step, "id")));
  const std::string adjust = text_of(engine::field(step, "adjustType"));
  const bool tap = adjust == "1" || adjust == "2" || adjust == "3" || adjust == "4";
  DisplayObjectPtr target;
  if (adjust == "5") target = mgr_tui::tui_all(s.root, text_of(engine::field(step, "target")));
  if (!obj || (!tap && !target)) {
    // A step that names nothing on screen, or no kind of step, cannot be done: the guide ends.
    log::error("guide step " + std::to_string(s.step) + " cannot be shown", step.dump());
    hide();
    return;
  }
  s.step_object = obj;
  if (tap)
    show_tap_step(s, obj, adjust);
  else
    show_drag_step(s, obj, target, step);
  ++s.step;
}

void hide() {
  State& s = st();
  clear_step(s);
  s.hit_rect = nullptr;
  if (s.group) destroyObj(s.group);
  s.group = nullptr;
  s.guide = nullptr;
  s.root = nullptr;
  s.step_object.reset();
}

void recthandle1(const engine::TouchEvent& event) {
  auto obj = st().step_object.lock();
  if (!obj || !st().hit_rect) return;
  engine::TouchEvent e = event;
  e.target = obj;
  obj->dispatch_touch(e);
}

bool backFunction(const DisplayObjectPtr& target) {
  if (!target) return false;
  auto fn = target->attachment<BackFunction>(kBackFunction);
  if (!fn) return false;
  (*fn)();
  return true;
}

DlgScenePtr guide_group() {
  return st().group;
}
int step_counter() {
  return st().step;
}
engine::ImagePtr arrow() {
  return st().arrow;
}
engine::ImagePtr hand() {
  return st().hand;
}
engine::ImagePtr ghost() {
  return st().ghost;
}
double leg_time_ms() {
  return st().leg_ms;
}

}  // namespace tiltmoss::mgr_tutorial
