/*
 * Builds display trees from layout files and keeps them placed, animated and tied to one event
 * handler. loadtui reads the tree, hands files below version 3 to mgr_tui_0, and otherwise runs
 * build, where a constructor makes the object with its attached Node and assemble applies the
 * common fields and builds the children. The Node holds the layout entries, load options and
 * sequences from which the later layout and play calls work. Nested files go through build again,
 * held in check by a list of open files and a depth counter. Sizes must be known before positions,
 * and parents placed before their children, because a child is measured against its parent's box.
 */
#include "tiltmoss/ui/mgr_tui.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/display.h"
#include "engine/emitter.h"
#include "engine/random.h"
#include "engine/runtime.h"
#include "engine/widget_button.h"
#include "engine/widget_scrollview.h"
#include "tiltmoss/core/log.h"
#include "tiltmoss/core/run.h"
#include "tiltmoss/ui/mgr_audio.h"
#include "tiltmoss/ui/mgr_res.h"
#include "tiltmoss/ui/mgr_tui_0.h"
#include "tiltmoss/ui/mod_bmflabel.h"
#include "tiltmoss/ui/mod_imagesheet.h"
#include "tiltmoss/ui/mod_utils_press.h"
#include "tiltmoss/ui/tui_values.h"
#include "tiltmoss/ui/ui_label.h"
#include "tiltmoss/ui/ui_text.h"

