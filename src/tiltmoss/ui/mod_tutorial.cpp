/*
 * Runs a tutorial as numbered steps laid over the stage. show_step() opens a new group on top,
 * puts a dimming mask with holes in it and, once the mask is ready, adds tips and pointers and
 * works out the touch areas. From then on on_touch(), called by the mask, compares touches with
 * those areas; a match or a press of "btn_action" leads to do_next_step(), which fades the old
 * group out and shows the following number. A number without a record ends the tutorial. Until
 * then a transparent rectangle over the whole content area swallows touches that the step itself
 * does not take.
 */
#include "tiltmoss/ui/mod_tutorial.h"

#include <cmath>
#include <utility>

#include "engine/display.h"
#include "engine/files.h"
#include "engine/runtime.h"
#include "engine/transition.h"
#include "tiltmoss/core/log.h"
#include "tiltmoss/core/mod_appinfo.h"
#include "tiltmoss/core/mod_utils.h"
#include "tiltmoss/core/run.h"
#include "tiltmoss/ui/mgr_audio.h"
#include "tiltmoss/ui/mgr_res.h"
#include "tiltmoss/ui/mgr_tui.h"
#include "tiltmoss/ui/tutorial_touch.h"

namespace tiltmoss::mod_tutorial {

using engine::DisplayObjectPtr;
using engine::json;

namespace {

// How dark the mask is, and the times of a step: a saved mask settles, a tip fades in, a
// leaving step fades out and goes.
constexpr double kDim = 0.7;
constexpr double kSaveSettleMs = 200, kFadeInMs = 300, kFadeOutMs = 100, kRemoveOldMs = 200;

struct State : ModuleState {
  static constexpr const char* kName = "tiltmoss.mod_tutorial";
  // The content area as it was when the module loaded.
  double W = engine::display::contentWidth();
  double H = engine::display::contentHeight();
  // The drag recognised during the current touch, whichever tutorial saw it.
  std::optional<Action> already_action;
  bool debug = false;
};

State& st() {
  return tk_require<State>();
}

double num(const json& v, double fallback) {
  return engine::to_number(v).value_or(fallback);
}
std::string text_of(const json& v) {
  return v.is_string() ? v.get<std::string>() : "";
}
bool has(const json& record, const char* key) {
  return record.is_object() && record.contains(key);
}

// The anchor's point is the centre of the area and the edges count: x = 100 with w = 40 takes 80
// to 120. Sizes can be negative for turned or flipped objects, hence the absolute values.
bool holds(const Anchor& a, double x, double y) {
  return std::abs(x - a.x) <= std::abs(a.w) / 2 && std::abs(y - a.y) <= std::abs(a.h) / 2;
}

// A drag end: its anchor's point moved by rect's x and y, its size replaced by rect's w and h.
Anchor area(Anchor a, const json& rect) {
  // Missing fields change nothing: {x: 10, w: 50} on an anchor at (100, 200) sized 80 by 40 gives
  // (110, 200) sized 50 by 40.
  a.x += num(engine::field(rect, "x"), 0);
  a.y += num(engine::field(rect, "y"), 0);
  if (auto w = engine::to_number(engine::field(rect, "w"))) a.w = *w;
  if (auto h = engine::to_number(engine::field(rect, "h"))) a.h = *h;
  return a;
}

void fade(const DisplayObjectPtr& obj, double from, double to, double ms) {
  if (!obj) return;
  obj->set_alpha(from);
  engine::TweenParams p;
  p.time = ms;
  p.set("alpha", to);
  engine::transition::to(obj, std::move(p));
}

engine::GroupPtr on_top() {
  auto g = engine::Group::create();
  engine::display::getCurrentStage().root()->insert(g);
  return g;
}

// Makes obj a barrier. Hit testing is switched on explicitly because an object with alpha 0 would
// otherwise get no touches, and taps are claimed separately because they arrive as events of their
// own.
void take_everything(const DisplayObjectPtr& obj, std::function<bool(const engine::TouchEvent&)> touch) {
  obj->set_isHitTestable(true);
  obj->add_touch_listener(std::move(touch));
  obj->add_tap_listener([](const engine::TapEvent&) { return true; });
}

}  // namespace

bool& debug() {
  return st().debug;
}

// The version is part of the name so that a mask saved under one version is not reused by another:
// "intro" at step 2 in version "1.4" gives "intro_2_ver1.4_tutorial_snapshot.png".
std::string mask_file_name(const std::string& tutorial_name, int step) {
  const json ver = mod_appinfo::get_appinfo("ver_string");
  const std::string v = ver.is_string() ? ver.get<std::string>() : engine::number_text(ver);
  return tutorial_name + "_" + std::to_string(step) + "_ver" + v + "_tutorial_snapshot.png";
}

json sample_steps(int which) {
  auto tables = mgr_res::readObjfromFile("tiltmoss/dat/tutorial_samples.jsn", std::nullopt, true);
  return tables ? engine::field(*tables, std::to_string(which)) : json();
}

TutorialPtr create(const DisplayObjectPtr& root, const std::string& name, const json& steps, const json&,
                   AnchorFn anchors, CommandFn command) {
  State& s = st();
  TutorialPtr t(new Tutorial());
  t->root_obj = root;
  t->name = name;
  t->t_data = steps;
  t->anchor_fn_ = std::move(anchors);
  t->command_fn_ = std::move(command);
  // Reaches one unit past each edge of the content area. It is created before the first step, so
  // that the step's group lies above it.
  t->_mast_rect = engine::display::newRect(nullptr, s.W / 2, s.H / 2, s.W + 2, s.H + 2);
  t->_mast_rect->set_alpha(0);
  take_everything(t->_mast_rect, [](const engine::TouchEvent&) { return true; });
  // Has to wait until the shared pointer owns the object: show_step() relies on weak_from_this(),
  // which would be empty inside the constructor.
  t->show_step();
  return t;
}

// Steps are keyed by their number as text, "1", "2" and so on. A missing one yields a value that
// is not an object, which show_step() takes as the end.
json Tutorial::get_step_data(int number) const {
  return engine::field(t_data, std::to_string(number));
}

DisplayObjectPtr Tutorial::get_anchor_obj(const std::string& anchor_id) const {
  return root_obj ? mgr_tui::tui_all(root_obj, anchor_id) : nullptr;
}

// Sources are tried in order: the caller's anchor function, the fixed screen names, then an object
// of the root's layout. The caller can therefore override a screen name. On a 640 by 960 area
// "_screen_rb" gives the point (640, 960) with the size 640 by 960.
Anchor Tutorial::get_anchor_info(const std::string& id) const {
  if (anchor_fn_)
    if (auto given = anchor_fn_(id)) return *given;
  const State& s = st();
  struct Screen {
    const char* ids[2];
    double fx, fy;  // fractions of the content area
  };
  // Two spellings of a place, with its letters in either order, share one entry.
  static const Screen screens[] = {
      {{"_screen_lt", "_screen_tl"}, 0, 0},     {{"_screen_ct", "_screen_tc"}, 0.5, 0},
      {{"_screen_rt", "_screen_tr"}, 1, 0},     {{"_screen_lc", "_screen_cl"}, 0, 0.5},
      {{"_screen_cc", "_screen_cc"}, 0.5, 0.5}, {{"_screen_rc", "_screen_cr"}, 1, 0.5},
      {{"_screen_lb", "_screen_bl"}, 0, 1},     {{"_screen_cb", "_screen_bc"}, 0.5, 1},
      {{"_screen_rb", "_screen_br"}, 1, 1},
  };
  for (const Screen& sc : screens)
    if (id == sc.ids[0] || id == sc.ids[1]) return {s.W * sc.fx, s.H * sc.fy, s.W, s.H};
  if (auto obj = get_anchor_obj(id)) {
    // The object's own point (0, 0) on screen, and the screen vector to its (width, height).
    const engine::Point at = tutorial_touch::origin_on_screen(*obj);
    const engine::Matrix m = obj->contentTransform();
    // For a 30 by 10 object turned by 90 degrees the vector measures 10 across and 30 down, one of
    // them negative, so users of the size take its absolute value.
    const double w = obj->width(), h = obj->height();
    Anchor a{at.x, at.y, m.a * w + m.c * h, m.b * w + m.d * h};
    const mgr_tui::Node* n = mgr_tui::node(obj);
    if (n && n->tui_type == "button") {
      // A button is pointed at by its centre, wherever its anchor puts its own point.
      const engine::Bounds b = obj->contentBounds();
      a.x = (b.xMin + b.xMax) / 2;
      a.y = (b.yMin + b.yMax) / 2;
    }
    return a;
  }
  // An unknown or empty id yields the whole content area around its centre, so an action without
  // an anchor accepts a touch anywhere on it.
  return {s.W / 2, s.H / 2, s.W, s.H};
}

// The record's own anchor goes before the step's, and "pos" shifts the result. An anchor at (100,
// 200) with pos {x: 5} gives (105, 200).
engine::Point Tutorial::at_anchor(const json& record, const json& step) const {
  std::string id = text_of(engine::field(record, "anchor_id"));
  if (id.empty()) id = text_of(engine::field(step, "anchor_id"));
  const Anchor a = get_anchor_info(id);
  const json& pos = engine::field(record, "pos");
  return {a.x + num(engine::field(pos, "x"), 0), a.y + num(engine::field(pos, "y"), 0)};
}

engine::SnapshotPtr Tutorial::creat_mask__snap(const json& mask) {
  const State& s = st();
  auto snap = engine::display::newSnapshot(nullptr, s.W, s.H);
  snap->set_x(s.W / 2);
  snap->set_y(s.H / 2);
  auto dim = engine::display::newRect(snap->group(), 0, 0, s.W, s.H);
  dim->setFillColor(0, 0, 0, kDim);
  for (const json& a : engine::field(mask, "transparent_areas")) {
    // Only anchor rectangles cut holes; "rect" and "circle" are named and cut nothing.
    if (text_of(engine::field(a, "type")) != "anchor_rect") continue;
    const Anchor at = get_anchor_info(text_of(engine::field(a, "anchor_id")));
    // Children of a snapshot are placed from its centre, so screen coordinates lose half the area:
    // with W = 640 an anchor at x = 400 lands at 80. The erase blend then removes the dimming
    // there.
    auto hole = engine::display::newRect(snap->group(), at.x - s.W / 2, at.y - s.H / 2, std::abs(at.w),
                                         std::abs(at.h));
    hole->set_blendMode(engine::BlendMode::Erase);
  }
  // A snapshot keeps its rendered texture, so it has to be told to draw the new children.
  snap->invalidate();
  snap->set_alpha(num(engine::field(mask, "alpha"), 1));
  // Weak, since the tutorial holds the group that will hold this mask. If the tutorial has gone,
  // the mask still swallows the touch.
  std::weak_ptr<Tutorial> weak = weak_from_this();
  take_everything(snap, [weak](const engine::TouchEvent& e) {
    auto t = weak.lock();
    return t ? t->on_touch(e) : true;
  });
  return snap;
}

void Tutorial::save_snap(const engine::SnapshotPtr& snapshot, std::function<void(bool)> callback) {
  // On failure the callback runs before this method returns; on success it runs later from a
  // timer. Callers must cope with both.
  if (!engine::display::save(snapshot, mask_file_name(name, curr_step), engine::Folder::Temporary)) {
    log::error("tutorial mask not saved", mask_file_name(name, curr_step));
    callback(false);
    return;
  }
  engine::Runtime::current().perform_with_delay(kSaveSettleMs,
                                                [callback](const engine::TimerEvent&) { callback(true); });
}

// Shows the mask as an image, reusing the file already saved for this name, step and version. The
// file is not compared with the mask data, so changed data needs a new version or an emptied
// temporary folder to show. The callback receives the image, the snapshot itself when saving
// failed, or null when there is no image to load.
void Tutorial::creat_mask__snap2(const json& mask, std::function<void(DisplayObjectPtr)> callback) {
  const State& s = st();
  const std::string file = mask_file_name(name, curr_step);
  std::weak_ptr<Tutorial> weak = weak_from_this();
  auto show_image = [weak, file, callback, W = s.W, H = s.H]() {
    DisplayObjectPtr shown;
    mod_utils::scall([&] {
      auto t = weak.lock();
      auto path = engine::Runtime::current().files().path_for(file, engine::Folder::Temporary);
      if (!t || !path) return;
      auto img = engine::display::newImageRect(nullptr, *path, W, H);
      img->set_x(W / 2);
      img->set_y(H / 2);
      take_everything(img, [weak](const engine::TouchEvent& e) {
        auto tt = weak.lock();
        return tt ? tt->on_touch(e) : true;
      });
      shown = img;
    });
    // Called outside the guarded block, so an early return there still reports back, with null.
    callback(shown);
  };
  if (mod_utils::file_exists(file, engine::Folder::Temporary)) {
    show_image();
    return;
  }
  auto snap = creat_mask__snap(mask);
  // Holds back on_touch() and click_ok() while the file is being written, so the step cannot
  // change under the pending save. The callback lifts it on success and failure alike.
  touch_disable = true;
  save_snap(snap, [weak, snap, show_image, callback](bool saved) {
    auto t = weak.lock();
    if (t) t->touch_disable = false;
    if (!saved) {
      // Nothing to load: the drawing itself stays the mask.
      callback(snap);
      return;
    }
    // The image replaces the snapshot; leaving both would dim the screen twice.
    snap->removeSelf();
    show_image();
  });
}

void Tutorial::show_mask(const json& step, const engine::GroupPtr& into, std::function<void()> then) {
  const json& mask = engine::field(step, "mask");
  std::weak_ptr<engine::Group> weak_group = into;
  // The mask can arrive after its step was left. Then it is removed and the pieces are not built.
  // A null mask, by contrast, does not stop the step: tips and areas follow without dimming.
  auto place = [weak_group, then](const DisplayObjectPtr& m) {
    auto g = weak_group.lock();
    if (!g || g->removed()) {
      if (m) m->removeSelf();
      return;
    }
    if (m) g->insert(0, m);
    then();
  };
  // The simulator uses the snapshot directly and neither writes nor reads a mask file.
  if (mod_utils::is_simulator()) {
    place(creat_mask__snap(mask));
    return;
  }
  creat_mask__snap2(mask, place);
}

void Tutorial::show_step(std::optional<int> number) {
  const int n = number.value_or(curr_step);
  tutorialing_ = true;
  // With no areas set, on_touch() swallows touches without acting until take_actions() has run for
  // this step.
  actions_rt.reset();
  group = on_top();
  const json step = get_step_data(n);
  // No such step: the tutorial is over, and both the barrier and the empty group must go, or the
  // screen would stay blocked.
  if (!step.is_object()) {
    tutorialing_ = false;
    if (_mast_rect) _mast_rect->removeSelf();
    _mast_rect = nullptr;
    group->removeSelf();
    return;
  }
  std::weak_ptr<Tutorial> weak = weak_from_this();
  // Captured by value because the member may already point to a later step's group when the mask
  // is ready.
  engine::GroupPtr into = group;
  show_mask(step, into, [weak, step, into] {
    if (auto t = weak.lock()) t->show_pieces(step, into);
  });
}

DisplayObjectPtr Tutorial::show_layout(const json& record, const json& step, const engine::GroupPtr& into,
                                       double guard_ms, const std::string& sound) {
  std::weak_ptr<Tutorial> weak = weak_from_this();
  auto opts = std::make_shared<mgr_tui::LoadOptions>();
  opts->protectedms = guard_ms;
  opts->root_no_pos = true;
  auto layout = mgr_tui::loadtui(
      text_of(engine::field(record, "tui")),
      [weak, sound](const mgr_tui::TuiEvent& e) {
        // Acts on release. The sound belongs to a release on the layout in general, while
        // advancing needs "btn_action".
        if (e.phase != "ended") return true;
        if (!sound.empty()) mgr_audio::playSound(sound);
        if (auto t = weak.lock(); t && e.target_id() == "btn_action") t->click_ok();
        return true;
      },
      opts);
  place(layout, record, step, into);
  return layout;
}

void Tutorial::place(const DisplayObjectPtr& layout, const json& record, const json& step,
                     const engine::GroupPtr& into) const {
  if (!layout) return;
  const engine::Point at = at_anchor(record, step);
  layout->set_x(at.x);
  layout->set_y(at.y);
  into->insert(layout);
}

void Tutorial::show_pieces(const json& step, const engine::GroupPtr& into) {
  // Cleared first, so a step without a tip or tip button does not keep the previous step's
  // objects.
  itm_tip = tip_button = nullptr;
  if (const json& tip = engine::field(step, "tip"); tip.is_object()) {
    itm_tip = show_layout(tip, step, into, 300, text_of(engine::field(tip, "btn_sound")));
    if (const std::string pop = text_of(engine::field(tip, "pop_sound")); !pop.empty())
      mgr_audio::playSound(pop);
    if (itm_tip) {
      if (auto scale = engine::field(tip, "scale_font"); scale.is_number())
        if (auto label = mgr_tui::tui_all(itm_tip, "lbl_tip"))
          label->scale(scale.get<double>(), scale.get<double>());
      mgr_tui::set_child_text(itm_tip, "lbl_tip", text_of(engine::field(tip, "txt")));
      // A tip without "btn" hides its button, which leaves the step to its tip button or its touch
      // areas.
      mgr_tui::set_child_visible(itm_tip, "btn_action", has(tip, "btn"));
    }
  }
  if (const json& tb = engine::field(step, "tip_button"); tb.is_object())
    tip_button = show_layout(tb, step, into, 500, text_of(engine::field(tb, "sound")));
  for (const json& p : engine::field(step, "pointers")) {
    auto opts = std::make_shared<mgr_tui::LoadOptions>();
    opts->root_no_pos = true;
    opts->auto_play = 0;  // for ever
    auto pointer = mgr_tui::loadtui(
        text_of(engine::field(p, "tui")), [](const mgr_tui::TuiEvent&) { return false; }, opts);
    if (!pointer) continue;
    if (auto r = engine::to_number(engine::field(p, "rotation"))) pointer->set_rotation(*r);
    place(pointer, p, step, into);
  }
  take_actions(step);
  if (has(step, "tip") && itm_tip) fade(itm_tip, 0.01, 1, kFadeInMs);
  if (has(step, "tip_button") && tip_button) fade(tip_button, 0.01, 1, kFadeInMs);
  // Debug view of the areas: begin in red, end in green, or blue where both share a centre.
  if (st().debug && actions_rt) {
    for (const Action& a : *actions_rt) {
      auto b = engine::display::newRect(into, a.begin.x, a.begin.y, std::abs(a.begin.w), std::abs(a.begin.h));
      b->setFillColor(1, 0, 0, 0.3);
      const bool same = a.begin.x == a.end.x && a.begin.y == a.end.y;
      auto e = engine::display::newRect(into, a.end.x, a.end.y, std::abs(a.end.w), std::abs(a.end.h));
      e->setFillColor(0, same ? 0 : 1, same ? 1 : 0, 0.3);
    }
  }
}

// Resolves the anchors into fixed screen areas once, so an object that moves afterwards does not
// take its area along.
void Tutorial::take_actions(const json& step) {
  std::vector<Action> out;
  const std::string step_anchor = text_of(engine::field(step, "anchor_id"));
  // The first non-empty id among the keys wins, then the step's own anchor. A drag with just
  // "anchor_id" therefore starts from one anchor for both ends, and "rect_begin" and "rect_end"
  // set them apart.
  auto anchor_of = [&](std::initializer_list<const char*> keys, const json& rec) {
    for (const char* k : keys)
      if (std::string id = text_of(engine::field(rec, k)); !id.empty()) return get_anchor_info(id);
    return get_anchor_info(step_anchor);
  };
  for (const json& rec : engine::field(step, "actions")) {
    Action a;
    a.record = rec;
    a.type = text_of(engine::field(rec, "type"));
    if (a.type == "drag") {
      a.begin = area(anchor_of({"anchor_id_begin", "anchor_id"}, rec), engine::field(rec, "rect_begin"));
      a.end = area(anchor_of({"anchor_id_end", "anchor_id"}, rec), engine::field(rec, "rect_end"));
      // Unless this is literally true, the drag is also accepted from end to begin.
      a.single_track = engine::field(rec, "single_track") == true;
    } else {
      a.begin = a.end = anchor_of({"anchor_id"}, rec);
    }
    out.push_back(std::move(a));
  }
  actions_rt = std::move(out);
}

void Tutorial::command(const json& action) const {
  if (command_fn_)
    mod_utils::scall(command_fn_, engine::field(action, "cmd"), engine::field(action, "cmd_params"));
}

// Claims the touch whatever happens, so nothing beneath the mask reacts. Drags are recognised
// while moving and carried out on release; other actions are matched on release.
bool Tutorial::on_touch(const engine::TouchEvent& e) {
  State& s = st();
  // A recognised drag belongs to the touch it was made in.
  if (e.phase == "began" || e.phase == "cancelled") s.already_action.reset();
  if (!actions_rt || touch_disable) return true;
  if (e.phase == "moved" && !s.already_action) {
    for (const Action& a : *actions_rt) {
      if (a.type != "drag") continue;
      // The finger only has to pass through the end area during a move; where it is lifted
      // afterwards does not matter.
      const bool forward = holds(a.begin, e.xStart, e.yStart) && holds(a.end, e.x, e.y);
      const bool back = !a.single_track && holds(a.end, e.xStart, e.yStart) && holds(a.begin, e.x, e.y);
      if (forward || back) s.already_action = a;  // the last match wins
    }
    return true;
  }
  if (e.phase != "ended") return true;
  if (s.already_action) {
    // Copied out before the shared state is cleared, since the record is still needed for the
    // command. The step changes first, so the command runs with curr_step already advanced.
    const Action drag = *s.already_action;
    s.already_action.reset();
    do_next_step();
    command(drag.record);
    return true;
  }
  // Holds copies because do_next_step() clears actions_rt before the loop below uses them.
  std::vector<Action> matched;
  for (const Action& a : *actions_rt)
    if (holds(a.begin, e.xStart, e.yStart) && holds(a.end, e.x, e.y)) matched.push_back(a);
  if (matched.empty()) return true;
  // The step ends once, however many of its areas the tap lies in; each matched action acts.
  do_next_step();
  for (const Action& a : matched) {
    // "objclick" passes the tap on to the object named by the record, while "click" runs the
    // caller's command.
    if (a.type == "objclick") {
      tutorial_touch::tap_as_player(get_anchor_obj(text_of(engine::field(a.record, "anchor_id"))));
    } else if (a.type == "click") {
      command(a.record);
    }
  }
  return true;
}

void Tutorial::click_ok() {
  if (!touch_disable) do_next_step();
}

// Takes the current group off the stage but leaves curr_step and the areas as they are.
void Tutorial::clear_group() {
  if (group) group->removeSelf();
  group = nullptr;
}

void Tutorial::do_next_step() {
  // The wait belongs to the step being left, so it is read before the number goes up.
  const double wait = num(engine::field(get_step_data(curr_step), "wait_time_ms"), 0);
  ++curr_step;
  actions_rt.reset();
  // Kept separately because show_step() puts the next group into the member.
  engine::GroupPtr old = group;
  if (old) {
    fade(old, 1, 0, kFadeOutMs);
    // From now on the leaving step takes no touches: a cover over it swallows them.
    auto cover = engine::display::newRect(old, st().W / 2, st().H / 2, st().W + 2, st().H + 2);
    cover->set_alpha(0);
    take_everything(cover, [](const engine::TouchEvent&) { return true; });
  }
  auto& rt = engine::Runtime::current();
  auto drop_old = [old](const engine::TimerEvent&) {
    if (old) old->removeSelf();
  };
  // A strong pointer, which keeps the tutorial alive through the wait even if its owner lets go.
  TutorialPtr self = shared_from_this();
  // With wait_time_ms = 500 the old group goes after 200 ms and the next step comes at 700.
  // Without a wait the next step appears at once, above the old one, which has faded out after 100
  // ms and is removed at 200.
  if (wait > 0) {
    rt.perform_with_delay(kRemoveOldMs, drop_old);
    rt.perform_with_delay(wait + kRemoveOldMs, [self](const engine::TimerEvent&) { self->show_step(); });
  } else {
    show_step();
    rt.perform_with_delay(kRemoveOldMs, drop_old);
  }
}

}  // namespace tiltmoss::mod_tutorial