namespace tiltmoss::mgr_tui {

using engine::DisplayObjectPtr;
using engine::json;
using tui_values::file_name_of;
using tui_values::int_of;
using tui_values::item;
using tui_values::need;
using tui_values::num;
using tui_values::present;
using tui_values::ptr;
using tui_values::text_of;

namespace {

const char* const kNodeField = "tui";

using engine::truthy;

// One build of one file: the load options and the file's decoded tree.
struct Builder {
  // Nested files share these options but get a tree of their own. loadtui creates the options when
  // the caller gives none, and new_button reads them without a null check.
  LoadOptionsPtr opts;
  std::shared_ptr<json> tree;
};

DisplayObjectPtr build(const json& nobj, const DisplayObjectPtr& parent, const Builder& b,
                       const std::string& filename);

// The parent box (W, H): the parent node's content size, else its displayed size; the root's
// comes from the load options, the content area by default.
std::pair<double, double> parent_box(const DisplayObjectPtr& parent, const LoadOptionsPtr& opts) {
  if (!parent) {
    auto& stage = engine::display::getCurrentStage();
    double w = opts && opts->root_parent_width ? *opts->root_parent_width : stage.contentWidth();
    double h = opts && opts->root_parent_height ? *opts->root_parent_height : stage.contentHeight();
    return {w, h};
  }
  if (Node* n = node(parent); n && n->tui_content_width && n->tui_content_height)
    return {*n->tui_content_width, *n->tui_content_height};
  return {parent->width(), parent->height()};
}

// The parent a node is measured against when none is given: the object it is inserted in,
// except for a node named "root", which takes the root box.
DisplayObjectPtr resolve_parent(const DisplayObjectPtr& obj, const DisplayObjectPtr& given) {
  if (given) return given;
  Node* n = node(obj);
  if (n && n->id == "root") return nullptr;
  engine::Group* p = obj->parent();
  if (!p) return nullptr;
  // A scroll view's content root is measured against the scroll view.
  if (auto* sv = dynamic_cast<engine::Group*>(p);
      sv && sv->parent() && dynamic_cast<engine::widget::ScrollView*>(sv->parent()))
    return ptr(sv->parent());
  return ptr(p);
}

// For these kinds calc_position itself shifts the object by its anchor, using the content size.
// Other kinds, such as sprites and buttons, depend on the renderer's anchor alone.
bool anchored_by_box(const std::optional<std::string>& kind) {
  if (!kind) return false;
  static const char* const kinds[] = {"group",     "scale9sprite", "spritegroup", "label",
                                      "inputtext", "tui",          "scrollview"};
  for (const char* k : kinds)
    if (*kind == k) return true;
  return false;
}

}  // namespace

std::string TuiEvent::target_id() const {
  Node* n = node(target);
  return n ? n->id : "";
}

Node* node(const DisplayObjectPtr& obj) {
  return obj ? node(obj.get()) : nullptr;
}
// An empty kind leaves tui_type absent, so the object matches none of the rules that test for a
// kind. The object owns the Node, and the reference is good for as long as the Node stays
// attached.
Node& attach_node(const DisplayObjectPtr& obj, const std::string& kind) {
  auto n = std::make_shared<Node>();
  if (!kind.empty()) n->tui_type = kind;
  obj->attach(kNodeField, n);
  return *n;
}
Node* node(const engine::DisplayObject* obj) {
  if (!obj) return nullptr;
  return obj->attachment<Node>(kNodeField).get();
}

// Layout files count y upwards from the bottom, the display downwards from the top, which is why
// the plain case is H - y. An entry of three items has one code for both axes. In a 320 x 480 box,
// [10, 20, 0] gives (10, 460), [10, 20, 2] gives (310, 20), and the percentage form [50, 25, 4]
// gives (160, 360).
engine::Point position_in_box(const json& e, double W, double H) {
  double x = num(item(e, 0)), y = num(item(e, 1));
  if (e.is_array() && e.size() == 3) {
    switch (int_of(item(e, 2), 0)) {
      case 0:
      case 5:
        return {x, H - y};
      case 1:
        return {x, y};
      case 2:
        return {W - x, y};
      case 3:
        return {W - x, H - y};
      case 4:
        return {x * W / 100, H - y * H / 100};
      default:
        return {x, y};
    }
  }
  // Other lengths have a code per axis, and a missing code keeps the plain rule. Code 1 measures
  // from the right or from the top, code 2 is a percentage. In a 320 x 480 box, [10, 25, 1, 2]
  // gives x = 320 - 10 = 310 and y = 480 - 120 = 360.
  engine::Point p{x, H - y};
  const json& tx = item(e, 2);
  const json& ty = item(e, 3);
  if (tx.is_number()) {
    int c = int_of(tx, -1);
    p.x = c == 1 ? W - x : c == 2 ? x * W / 100 : x;
  }
  if (ty.is_number()) {
    int c = int_of(ty, -1);
    p.y = c == 1 ? y : c == 2 ? H - y * H / 100 : H - y;
  }
  return p;
}

// Code 1 takes both values as percentages, 2 subtracts them from the box, and 3 and 4 make just
// the width or just the height a percentage. In a 320 x 480 box, [50, 100, 1] gives 160 x 480 and
// [20, 40, 2] gives 300 x 440.
std::pair<double, double> size_in_box(const json& e, double W, double H) {
  double w = num(item(e, 0)), h = num(item(e, 1));
  switch (int_of(item(e, 2), 0)) {
    case 1:
      return {w * W / 100, h * H / 100};
    case 2:
      return {W - w, H - h};
    case 3:
      return {w * W / 100, h};
    case 4:
      return {w, h * H / 100};
    default:
      return {w, h};
  }
}

// ---------------------------------------------------------------- node operations

std::string get_full_id(const DisplayObjectPtr& obj) {
  // The chain follows the Nodes' parent links and stops at the first "root", so a node of a nested
  // file is named within that file. A node "ok" in "panel" under the root of "menu" becomes
  // "menu.root.panel.ok". It also ends at a parent that has expired or carries no Node.
  Node* n = node(obj);
  if (!n) return "";
  std::string chain = n->id;
  if (n->id != "root") {
    auto p = n->parent_obj.lock();
    while (p) {
      Node* pn = node(p);
      if (!pn) break;
      chain = pn->id + "." + chain;
      if (pn->id == "root") break;
      p = pn->parent_obj.lock();
    }
  }
  return n->filename + "." + chain;
}

// The search goes depth first in child order, so of two nodes with the same id the earlier one is
// found. It also passes through groups without a Node and into nested files.
DisplayObjectPtr tui_all(const DisplayObjectPtr& obj, const std::string& id) {
  if (!obj) return nullptr;
  if (Node* n = node(obj); n && n->id == id) return obj;
  if (!obj->isGroup()) return nullptr;
  for (const auto& child : static_cast<engine::Group&>(*obj).children())
    if (auto found = tui_all(child, id)) return found;
  return nullptr;
}

void set_child_visible(const DisplayObjectPtr& obj, const std::string& id, bool visible) {
  if (auto n = tui_all(obj, id)) n->set_isVisible(visible);
}

void set_child_text(const DisplayObjectPtr& obj, const std::string& id, const std::string& text) {
  auto found = tui_all(obj, id);
  // setText is filled in for labels, bitmap labels and input fields; for a node without it the
  // call does nothing.
  if (Node* n = node(found); n && n->setText) n->setText(text);
}

void tui_removeSelf(const DisplayObjectPtr& obj) {
  if (!obj) return;
  // The timeline is stopped while the object and its children are still in place, before anything
  // is taken apart.
  cancel(obj);
  if (obj->isGroup()) {
    auto& g = static_cast<engine::Group&>(*obj);
    while (g.numChildren() > 0) {
      auto last = g.child(g.numChildren() - 1);
      tui_removeSelf(last);
      // If the child's own removal left it in the group it is taken out here, otherwise the loop
      // would meet the same child for ever. The pointer in last keeps the child alive for this
      // comparison.
      if (g.numChildren() > 0 && g.child(g.numChildren() - 1) == last) g.remove(last);
    }
  }
  obj->removeSelf();
}

// An absent entry means the node's own position; the timeline code passes a keyframe's value
// instead, so both follow the same rules. An object without a Node reports where it stands now.
engine::Point calc_position(const DisplayObjectPtr& obj, const json& entry, const DisplayObjectPtr& given) {
  Node* n = node(obj);
  if (!n) return {obj ? obj->x() : 0, obj ? obj->y() : 0};
  DisplayObjectPtr parent = resolve_parent(obj, given);
  auto [W, H] = parent_box(parent, n->opts);
  engine::Point p = position_in_box(engine::is_absent(entry) ? n->tui_pos : entry, W, H);
  if (anchored_by_box(n->tui_type)) {
    // The anchor's second value counts from the bottom, hence 1 - v. A 100 x 40 label with anchor
    // [0.5, 0.5] and scale 1, aimed at (160, 240), gets its top-left corner at (110, 220).
    double u = num(item(n->tui_anchor, 0)), v = num(item(n->tui_anchor, 1));
    double sx = num(item(n->tui_scale, 0), 1), sy = num(item(n->tui_scale, 1), 1);
    p.x -= n->tui_content_width.value_or(0) * u * sx;
    p.y -= n->tui_content_height.value_or(0) * (1 - v) * sy;
  }
  // A container's children are placed about its centre. In a 200 x 100 container the top-left
  // corner (0, 0) becomes (-100, -50).
  if (Node* pn = node(parent); pn && pn->tui_type == std::string("container")) {
    p.x -= W / 2;
    p.y -= H / 2;
  }
  return p;
}

void tui_updateLayout(const DisplayObjectPtr& obj, const DisplayObjectPtr& given) {
  Node* n = node(obj);
  if (!n) return;
  if (n->legacy) return mgr_tui_0::tui_updateLayout(obj, given);
  DisplayObjectPtr parent = resolve_parent(obj, given);
  // These kinds take their size from the parent's box, so it is worked out again on every layout.
  // It has to precede calc_position and the layout of the children, which both read it. Other
  // kinds keep the size their constructor or setSize stored.
  if (n->tui_type == std::string("group") || n->tui_type == std::string("tui") ||
      n->tui_type == std::string("container")) {
    auto [W, H] = parent_box(parent, n->opts);
    auto [w, h] = size_in_box(n->tui_size, W, H);
    n->tui_content_width = w;
    n->tui_content_height = h;
    if (obj->kind() == engine::DisplayObject::Kind::Container) {
      obj->set_width(w);
      obj->set_height(h);
    }
  }
  if (n->tui_type == std::string("scrollview")) {
    // A scroll view's box would follow its renderer anchor; the anchor rule has already moved
    // the view, so its box is measured from its top-left corner, like a group's content.
    obj->set_anchorX(0);
    obj->set_anchorY(0);
  } else {
    // The file's anchor counts v from the bottom and the renderer's from the top, so v is turned
    // round.
    obj->set_anchorX(num(item(n->tui_anchor, 0)));
    obj->set_anchorY(1 - num(item(n->tui_anchor, 1)));
  }
  // The null entry makes calc_position use the node's own position.
  engine::Point p = calc_position(obj, nullptr, parent);
  if (n->id == "inputtext" && n->setPos) {
    n->setPos(p.x, p.y);
  } else {
    obj->set_x(p.x);
    obj->set_y(p.y);
  }
}

// The parent must already have been laid out, because the children here are measured against its
// stored content size.
void tui_updateChildrenLayout(const DisplayObjectPtr& obj) {
  if (!obj || !obj->isGroup()) return;
  for (const auto& child : static_cast<engine::Group&>(*obj).children()) {
    // A nested file's root is named "root" too, but was built inside its nested layout node:
    // it is placed again in that node, not in the box of the whole load.
    if (Node* cn = node(child)) {
      tui_updateLayout(child, cn->id == "root" && node(obj) ? obj : nullptr);
      // A scroll view's content root stays at the top of the scrolling area.
      if (obj->parent() && dynamic_cast<engine::widget::ScrollView*>(obj->parent())) child->set_y(0);
    }
    // The child has been placed by now, so its own children see its new size. A child without a
    // Node is not moved, but the walk still goes through it.
    tui_updateChildrenLayout(child);
  }
}

// Adds the tracks of one sequence for this object and then for the objects below it, so that a
// single timeline runs the whole layout. An object without a Node ends the walk on its branch.
void fillTimeLineSet(const DisplayObjectPtr& obj, const std::shared_ptr<c_timeline>& tl, int sequence_id) {
  Node* n = node(obj);
  if (!n) return;
  const json& props = engine::field(n->animatedProperties, std::to_string(sequence_id));
  if (props.is_object()) {
    std::vector<c_timeline::Track> tracks;
    auto frames_of = [&](const char* name) -> const json& {
      return engine::field(engine::field(props, name), "keyframes");
    };
    auto easing_of = [](const json& kf) {
      return timeline_easing_for_code(int_of(engine::field(engine::field(kf, "easing"), "type"), -1));
    };
    // Files give seconds and the timeline takes milliseconds: 0.5 becomes 500.
    auto time_of = [](const json& kf) { return num(engine::field(kf, "time")) * 1000; };
    auto add = [&](c_timeline::Track t) {
      if (!t.keyframes.empty()) tracks.push_back(std::move(t));
    };
    c_timeline::Track pos, rot, scale, opacity, color, frame, vis;
    pos.properties = {"x", "y"};
    for (const auto& kf : frames_of("position")) {
      // Positions are worked out when the sequence is started, against the parent's box at that
      // moment. A later change of layout does not move these keyframes.
      engine::Point p = calc_position(obj, engine::field(kf, "value"));
      pos.keyframes.push_back({time_of(kf), json::array({p.x, p.y}), easing_of(kf)});
    }
    rot.property = "rotation";
    for (const auto& kf : frames_of("rotation"))
      rot.keyframes.push_back({time_of(kf), num(engine::field(kf, "value")), easing_of(kf)});
    scale.properties = {"xScale", "yScale"};
    // Keyframes hold the scale without the flip that assemble applied, so the sign is put back
    // here; otherwise a flipped node would turn over as soon as its scale is animated.
    bool fx = truthy(item(n->tui_flip, 0)), fy = truthy(item(n->tui_flip, 1));
    for (const auto& kf : frames_of("scale")) {
      const json& v = engine::field(kf, "value");
      double sx = num(item(v, 0), 1) * (fx ? -1 : 1), sy = num(item(v, 1), 1) * (fy ? -1 : 1);
      scale.keyframes.push_back({time_of(kf), json::array({sx, sy}), easing_of(kf)});
    }
    opacity.property = "alpha";
    for (const auto& kf : frames_of("opacity"))
      opacity.keyframes.push_back({time_of(kf), num(engine::field(kf, "value")) / 255, easing_of(kf)});
    // Keyframe values are divided by 255 below, so this setter receives channels from 0 to 1 and
    // passes them on unchanged.
    color.property_fn = [](const c_timeline::Target& t, const json& v) {
      t->setFillColor(engine::Color{num(item(v, 0)), num(item(v, 1)), num(item(v, 2)), 1});
    };
    for (const auto& kf : frames_of("color")) {
      const json& v = engine::field(kf, "value");
      color.keyframes.push_back(
          {time_of(kf), json::array({num(item(v, 0)) / 255, num(item(v, 1)) / 255, num(item(v, 2)) / 255}),
           easing_of(kf)});
    }
    if (n->setFramebyName) {
      auto set_frame = n->setFramebyName;
      frame.property_fn = [set_frame](const c_timeline::Target&, const json& v) {
        if (v.is_string()) set_frame(v.get<std::string>());
      };
      for (const auto& kf : frames_of("displayFrame")) {
        const json& v = engine::field(kf, "value");
        std::string name = text_of(item(v, 0));
        // For a regular file the directory part is dropped: "a/b.png" is looked up as "b.png".
        if (text_of(item(v, 1)) == "Use regular file") {
          size_t slash = name.rfind('/');
          if (slash != std::string::npos) name = name.substr(slash + 1);
        }
        frame.keyframes.push_back({time_of(kf), name, ""});
      }
    }
    vis.property_fn = [](const c_timeline::Target& t, const json& v) { t->set_isVisible(truthy(v)); };
    const json& vframes = frames_of("visible");
    // The keyframes' own values are not read: they mark the moments at which visibility switches,
    // beginning with shown. Keyframes at 1 s and 2 s mean hidden from 0, shown at 1000 and hidden
    // again at 2000. The extra frame at 0 is what hides the object until the first switch.
    bool shown = true;
    if (vframes.is_array() && !vframes.empty() && time_of(vframes[0]) != 0)
      vis.keyframes.push_back({0, false, ""});
    for (const auto& kf : vframes) {
      vis.keyframes.push_back({time_of(kf), shown, ""});
      shown = !shown;
    }
    for (auto* t : {&pos, &rot, &scale, &opacity, &color, &frame, &vis}) add(std::move(*t));
    if (!tracks.empty()) tl->add_obj_ani(obj, std::move(tracks));
  }
  if (!obj->isGroup()) return;
  for (const auto& child : static_cast<engine::Group&>(*obj).children()) {
    Node* cn = node(child);
    // A nested file has sequences with ids of its own, so the ids of this file do not apply below
    // it.
    if (cn && cn->tui_type == std::string("tui")) continue;
    fillTimeLineSet(child, tl, sequence_id);
  }
}

std::optional<int> getSequenceId(const DisplayObjectPtr& obj, const std::string& name) {
  Node* n = node(obj);
  if (!n || !n->sequences.is_array()) return std::nullopt;
  for (const auto& s : n->sequences)
    if (engine::field(s, "name") == name) return int_of(engine::field(s, "sequenceId"), 0);
  return std::nullopt;
}

// Starts the named sequence for the whole subtree, replacing what this Node was playing. With an
// unknown name the old sequence has still been cancelled, null is returned, and the callback is
// not called.
std::shared_ptr<c_timeline> play(const DisplayObjectPtr& obj, const std::string& name, int loops,
                                 c_timeline::Callback callback) {
  Node* n = node(obj);
  if (!n) return nullptr;
  cancel(obj);
  n->timeline = c_timeline::create();
  auto id = getSequenceId(obj, name);
  if (!id) return nullptr;
  fillTimeLineSet(obj, n->timeline, *id);
  n->timeline->play(loops, std::move(callback));
  return n->timeline;
}

void cancel(const DisplayObjectPtr& obj) {
  Node* n = node(obj);
  if (!n || !n->timeline) return;
  // The Node lets go of the timeline before it is cancelled, so a callback that runs meanwhile and
  // starts another sequence here does not have its new timeline cleared.
  auto t = std::move(n->timeline);
  if (t->playing()) t->cancel();
}

double play_autoplay(const DisplayObjectPtr& obj, std::optional<int> loops, c_timeline::Callback callback) {
  Node* n = node(obj);
  if (!n || !n->sequences.is_array()) return 0;
  // The caller's loop count wins over the file's, and 1 is used when neither is given.
  int count = loops ? *loops : int_of(n->timelineautoplayloop, 1);
  for (const auto& s : n->sequences) {
    if (engine::field(s, "autoPlay") != true) continue;
    // The first sequence marked autoPlay is played and the loop ends here, which is also why the
    // callback may be moved inside it. The result is that sequence's length, or 0 when it could
    // not start.
    auto tl = play(obj, text_of(engine::field(s, "name")), count, std::move(callback));
    return tl ? tl->length() : 0;
  }
  return 0;
}

// ---------------------------------------------------------------- the builder

bool call_handler(const LoadOptionsPtr& opts, const TuiEvent& e) {
  if (!opts || !opts->onTUIEvent) return false;
  auto r = mod_utils::scall(opts->onTUIEvent, e);
  // A handler that fails or returns no value counts as not having handled the event.
  return r.ok && r.value && *r.value;
}

void make_touchable(const DisplayObjectPtr& obj, const LoadOptionsPtr& opts) {
  // The listeners are stored in the object itself, so a strong pointer in them would keep the
  // object alive for ever.
  std::weak_ptr<engine::DisplayObject> weak = obj;
  obj->add_touch_listener([weak, opts](const engine::TouchEvent& e) {
    return call_handler(opts, TuiEvent{"touch", e.phase, weak.lock(), e.x, e.y, e.xStart, e.yStart, e.id});
  });
  obj->add_tap_listener([weak, opts](const engine::TapEvent& e) {
    // A tap has no separate start point, so its own position fills those fields.
    TuiEvent t{"tap", "ended", weak.lock(), e.x, e.y, e.x, e.y};
    t.numTaps = e.numTaps;
    return call_handler(opts, t);
  });
}

engine::widget::ScrollViewOptions scrollview_options(const json& nobj, double w, double h,
                                                     const LoadOptionsPtr& opts,
                                                     const ScrollViewHolder& holder) {
  engine::widget::ScrollViewOptions o;
  o.width = w;
  o.height = h;
  o.scrollWidth = w;
  o.scrollHeight = h;
  const json& dir = engine::field(nobj, "direction");
  // Direction 0 scrolls sideways only and 1 up and down only; with another value neither axis is
  // disabled here.
  if (dir == 0) o.verticalScrollDisabled = true;
  if (dir == 1) o.horizontalScrollDisabled = true;
  if (engine::field(nobj, "bounces") == false) o.isBounceEnabled = false;
  // The options are needed before the view exists, so the listener reads the view through a holder
  // that new_scrollview fills after creating it.
  o.listener = [holder, opts](const engine::widget::ScrollEvent& e) {
    TuiEvent t{"scroll", e.phase, holder->lock(), e.x, e.y, e.xStart, e.yStart, e.id};
    t.direction = e.direction;
    return call_handler(opts, t);
  };
  return o;
}

// The Node belongs to the label, so its functions hold the label weakly to avoid a cycle. Once the
// label has gone, setText does nothing and getText gives an empty text.
void give_text_ops(Node& n, const std::shared_ptr<mod_bmflabel::BMFLabel>& label) {
  std::weak_ptr<mod_bmflabel::BMFLabel> wl = label;
  n.setText = [wl](const std::string& t) {
    if (auto l = wl.lock()) l->setText(t);
  };
  n.getText = [wl]() {
    auto l = wl.lock();
    return l ? l->text() : std::string();
  };
}

void give_text_ops(Node& n, const std::shared_ptr<ui_text::InputText>& input) {
  std::weak_ptr<ui_text::InputText> wi = input;
  n.setText = [wi](const std::string& t) {
    if (auto i = wi.lock()) i->setText(t);
  };
  n.getText = [wi]() {
    auto i = wi.lock();
    return i ? i->getText() : std::string();
  };
  // An input field also gets a position setter, through which tui_updateLayout can place it
  // instead of writing x and y.
  n.setPos = [wi](double x, double y) {
    if (auto i = wi.lock()) i->setPos(x, y);
  };
}

// The content must already be inserted, since its bounds are read here. The area only grows: in a
// 300 x 400 view, content reaching to 250 x 900 leaves the width at 300 and raises the height to
// 900.
void fit_scroll_area(engine::widget::ScrollView& sv) {
  // With the box alone, content taller or wider than the view could not be reached.
  engine::Bounds extent = sv.content()->localBounds();
  if (extent.xMax > sv.scrollWidth()) sv.setScrollWidth(extent.xMax);
  if (extent.yMax > sv.scrollHeight()) sv.setScrollHeight(extent.yMax);
}

namespace {

// The common set-up of every kind, after the constructor made the object.
void assemble(const DisplayObjectPtr& obj, const json& nobj, const DisplayObjectPtr& parent, const Builder& b,
              const std::string& filename) {
  Node* n = node(obj);
  std::string id = text_of(engine::field(nobj, "id"));
  n->id = id.empty() ? "unknow" : id;
  n->parent_obj = parent;
  n->animatedProperties = engine::field(nobj, "animatedProperties");
  if (present(nobj, "pos")) n->tui_pos = nobj["pos"];
  if (present(nobj, "anchor")) n->tui_anchor = nobj["anchor"];
  // The same preference for boxsize as in box_of; the two must agree, or an object would be
  // created in one size and laid out in another.
  n->tui_size = present(nobj, "boxsize") ? nobj["boxsize"] : engine::field(nobj, "contentsize");
  n->filename = filename;
  n->opts = b.opts;
  // The scale is stored ahead of the layout because the anchor shift in calc_position is
  // multiplied by it.
  if (present(nobj, "scale")) {
    n->tui_scale = nobj["scale"];
    obj->scale(num(item(n->tui_scale, 0), 1), num(item(n->tui_scale, 1), 1));
  }
  tui_updateLayout(obj, parent);
  if (present(nobj, "rotation")) obj->set_rotation(num(nobj["rotation"]));
  if (present(nobj, "flip")) {
    n->tui_flip = nobj["flip"];
    // Flipping negates whatever scale is set, so it has to follow the scaling above. The stored
    // tui_flip lets scale keyframes keep the same direction.
    if (truthy(item(n->tui_flip, 0))) obj->set_xScale(-obj->xScale());
    if (truthy(item(n->tui_flip, 1))) obj->set_yScale(-obj->yScale());
  }
  if (present(nobj, "alpha")) obj->set_alpha(num(nobj["alpha"], 1));
  if (present(nobj, "blendmode")) {
    std::string m = text_of(nobj["blendmode"]);
    obj->set_blendMode(m == "add"        ? engine::BlendMode::Add
                       : m == "multiply" ? engine::BlendMode::Multiply
                       : m == "screen"   ? engine::BlendMode::Screen
                                         : engine::BlendMode::Normal);
  }
  if (present(nobj, "visible")) obj->set_isVisible(truthy(nobj["visible"]));
  if (engine::field(nobj, "touchable") == true) make_touchable(obj, b.opts);
  const std::string kind = n->tui_type.value_or("");
  // The kinds "tui" and "scrollview" are missing here because their constructors fill them from a
  // separate file.
  if ((kind == "group" || kind == "container" || kind == "spritegroup" || kind == "button") &&
      obj->isGroup()) {
    auto group = std::static_pointer_cast<engine::Group>(obj);
    for (const auto& child : engine::field(nobj, "children")) {
      // The child is laid out during build, before it is in the group, so the parent is passed
      // along explicitly. A child that cannot be built is left out and its siblings still follow.
      if (auto built = build(child, obj, b, filename)) group->insert(built);
    }
  }
}

// For constructors that need the size before assemble has stored it in the Node.
std::pair<double, double> box_of(const json& nobj, const DisplayObjectPtr& parent,
                                 const LoadOptionsPtr& opts) {
  auto [W, H] = parent_box(parent, opts);
  const json& entry = present(nobj, "boxsize") ? nobj["boxsize"] : engine::field(nobj, "contentsize");
  return size_in_box(entry, W, H);
}

std::string resource_path(const std::string& name) {
  std::string res = mgr_res::getFileName(name);
  auto p = engine::Runtime::current().files().path_for(res, engine::Folder::Resource);
  return p.value_or("");
}

DisplayObjectPtr new_button(const json& nobj, const DisplayObjectPtr& parent, const Builder& b,
                            const std::string& filename) {
  if (present(nobj, "label") && !need(nobj, {"fontsize", "labelcolorf"}, "button")) return nullptr;
  if (engine::field(nobj, "x9") == true && !need(nobj, {"imagedefault", "boxsize"}, "button")) return nullptr;
  engine::widget::ButtonOptions o;
  if (present(nobj, "label")) {
    o.label = text_of(nobj["label"]);
    o.font = ui_label::label_font(text_of(engine::field(nobj, "font"), "systemFont"));
    o.fontSize = num(item(nobj["fontsize"], 0), 14);
    auto color = [](const json& c) {
      return engine::widget::Rgba255{num(item(c, 0)), num(item(c, 1)), num(item(c, 2)), num(item(c, 3), 255)};
    };
    o.labelColorDefault = color(item(nobj["labelcolorf"], 0));
    o.labelColorOver = color(item(nobj["labelcolorf"], 1));
  }
  const json& text_only = engine::field(nobj, "textOnly");
  o.textOnly = !engine::is_absent(text_only) && text_only != false;
  // A numeric 0 leaves out the images even when the node names them.
  bool no_images = text_only.is_number() && text_only.get<double>() == 0;
  const json& idef = engine::field(nobj, "imagedefault");
  const json& iover = engine::field(nobj, "imageover");
  if (!no_images && !engine::is_absent(idef)) {
    std::string first = text_of(item(idef, 0));
    if (engine::field(nobj, "x9") == true) {
      // Nine-cut: every frame of the descriptor cut into 3 x 3 equal pieces.
      auto desc = mgr_res::readObjfromFile(mgr_res::getFileName(first), std::nullopt, true);
      json frames = json::array();
      const json& opts = desc ? engine::field(*desc, "options") : json();
      for (const auto& f : engine::field(opts, "frames")) {
        double sw = num(engine::field(f, "sourceWidth"), num(engine::field(f, "width")));
        double sh = num(engine::field(f, "sourceHeight"), num(engine::field(f, "height")));
        // The pieces run row by row, nine for each source frame. A 90 x 60 frame at (0, 0) gives
        // pieces of 30 x 20, the last of them at (60, 40).
        for (int r = 0; r < 3; ++r)
          for (int c = 0; c < 3; ++c)
            frames.push_back({{"x", num(engine::field(f, "x")) + c * sw / 3},
                              {"y", num(engine::field(f, "y")) + r * sh / 3},
                              {"width", sw / 3},
                              {"height", sh / 3}});
      }
      std::string image = first;
      // The picture is expected beside the descriptor under the same name: "btn.jsn" leads to
      // "btn.png".
      if (size_t dot = image.rfind('.'); dot != std::string::npos) image = image.substr(0, dot);
      json sheet_opts{{"frames", frames}};
      if (desc && present(*desc, "sheetContentWidth"))
        sheet_opts["sheetContentWidth"] = (*desc)["sheetContentWidth"];
      if (desc && present(*desc, "sheetContentHeight"))
        sheet_opts["sheetContentHeight"] = (*desc)["sheetContentHeight"];
      o.sheet = engine::ImageSheet::create(resource_path(image + ".png"), sheet_opts);
      o.nineSlice = o.sheet != nullptr;
      o.width = num(item(nobj["boxsize"], 0));
      o.height = num(item(nobj["boxsize"], 1));
      if (!o.sheet) log::error("nine-cut button sheet missing", first);
    } else if (!first.empty()) {
      auto sheet = mgr_res::newImagesheet(first);
      o.sheet = sheet.sheet;
      o.defaultFrame = int_of(engine::field(sheet.names, text_of(item(idef, 1))), 0);
      std::string over = text_of(item(iover, 1));
      if (!over.empty()) o.overFrame = int_of(engine::field(sheet.names, over), 0);
    } else {
      // Without a descriptor the second item of each pair is a plain image file.
      o.defaultFile = resource_path(text_of(item(idef, 1)));
      if (!engine::is_absent(iover)) o.overFile = resource_path(text_of(item(iover, 1)));
    }
  }
  // The node's own interval comes first, then the one in the load options, then 500.
  double guard_ms = present(nobj, "protectedms") ? num(nobj["protectedms"], 500)
                                                 : (b.opts->protectedms ? *b.opts->protectedms : 500);
  std::string sound = text_of(engine::field(nobj, "playsound"));
  bool breath = truthy(engine::field(nobj, "breath"));
  bool zoom_in = truthy(engine::field(nobj, "zoominontouch"));
  bool zoom = truthy(engine::field(nobj, "zoomontouch"));

  // The event function has to be in the options before the button exists, so it finds the button
  // through this holder, filled just after creation.
  auto weak = std::make_shared<std::weak_ptr<engine::widget::Button>>();
  LoadOptionsPtr opts = b.opts;
  // Made once per button and captured by onEvent, so that the guard can span several presses.
  auto guarded = mod_utils::protect_press_func<TuiEvent>(
      guard_ms, [opts](const TuiEvent& e) { return opts && opts->onTUIEvent ? opts->onTUIEvent(e) : false; });
  o.onEvent = [weak, sound, breath, zoom_in, zoom, guarded](const engine::widget::ButtonEvent& e) -> bool {
    auto btn = weak->lock();
    if (!btn) return false;
    Node* n = node(btn);
    if (e.phase == "began") {
      n->xoldScale = btn->xScale();
      n->yoldScale = btn->yScale();
      if (!sound.empty()) mgr_audio::playSound(sound);
      // The pulse writes the same scale as the zoom below and would overwrite it, so it is stopped
      // first.
      if (breath && n->stop_breath) n->stop_breath();
      if (zoom_in)
        btn->scale(0.9, 0.9);
      else if (zoom)
        btn->scale(1.2, 1.2);
    } else if ((e.phase == "ended" || e.phase == "cancelled") && (zoom || zoom_in) &&
               n->xoldScale.is_number()) {
      // The scale saved at "began" is put back. The check for a number above skips a release for
      // which no press was recorded.
      btn->set_xScale(n->xoldScale.get<double>());
      btn->set_yScale(n->yoldScale.get<double>());
    }
    TuiEvent te{"button", e.phase, btn, e.x, e.y, e.xStart, e.yStart, e.id};
    // The origin counts every release, also one the press guard then drops.
    if (e.phase == "ended" || e.phase == "cancelled")
      if (auto hook = hooks().on_button_release) hook(te);
    auto r = guarded(te);
    return r.ok && r.value && *r.value;
  };
  auto button = engine::widget::Button::create(o);
  *weak = button;
  Node& n = attach_node(button, "button");
  // Stored before assemble, because the button's children are measured against this size.
  n.tui_content_width = button->width();
  n.tui_content_height = button->height();
  double k = b.opts->breath_time.value_or(1.04);
  std::weak_ptr<engine::widget::Button> wb = button;
  n.stop_breath = [wb]() {
    auto btn = wb.lock();
    Node* bn = node(btn);
    if (bn && bn->timeline) {
      auto t = std::move(bn->timeline);
      t->cancel();
    }
  };
  n.play_breath = [wb, k]() {
    auto btn = wb.lock();
    Node* bn = node(btn);
    if (!bn) return;
    if (bn->stop_breath) bn->stop_breath();
    // The resting scale is recorded on the first start only. Were it read again each time, a pulse
    // stopped at 1.02 would make 1.02 the new base and the button would creep larger.
    if (!bn->breath_base) bn->breath_base = std::make_pair(btn->xScale(), btn->yScale());
    auto [bx, by] = *bn->breath_base;
    c_timeline::Track t;
    // The pulse ends itself once its button has left the display.
    std::weak_ptr<c_timeline> self;
    // The timeline will own the track and its function, so the function refers back to the
    // timeline weakly.
    auto tl = c_timeline::create();
    self = tl;
    t.property_fn = [self](const c_timeline::Target& target, const json& v) {
      if (target->removed()) {
        // This function runs inside the timeline's own step, so the cancel is put off to a timer
        // with no delay.
        engine::Runtime::current().perform_with_delay(0, [self](const engine::TimerEvent&) {
          if (auto t = self.lock()) t->cancel();
        });
        return;
      }
      target->set_xScale(num(item(v, 0)));
      target->set_yScale(num(item(v, 1)));
    };
    // With a resting scale of 1 and k = 1.04 the button grows to 1.04 by 1150 and is back at 1 by
    // 1850.
    t.keyframes = {{0, json::array({bx, by}), "linear"},
                   {1150, json::array({bx * k, by * k}), "linear"},
                   {1850, json::array({bx, by}), "linear"}};
    tl->add_obj_ani(btn, {t});
    tl->play(0);
    bn->timeline = tl;
  };
  assemble(button, nobj, parent, b, filename);
  // Started after assemble, so that the resting scale it records includes the file's scale and
  // flip.
  if (breath) n.play_breath();
  return button;
}

// Makes the nine parts without sizes. build calls setSize before assemble, since the anchor shift
// needs the content size that setSize stores.
DisplayObjectPtr new_scale9(const json& nobj) {
  if (!need(nobj, {"image", "imagesize", "insetleft", "insettop", "insetright", "insetbottom"},
            "scale9sprite"))
    return nullptr;
  const tui_values::NineCut cut = tui_values::nine_cut(nobj);
  const double L = cut.left, T = cut.top, R = cut.right, B = cut.bottom;
  auto sheet = engine::ImageSheet::create(resource_path(text_of(item(nobj["image"], 1))),
                                          json{{"frames", cut.frames}});
  auto g = engine::Group::create();
  Node& n = attach_node(g, "scale9sprite");
  std::vector<engine::ImagePtr> parts;
  for (int i = 1; i <= 9; ++i) {
    // A missing sheet still gives nine empty parts, because setSize indexes nine without checking.
    auto part = sheet ? engine::Image::create(sheet, i) : engine::Image::create(std::string());
    parts.push_back(part);
    g->insert(part);
  }
  if (!sheet) log::error("scale9sprite image missing", text_of(item(nobj["image"], 1)));
  std::weak_ptr<engine::Group> wg = g;
  // The parts fill the box from the group's origin, its top-left corner, like a group's
  // content: the anchor rule then puts the box's anchor point where the node's position says.
  n.setSize = [wg, parts, L, T, R, B](double w, double h) {
    // These are the centres of the columns; the corners keep their size and the middle takes the
    // rest. With w = 100, L = 10 and R = 20 the centres are 5, 45 and 90 and the widths 10, 70 and
    // 20.
    const double px[3] = {L / 2, w / 2 + (L - R) / 2, w - R / 2};
    const double py[3] = {T / 2, h / 2 + (T - B) / 2, h - B / 2};
    const double pw[3] = {L, w - L - R, R}, ph[3] = {T, h - T - B, B};
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) {
        auto& p = parts[r * 3 + c];
        p->set_x(px[c]);
        p->set_y(py[r]);
        p->set_width(pw[c]);
        p->set_height(ph[r]);
      }
    if (auto grp = wg.lock())
      if (Node* gn = node(grp)) {
        gn->tui_content_width = w;
        gn->tui_content_height = h;
      }
  };
  return g;
}

DisplayObjectPtr new_animation(const json& nobj) {
  if (!need(nobj, {"image"}, "animation")) return nullptr;
  const json& image = nobj["image"];
  // With these three fields the picture is a plain strip cut into equal frames. Otherwise the
  // image pair names a sheet descriptor, and that sprite can also change frames by name.
  if (present(nobj, "s_name") && present(nobj, "s_start") && present(nobj, "s_numFrames")) {
    // The strip lies under "res/" as named, with no game-folder copy looked for.
    std::string path = engine::Runtime::current()
                           .files()
                           .path_for("res/" + text_of(item(image, 1)), engine::Folder::Resource)
                           .value_or("");
    auto sheet = engine::ImageSheet::create(path, json{{"width", num(engine::field(nobj, "s_width"))},
                                                       {"height", num(engine::field(nobj, "s_height"))},
                                                       {"numFrames", num(nobj["s_numFrames"])}});
    if (!sheet) {
      log::error("animation strip missing", path);
      return nullptr;
    }
    engine::SpriteSequence seq;
    seq.name = text_of(nobj["s_name"]);
    seq.start = int_of(nobj["s_start"], 1);
    seq.count = int_of(engine::field(nobj, "s_count"), 1);
    seq.time = num(engine::field(nobj, "s_time"), 100);
    seq.loopCount = int_of(engine::field(nobj, "loops"), 0);
    auto sprite = engine::Sprite::create(sheet, {seq}, &engine::Runtime::current().clock());
    attach_node(sprite, "animation");
    sprite->set_alpha(1);
    // This mirrors the picture left to right; the order of the frames is not changed.
    if (engine::field(nobj, "reverse") == true) sprite->scale(-1, 1);
    sprite->play();
    return sprite;
  }
  json options = json::object();
  if (present(nobj, "s_name")) options["name"] = nobj["s_name"];
  if (present(nobj, "s_start")) options["start"] = nobj["s_start"];
  if (present(nobj, "s_count")) options["count"] = nobj["s_count"];
  if (present(nobj, "s_time")) options["time"] = nobj["s_time"];
  auto sprite = mgr_res::newSprite(image, options);
  if (!sprite) return nullptr;
  // newSprite has put the sprite into a display group. It is taken out so that the group being
  // built can insert it in its proper order.
  if (auto* parent = sprite->parent()) parent->remove(sprite);
  Node& n = attach_node(sprite, "animation");
  std::weak_ptr<engine::Sprite> ws = sprite;
  n.setFramebyName = [ws](const std::string& name) {
    if (auto s = ws.lock()) mgr_res::setFramebyName(s, name);
  };
  const json& autoplay = engine::field(nobj, "s_autoplay");
  // A sheet animation waits unless autoplay is set to something other than 0, while the strip
  // above starts at once.
  if (!engine::is_absent(autoplay) && autoplay != 0) sprite->play();
  return sprite;
}

DisplayObjectPtr new_sprite(const json& nobj) {
  if (!need(nobj, {"image"}, "sprite")) return nullptr;
  auto img = mgr_res::newImage(nobj["image"]);
  // Out of the stage without ending it: a removed object is never inserted again.
  if (auto* parent = img->parent()) parent->remove(img);
  if (!present(nobj, "children")) {
    attach_node(img, "sprite");
    return img;
  }
  auto g = engine::Group::create();
  Node& n = attach_node(g, "spritegroup");
  // The picture is centred at half its size so that its top-left corner is the group's origin. The
  // children are then placed inside the picture's own box.
  img->set_x(img->width() / 2);
  img->set_y(img->height() / 2);
  g->insert(img);
  n.tui_content_width = img->width();
  n.tui_content_height = img->height();
  return g;
}

DisplayObjectPtr new_label(const json& nobj, const DisplayObjectPtr& parent, const Builder& b) {
  if (!need(nobj, {"halign", "valign"}, "label")) return nullptr;
  auto [w, h] = box_of(nobj, parent, b.opts);
  // The parent's full id and the node's id are joined with nothing between them: "menu.root" and
  // "ok" give "menu.rootok". Keys passed to layout_text must keep this form, which new_labelbmf
  // builds as well.
  std::string key = get_full_id(parent) + text_of(engine::field(nobj, "id"));
  static const char* const ha[] = {"left", "center", "right"};
  static const char* const va[] = {"top", "center", "bottom"};
  json o{{"text", ui_label::layout_text(key, text_of(engine::field(nobj, "text")))},
         {"width", w},
         {"height", h}};
  for (const char* k : {"color", "font", "wrap", "embossed", "stroke"})
    if (present(nobj, k)) o[k] = nobj[k];
  if (present(nobj, "fontsize"))
    o["fontsize"] = nobj["fontsize"].is_array() ? item(nobj["fontsize"], 0) : nobj["fontsize"];
  // A code outside 0 to 2 leaves the alignment out of the options, so newLabel falls back on its
  // own choice.
  int hcode = int_of(nobj["halign"], -1), vcode = int_of(nobj["valign"], -1);
  if (hcode >= 0 && hcode <= 2) o["halign"] = ha[hcode];
  if (vcode >= 0 && vcode <= 2) o["valign"] = va[vcode];
  auto label = ui_label::newLabel(o);
  Node& n = attach_node(label, "label");
  n.tui_content_width = w;
  n.tui_content_height = h;
  std::weak_ptr<ui_label::Label> wl = label;
  n.setText = [wl](const std::string& t) {
    if (auto l = wl.lock()) l->setText(t);
  };
  n.getText = [wl]() {
    auto l = wl.lock();
    return l ? l->getText() : std::string();
  };
  return label;
}

DisplayObjectPtr new_labelbmf(const json& nobj, const DisplayObjectPtr& parent) {
  std::string key = get_full_id(parent) + text_of(engine::field(nobj, "id"));
  std::string text = ui_label::layout_text(key, text_of(engine::field(nobj, "text")));
  auto label = mod_bmflabel::newBMFLabel(
      text, mgr_res::getFileNameArray(text_of(engine::field(nobj, "font"))),
      text_of(engine::field(nobj, "align"), "center"), text_of(engine::field(nobj, "valign"), "middle"));
  if (!label) return nullptr;
  give_text_ops(attach_node(label, "labelbmf"), label);
  return label;
}

DisplayObjectPtr new_inputtext(const json& nobj) {
  if (!need(nobj, {"boxsize", "text"}, "inputtext")) return nullptr;
  // The first two values are used as they are; a size code in a third item is not applied to an
  // input field.
  double w = num(item(nobj["boxsize"], 0)), h = num(item(nobj["boxsize"], 1));
  ui_text::TextOptions o;
  o.bounds = {0, 0, w, h};
  o.text = text_of(nobj["text"]);
  if (present(nobj, "font")) o.font = text_of(nobj["font"]);
  int hcode = int_of(engine::field(nobj, "halign"), -1);
  // An absent or unknown code gives right alignment.
  o.align = hcode == 0 ? "left" : hcode == 1 ? "center" : "right";
  o.focusKeyboard = engine::field(nobj, "focusKeyboard") == true;
  if (present(nobj, "fontsize"))
    o.size = num(nobj["fontsize"].is_array() ? item(nobj["fontsize"], 0) : nobj["fontsize"]);
  std::vector<double> color{55, 35, 5, 255};
  if (nobj.contains("color") && nobj["color"].is_array()) {
    color.clear();
    for (const auto& c : nobj["color"]) color.push_back(num(c));
  }
  o.textColor = color;
  auto input = ui_text::newText(o);
  Node& n = attach_node(input, "inputtext");
  n.tui_content_width = w;
  n.tui_content_height = h;
  give_text_ops(n, input);
  return input;
}

// The tree comes from the shared cache, so loads of the same file read one copy and must not
// change it. A file whose top level is not an object is treated as missing.
std::shared_ptr<json> read_tree(const std::string& path) {
  auto tree = mgr_res::readObjfromFile(mgr_res::getFileName(path), std::nullopt, true);
  if (tree && !tree->is_object()) return nullptr;
  return tree;
}

// The files being built, outermost first. Builds run to completion on the one thread, so the
// list is balanced between loads; a file that nests itself, directly or further down, would
// never end and is built only once.
int& node_depth() {
  static thread_local int depth = 0;
  return depth;
}

std::vector<std::string>& files_being_built() {
  static thread_local std::vector<std::string> files;
  return files;
}

// Holds a path on the list for the length of a scope, so that early returns take it off too. The
// destructor drops the last entry, so guards must end in the reverse order of their creation.
struct Building {
  explicit Building(const std::string& path) { files_being_built().push_back(path); }
  ~Building() { files_being_built().pop_back(); }
  Building(const Building&) = delete;
  Building& operator=(const Building&) = delete;
};

// The nested file to build, or null (with its log line) when it cannot be read or is already
// being built further up.
std::shared_ptr<json> nested_tree(const std::string& path) {
  const auto& building = files_being_built();
  // Paths are compared as the layout files write them, before getFileName resolves them.
  if (std::find(building.begin(), building.end(), path) != building.end()) {
    log::error("layout " + path + " nests itself, not built again");
    return nullptr;
  }
  auto tree = read_tree(path);
  if (!tree) log::error("tui_file not found", path);
  return tree;
}

void give_sequences(const DisplayObjectPtr& owner, const json& tree) {
  Node* n = node(owner);
  if (!n) return;
  n->has_sequences = true;
  n->sequences = engine::field(tree, "sequences");
  n->timelineautoplayloop = engine::field(tree, "timelineautoplayloop");
}

DisplayObjectPtr new_tui(const json& nobj, const DisplayObjectPtr& parent, const Builder& b,
                         const std::string& filename) {
  if (!need(nobj, {"tui"}, "tui")) return nullptr;
  auto g = engine::Group::create();
  attach_node(g, "tui");
  // The group is laid out first, because the nested root is measured against its content size.
  assemble(g, nobj, parent, b, filename);
  std::string path = text_of(nobj["tui"]);
  auto tree = nested_tree(path);
  // An unreadable or self-nesting file leaves an empty group in place, so the node can still be
  // found by id.
  if (!tree) return g;
  // Set after nested_tree has looked at the list; set earlier, the file would find itself there
  // and be refused.
  Building guard(path);
  Builder nested{b.opts, tree};
  give_sequences(g, *tree);
  if (auto root = build(*tree, g, nested, file_name_of(path))) g->insert(root);
  return g;
}

DisplayObjectPtr new_scrollview(const json& nobj, const DisplayObjectPtr& parent, const Builder& b,
                                const std::string& filename) {
  if (!need(nobj, {"tui"}, "scrollview")) return nullptr;
  auto [w, h] = box_of(nobj, parent, b.opts);
  auto holder = std::make_shared<std::weak_ptr<engine::widget::ScrollView>>();
  auto sv = engine::widget::ScrollView::create(scrollview_options(nobj, w, h, b.opts, holder));
  *holder = sv;
  Node& n = attach_node(sv, "scrollview");
  n.tui_content_width = w;
  n.tui_content_height = h;
  assemble(sv, nobj, parent, b, filename);
  std::string path = text_of(nobj["tui"]);
  auto tree = nested_tree(path);
  if (!tree) return sv;
  Building guard(path);
  Builder content{b.opts, tree};
  // Built without a parent, the content is first measured against the root box. The layout call
  // below measures it again, against the view.
  auto root = build(*tree, nullptr, content, file_name_of(path));
  if (!root) return sv;
  give_sequences(root, *tree);
  Node* rn = node(root);
  // With the view's id instead of "root", the content is later measured against the view by
  // resolve_parent rather than sent to the root box.
  rn->id = n.id;
  tui_updateLayout(root, sv);
  // These two follow the layout call because it writes both the anchor and the position.
  root->set_anchorY(0.5);
  root->set_y(0);
  sv->insertContent(root);
  fit_scroll_area(*sv);
  return sv;
}

DisplayObjectPtr new_emitter(const json& nobj) {
  if (!need(nobj, {"emitter_params"}, "emitter")) return nullptr;
  // A copy: the cached tree stays as the file gave it.
  json params = nobj["emitter_params"];
  if (!params.is_object()) {
    log::error("layout node", text_of(engine::field(nobj, "id"), "unknow"), "has no emitter record, skipped");
    return nullptr;
  }
  std::string texture = text_of(engine::field(params, "textureFileName"));
  if (!texture.empty()) params["textureFileName"] = mgr_res::getFileName(texture);
  // Seeded from the program's generator, so a seeded run shows the same particles.
  uint64_t seed = engine::Runtime::current().service<engine::Random>().next_u32();
  auto e = engine::Emitter::create(engine::EmitterParams::from_json(params),
                                   texture.empty() ? std::string() : resource_path(texture), seed);
  attach_node(e, "");
  return e;
}

// Returns null for a node that cannot be built, and callers then skip it. The depth counter covers
// the whole call, including the children built by assemble, and is lowered on whichever return is
// taken.
DisplayObjectPtr build(const json& nobj, const DisplayObjectPtr& parent, const Builder& b,
                       const std::string& filename) {
  if (!nobj.is_object()) return nullptr;
  NodeDepth depth(nobj);
  if (depth.too_deep()) return nullptr;
  std::string type = text_of(engine::field(nobj, "type"));
  DisplayObjectPtr obj;
  if (type == "group") {
    obj = engine::Group::create();
    attach_node(obj, "group");
    // The root of a nested file hands its file's sequences to the nested layout node.
    if (Node* pn = node(parent); pn && pn->tui_type == std::string("tui") && b.tree)
      give_sequences(parent, *b.tree);
  } else if (type == "container") {
    auto [w, h] = box_of(nobj, parent, b.opts);
    obj = engine::Container::create(w, h);
    attach_node(obj, "container");
  } else if (type == "rect") {
    if (!need(nobj, {"color"}, "rect")) return nullptr;
    auto [w, h] = box_of(nobj, parent, b.opts);
    auto rect = engine::Rect::create(w, h);
    const json& c = nobj["color"];
    rect->setFillColor({num(item(c, 0)) / 255, num(item(c, 1)) / 255, num(item(c, 2)) / 255, 1});
    obj = rect;
    attach_node(obj, "rect");
  } else if (type == "animation") {
    obj = new_animation(nobj);
  } else if (type == "sprite") {
    obj = new_sprite(nobj);
  } else if (type == "scale9sprite") {
    obj = new_scale9(nobj);
  } else if (type == "button") {
    // Buttons, nested files and scroll views are returned directly because their constructors have
    // already run assemble. A second run would flip them back and build a button's children twice.
    return new_button(nobj, parent, b, filename);
  } else if (type == "label") {
    obj = new_label(nobj, parent, b);
  } else if (type == "labelbmf") {
    obj = new_labelbmf(nobj, parent);
  } else if (type == "inputtext") {
    obj = new_inputtext(nobj);
  } else if (type == "tui") {
    return new_tui(nobj, parent, b, filename);
  } else if (type == "scrollview") {
    return new_scrollview(nobj, parent, b, filename);
  } else if (type == "emitter") {
    obj = new_emitter(nobj);
  } else {
    return nullptr;
  }
  if (!obj) return nullptr;
  // A nine-slice takes its box before the common set-up: the anchor rule needs its size.
  if (Node* n = node(obj); n && n->setSize && n->tui_type == std::string("scale9sprite")) {
    auto [w, h] = box_of(nobj, parent, b.opts);
    n->setSize(w, h);
  }
  assemble(obj, nobj, parent, b, filename);
  return obj;
}

}  // namespace

namespace {
struct State : ModuleState {
  static constexpr const char* kName = "tiltmoss.mgr_tui";
  std::string alt_scroll_widget;
};
State& st() {
  return tk_require<State>();
}
}  // namespace

void set_alt_scroll_widget(const std::string& module) {
  st().alt_scroll_widget = module;
}
const std::string& alt_scroll_widget() {
  return st().alt_scroll_widget;
}

void preloadBMFFont(const json& table) {
  std::vector<std::string> files;
  const json& list = engine::field(table, "font_files");
  if (list.is_array())
    for (const auto& f : list)
      if (f.is_string()) files.push_back(f.get<std::string>());
  mod_bmflabel::preloadBMFFont(files);
}

DisplayObjectPtr loadtui(const std::string& path, Handler handler, LoadOptionsPtr opts) {
  // A timeline's "_remove" track takes a layout node out through its own removal, so that the
  // sequences running below it end with "canceled".
  c_timeline::set_remover([](const c_timeline::Target& target) {
    if (node(target)) tui_removeSelf(target);
  });
  auto tree = read_tree(path);
  if (!tree) {
    log::error("!!!error in load tui " + path + "  not exist");
    return nullptr;
  }
  const json& ver = engine::field(*tree, "ver");
  // A file without a numeric version also goes to the older loader, with the handler and options
  // passed on untouched.
  if (!ver.is_number() || ver.get<double>() < 3) {
    log::debug("use old mgr_tui0 ", path, ver);
    return mgr_tui_0::loadtui(path, std::move(handler), std::move(opts));
  }
  if (!opts) opts = std::make_shared<LoadOptions>();
  opts->ver = ver;
  // Written into the caller's own options object, which the listeners read when an event arrives.
  // Reusing one object for a second load therefore sends the first layout's events to the second
  // handler.
  opts->onTUIEvent = handler ? handler : Handler([](const TuiEvent&) { return false; });
  Builder b{opts, tree};
  DisplayObjectPtr root;
  {
    // Kept to this scope, so that the path is off the list before a sequence can start and run
    // other code.
    Building guard(path);
    root = build(*tree, nullptr, b, file_name_of(path));
  }
  if (!root) return nullptr;
  // Must come before play_autoplay, which looks for its sequence on the root's Node.
  give_sequences(root, *tree);
  if (!engine::is_absent(opts->auto_play)) {
    // A number in auto_play is the loop count; another value that is present plays once.
    int loops = opts->auto_play.is_number() ? int_of(opts->auto_play, 1) : 1;
    play_autoplay(root, loops);
  }
  if (opts->root_no_pos) {
    root->set_x(0);
    root->set_y(0);
  }
  return root;
}

// The count is raised even for a node that is refused, and the destructor lowers it in both cases,
// so the two stay balanced.
NodeDepth::NodeDepth(const json& nobj) {
  if (++node_depth() <= kMaxNodeDepth) return;
  too_deep_ = true;
  // Only a node just past the limit logs: its own children are never reached.
  if (node_depth() == kMaxNodeDepth + 1)
    log::error("layout node " + text_of(engine::field(nobj, "id"), "unknow") + " nests deeper than " +
               std::to_string(kMaxNodeDepth) + " levels, not built");
}

NodeDepth::~NodeDepth() {
  --node_depth();
}

// Process-wide and filled before main: a hook names a function of the program, never a run's
// state, so it holds across runs.
Hooks& hooks() {
  static Hooks slots;
  return slots;
}

}  // namespace tiltmoss::mgr_tui
