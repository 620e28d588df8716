/*
 * Turns a JSON layout tree into display objects placed by a reference point on each node. A load
 * takes the decoded tree from a store kept by path, and build() makes one object per JSON node,
 * chosen by its "type". assemble() then fills the node's fields, places it, applies scale, flip
 * and alpha, and recurses into the children, so a parent has its box before a child is measured
 * against it. Nested layouts and scroll views follow the same path for a second file, with a stack
 * of open paths in the module state stopping endless nesting. After a build, the layout functions
 * can be run again to place nodes anew from their stored fields.
 */
#include "tiltmoss/ui/mgr_tui_0.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <vector>

#include "engine/display.h"
#include "engine/display_image.h"
#include "engine/display_shapes.h"
#include "engine/image_sheet.h"
#include "engine/runtime.h"
#include "engine/transition.h"
#include "engine/widget_button.h"
#include "tiltmoss/core/log.h"
#include "tiltmoss/core/syscfg.h"
#include "tiltmoss/ui/mgr_lang.h"
#include "tiltmoss/ui/mgr_res.h"
#include "tiltmoss/ui/mod_bmflabel.h"
#include "tiltmoss/ui/mod_utils_press.h"
#include "tiltmoss/ui/tui_values.h"
#include "tiltmoss/ui/ui_label.h"
#include "tiltmoss/ui/ui_text.h"

namespace tiltmoss::mgr_tui_0 {

using engine::DisplayObjectPtr;
using engine::json;
using mgr_tui::LoadOptionsPtr;
using mgr_tui::Node;
using mgr_tui::TuiEvent;
using tui_values::file_name_of;
using tui_values::int_of;
using tui_values::item;
using tui_values::need;
using tui_values::num;
using tui_values::present;
using tui_values::ptr;
using tui_values::text_of;

namespace {

// The text-effects package of older layouts' bitmap-font labels: charsets registered by font
// name, each text drawn by the bitmap-font label of the registered font.
struct TextEffects {
  std::map<std::string, mod_bmflabel::FontPtr> charsets;
  void loadCharset(const std::string& name, const mgr_res::ResPath& file) {
    // Loading a name again replaces its entry. A font that fails to load leaves a null entry,
    // which new_labelbmf() tests for.
    charsets[name] = mod_bmflabel::loadBMFFont(file.fn, file.dir);
  }
  mod_bmflabel::BMFLabelPtr newText(const std::string& text, const std::string& font_name) {
    auto it = charsets.find(font_name);
    // A name that was not registered still gives a label, created with a null font.
    return mod_bmflabel::createLabel(it == charsets.end() ? nullptr : it->second, text);
  }
};

struct State : ModuleState {
  static constexpr const char* kName = "tiltmoss.mgr_tui_0";
  // Empty by default; when set, new_scrollview() makes its views with it instead of the engine's
  // own scroll view.
  ScrollMaker alt_scroll_widget;
  std::optional<TextEffects> text_effects;  // loaded on first use
  // The files being built, outermost first: a file that nests itself is built once.
  std::vector<std::string> building;
};
State& st() {
  return tk_require<State>();
}

bool kind_is(const Node* n, std::initializer_list<const char*> kinds) {
  // A null node or one without a kind matches nothing, so callers can pass the result of node()
  // directly.
  if (!n || !n->tui_type) return false;
  return std::any_of(kinds.begin(), kinds.end(), [&](const char* k) { return *n->tui_type == k; });
}

// Kinds placed by a reference point measured from their origin, and from their centre.
const std::initializer_list<const char*> kFromOrigin = {"group", "spritegroup", "label", "inputtext",
                                                        "tui",   "scrollview",  "button"};
// "labelbmf" is in neither list: its references keep their initial 0, its renderer anchor is left
// alone, and its position is used unshifted.
const std::initializer_list<const char*> kFromCentre = {"sprite", "animation", "rect", "scale9sprite"};

std::string resource_path(const std::string& name) {
  return engine::Runtime::current().files().path_for(name, engine::Folder::Resource).value_or("");
}

// Decoded once per run and kept by path; an unreadable file is not kept, so it is tried again.
std::shared_ptr<json> stored_tree(const std::string& path) {
  // The tree is shared by every later load of the same path, so builders must treat it as
  // read-only. The key is the path as given: two spellings of one file are decoded and kept
  // separately.
  auto& store = mgr_res::tuistoredResource();
  if (auto it = store.find(path); it != store.end()) return it->second;
  auto tree = mgr_res::readObjfromFile(mgr_res::getFileName(path));
  // Valid JSON that is not an object counts as unreadable too, since a layout's root has to be a
  // node.
  if (!tree || !tree->is_object()) return nullptr;
  store[path] = tree;
  return tree;
}

// The parent a node is measured against when none is given: the object it is inserted in (a
// scroll view's content root: the scroll view).
DisplayObjectPtr resolve_parent(const DisplayObjectPtr& obj, const DisplayObjectPtr& given) {
  if (given) return given;
  engine::Group* p = obj->parent();
  if (!p) return nullptr;
  // Content sits in an inner group of the view. Skipping that group makes nodes measure against
  // the view's stored box, not against the extent of what it scrolls.
  if (auto* sv = dynamic_cast<engine::widget::ScrollView*>(p->parent())) return ptr(sv);
  return ptr(p);
}

std::pair<double, double> content_size(const DisplayObjectPtr& obj) {
  Node* n = mgr_tui::node(obj);
  // The stored size counts when both halves are set, even if they are 0; otherwise the object's
  // own measured size is used.
  if (n && n->tui_content_width && n->tui_content_height)
    return {*n->tui_content_width, *n->tui_content_height};
  return {obj->width(), obj->height()};
}

// One build of one file: the load options and the name of the file the nodes come from.
struct Build {
  // Shared, not copied: nested files see the same handler and options as the file that holds them.
  LoadOptionsPtr opts;
  std::string filename;
};

// Declared ahead because the calls are mutual: build() calls assemble(), which builds each child
// through build().
DisplayObjectPtr build(const json& nobj, const DisplayObjectPtr& parent, const Build& b);

using mgr_tui::call_handler;
using mgr_tui::make_touchable;

// obj must already be a layout node, as its fields are used unchecked. It is not inserted here:
// the caller does that afterwards, which is why the parent is passed along explicitly.
void assemble(const DisplayObjectPtr& obj, const json& nobj, const DisplayObjectPtr& parent, const Build& b) {
  Node* n = mgr_tui::node(obj);
  n->legacy = true;
  std::string id = text_of(engine::field(nobj, "id"));
  n->id = id.empty() ? "unknow" : id;
  n->parent_obj = parent;
  if (present(nobj, "pos")) n->tui_pos = nobj["pos"];
  if (present(nobj, "anchor")) n->tui_anchor = nobj["anchor"];
  // "boxsize" wins over "contentsize". With neither, the size stays absent and size_in_box() reads
  // that as the whole parent box.
  n->tui_size = present(nobj, "boxsize") ? nobj["boxsize"] : engine::field(nobj, "contentsize");
  n->filename = b.filename;
  n->opts = b.opts;
  // Needs the position, anchor and size set above, and must come before the children: for a group
  // this step computes the box they are measured against.
  tui_updateLayout(obj, parent);
  if (present(nobj, "scale")) obj->scale(num(item(nobj["scale"], 0), 1), num(item(nobj["scale"], 1), 1));
  if (present(nobj, "rotation")) obj->set_rotation(num(nobj["rotation"]));
  if (present(nobj, "flip")) {
    // Flipping negates the scale already applied, so the size is kept: a scale of 2 becomes -2.
    if (engine::truthy(item(nobj["flip"], 0))) obj->set_xScale(-obj->xScale());
    if (engine::truthy(item(nobj["flip"], 1))) obj->set_yScale(-obj->yScale());
  }
  if (present(nobj, "alpha")) obj->set_alpha(num(nobj["alpha"], 1));
  if (present(nobj, "blendmode")) {
    std::string m = text_of(nobj["blendmode"]);
    obj->set_blendMode(m == "add"        ? engine::BlendMode::Add
                       : m == "multiply" ? engine::BlendMode::Multiply
                       : m == "screen"   ? engine::BlendMode::Screen
                                         : engine::BlendMode::Normal);
  }
  // Needs a JSON true; a 1 does not count. The handler is tested at build time, so one set on the
  // options later gives this node no touches, whereas buttons look it up at each event.
  if (engine::field(nobj, "touchable") == true && b.opts->onTUIEvent) make_touchable(obj, b.opts);
  // Other kinds ignore "children". A nested layout takes its content from its own file, and a
  // sprite with children has already become a "spritegroup" by now.
  if (kind_is(n, {"group", "spritegroup", "button"}) && obj->isGroup()) {
    auto group = std::static_pointer_cast<engine::Group>(obj);
    const json& children = engine::field(nobj, "children");
    if (children.is_array())
      for (const auto& child : children)
        if (auto built = build(child, obj, b)) group->insert(built);
  }
}

// The language text whose key is the node's own full id, when there is one.
void apply_language(const DisplayObjectPtr& obj) {
  Node* n = mgr_tui::node(obj);
  std::string key = mgr_tui::get_full_id(obj);
  // The id has to be in place, so this runs after assemble(). If the key is missing or its value
  // is not a string, the text from the layout file stays.
  if (n->setText && mgr_lang::stringExists(key) && mgr_lang::getValue(key).is_string())
    n->setText(mgr_lang::getString(key));
}

DisplayObjectPtr new_rect(const json& nobj, const DisplayObjectPtr& parent) {
  if (!need(nobj, {"color"}, "rect")) return nullptr;
  // Sized once, here: a later layout pass moves the rectangle but does not resize it when the
  // parent box changes.
  auto [w, h] = _calcContentSize(
      present(nobj, "boxsize") ? nobj["boxsize"] : engine::field(nobj, "contentsize"), parent);
  auto rect = engine::Rect::create(w, h);
  // Either generation's 0..255 channels reach our renderer as 0..1.
  const json& c = nobj["color"];
  // Opacity is fixed at 1 and a fourth channel is ignored; transparency comes from the node's
  // "alpha". A channel of 51 becomes 0.2.
  rect->setFillColor({num(item(c, 0)) / 255, num(item(c, 1)) / 255, num(item(c, 2)) / 255, 1});
  mgr_tui::attach_node(rect, "rect");
  return rect;
}

DisplayObjectPtr new_animation(const json& nobj) {
  if (!need(nobj, {"image", "s_name", "s_start", "s_numFrames"}, "animation")) return nullptr;
  std::string path = resource_path("res/" + text_of(item(nobj["image"], 1)));
  // "s_numFrames" tells how many frames the strip is cut into, while "s_count" below tells how
  // many of them the sequence plays, starting from "s_start".
  auto sheet = engine::ImageSheet::create(path, json{{"width", num(engine::field(nobj, "s_width"))},
                                                     {"height", num(engine::field(nobj, "s_height"))},
                                                     {"numFrames", num(nobj["s_numFrames"])}});
  if (!sheet) {
    log::error("animation strip missing", text_of(item(nobj["image"], 1)));
    return nullptr;
  }
  engine::SpriteSequence seq;
  seq.name = text_of(nobj["s_name"]);
  seq.start = int_of(nobj["s_start"], 1);
  seq.count = int_of(engine::field(nobj, "s_count"), 1);
  seq.time = num(engine::field(nobj, "s_time"), 100);
  auto sprite = engine::Sprite::create(sheet, {seq}, &engine::Runtime::current().clock());
  mgr_tui::attach_node(sprite, "animation");
  return sprite;
}

DisplayObjectPtr new_sprite(const json& nobj) {
  if (!need(nobj, {"image"}, "sprite")) return nullptr;
  auto img = mgr_res::newImage(nobj["image"]);
  // An image that arrives already inside a group is taken out, so that it ends up where the caller
  // inserts it. The local pointer keeps it alive meanwhile.
  if (auto* p = img->parent()) p->remove(img);
  // The presence of the key decides, so an empty "children" array also gives a group.
  if (!present(nobj, "children")) {
    mgr_tui::attach_node(img, "sprite");
    return img;
  }
  // The image's centre sits on the group's origin.
  auto g = engine::Group::create();
  Node& n = mgr_tui::attach_node(g, "spritegroup");
  g->insert(img);
  // Stored so that the group is measured by its image alone, however far its children reach beyond
  // it.
  n.tui_content_width = img->width();
  n.tui_content_height = img->height();
  return g;
}

DisplayObjectPtr new_scale9(const json& nobj, const DisplayObjectPtr& parent) {
  if (!need(nobj, {"image", "imagesize", "insetleft", "insettop", "insetright", "insetbottom"},
            "scale9sprite"))
    return nullptr;
  const tui_values::NineCut cut = tui_values::nine_cut(nobj);
  const double L = cut.left, T = cut.top, R = cut.right, B = cut.bottom;
  std::string file = text_of(item(nobj["image"], 1));
  auto sheet =
      engine::ImageSheet::create(resource_path(mgr_res::getFileName(file)), json{{"frames", cut.frames}});
  // The node is still built, with nine images that have no file, so code looking it up by id finds
  // it.
  if (!sheet) log::error("scale9sprite image missing", file);
  // The parts are laid out once, for the box, around the group's origin.
  auto [w, h] = _calcContentSize(
      present(nobj, "boxsize") ? nobj["boxsize"] : engine::field(nobj, "contentsize"), parent);
  // Centres of the three columns, then of the three rows, with 0 at the middle of the box. For w =
  // 100, L = 20, R = 10 the centres are -40, 5 and 45 and the widths 20, 70 and 10, so the columns
  // meet at -30 and 40. Row 0 has the negative y and is the top one.
  const double px[3] = {(L - w) / 2, (L - R) / 2, (w - R) / 2};
  const double py[3] = {(T - h) / 2, (T - B) / 2, (h - B) / 2};
  const double pw[3] = {L, w - L - R, R}, ph[3] = {T, h - T - B, B};
  auto g = engine::Group::create();
  mgr_tui::attach_node(g, "scale9sprite");
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) {
      // Sheet frames count from 1, row by row: the middle part (r = 1, c = 1) is frame 5. The
      // cut's frame list must keep that order.
      auto part = sheet ? engine::Image::create(sheet, r * 3 + c + 1) : engine::Image::create(std::string());
      part->set_x(px[c]);
      part->set_y(py[r]);
      part->set_width(pw[c]);
      part->set_height(ph[r]);
      g->insert(part);
    }
  return g;
}

DisplayObjectPtr new_button(const json& nobj, const LoadOptionsPtr& opts) {
  if (!need(nobj, {"imagedefault"}, "button")) return nullptr;
  engine::widget::ButtonOptions o;
  o.defaultFile = resource_path(mgr_res::getFileName(text_of(item(nobj["imagedefault"], 1))));
  if (present(nobj, "imageover"))
    o.overFile = resource_path(mgr_res::getFileName(text_of(item(nobj["imageover"], 1))));
  // The node's own value goes before the load option, and 500 ms applies when neither is given.
  double guard_ms =
      present(nobj, "protectedms") ? num(nobj["protectedms"], 500) : opts->protectedms.value_or(500);
  auto guarded = mod_utils::protect_press_func<TuiEvent>(
      guard_ms, [opts](const TuiEvent& e) { return opts->onTUIEvent ? opts->onTUIEvent(e) : false; });
  // The callback has to exist before the button does, so it reaches the button through this
  // holder, filled after creation. The reference is weak because the button keeps the callback: a
  // strong one would make a cycle and the button would never be freed.
  auto weak = std::make_shared<std::weak_ptr<engine::widget::Button>>();
  o.onEvent = [weak, guarded, opts](const engine::widget::ButtonEvent& e) -> bool {
    auto btn = weak->lock();
    if (!btn) return false;
    TuiEvent te{"button", e.phase, btn, e.x, e.y, e.xStart, e.yStart, e.id};
    // The origin counts every release, also one the press guard then drops.
    if (e.phase == "ended" || e.phase == "cancelled")
      if (auto hook = mgr_tui::hooks().on_button_release) hook(te);
    // Without a handler the events go nowhere, and the shared guard is left alone.
    if (!opts->onTUIEvent) return false;
    // The event counts as taken when the guard let it through and the handler returned true; a
    // dropped press reports false.
    auto r = guarded(te);
    return r.ok && r.value && *r.value;
  };
  auto button = engine::widget::Button::create(o);
  *weak = button;
  mgr_tui::attach_node(button, "button");
  return button;
}

DisplayObjectPtr new_label(const json& nobj) {
  // Just these keys reach the label. Placement keys such as "pos" and "scale" are left to
  // assemble(), so they are not applied twice.
  json o = json::object();
  for (const char* k : {"text", "boxsize", "color", "font", "fontsize", "halign", "valign", "wrap"})
    if (present(nobj, k)) o[k] = nobj[k];
  auto label = ui_label::newLabel0(o);
  Node& n = mgr_tui::attach_node(label, "label");
  // Measured by its box, which is the size the label object itself reports.
  n.tui_content_width = label->tui_content_width();
  n.tui_content_height = label->tui_content_height();
  // The node belongs to the label, so its functions hold the label weakly. Once the label is gone,
  // setText does nothing and getText returns an empty string.
  std::weak_ptr<ui_label::Label0> wl = label;
  n.setText = [wl](const std::string& t) {
    if (auto l = wl.lock()) l->setText(t);
  };
  n.getText = [wl]() {
    auto l = wl.lock();
    return l ? l->getText() : std::string();
  };
  return label;
}

DisplayObjectPtr new_labelbmf(const json& nobj) {
  State& s = st();
  if (!s.text_effects) s.text_effects.emplace();
  std::string font = text_of(engine::field(nobj, "font"));
  s.text_effects->loadCharset(font, mgr_res::getFileNameArray(font));
  // The entry exists because loadCharset() has just written it, so this tests for a failed load.
  // The label is made even then, with a null font.
  if (!s.text_effects->charsets[font]) log::error("bitmap font missing", font);
  auto label = s.text_effects->newText(text_of(engine::field(nobj, "text")), font);
  mgr_tui::give_text_ops(mgr_tui::attach_node(label, "labelbmf"), label);
  return label;
}

DisplayObjectPtr new_inputtext(const json& nobj) {
  if (!need(nobj, {"boxsize", "text"}, "inputtext")) return nullptr;
  ui_text::TextOptions o;
  o.bounds = {0, 0, num(item(nobj["boxsize"], 0)), num(item(nobj["boxsize"], 1))};
  o.text = text_of(nobj["text"]);
  if (present(nobj, "font")) o.font = text_of(nobj["font"]);
  int hcode = int_of(engine::field(nobj, "halign"), -1);
  // 0 is left and 1 is centre; any other value, including an absent one (read as -1), gives right.
  o.align = hcode == 0 ? "left" : hcode == 1 ? "center" : "right";
  o.focusKeyboard = engine::field(nobj, "focusKeyboard") == true;
  if (present(nobj, "fontsize"))
    o.size = num(nobj["fontsize"].is_array() ? item(nobj["fontsize"], 0) : nobj["fontsize"]);
  if (nobj.contains("color") && nobj["color"].is_array()) {
    std::vector<double> color;
    for (const auto& c : nobj["color"]) color.push_back(num(c));
    o.textColor = color;
  }
  // Typing is not passed to the layout's handler; code that needs the text reads it through the
  // node's getText.
  o.onInputEvent = [](const ui_text::InputEvent& e) {
    if (e.phase == "began") log::debug("begin");
  };
  auto input = ui_text::newText(o);
  mgr_tui::give_text_ops(mgr_tui::attach_node(input, "inputtext"), input);
  return input;
}

// The decoded nested file, or null when it cannot be read or is already being built further
// up (a file that nests itself would never end).
std::shared_ptr<json> nested_tree(const std::string& path) {
  auto tree = stored_tree(path);
  if (!tree) return nullptr;
  // The stack holds open files, not all files seen: one file may be nested twice side by side, but
  // if A nests B, a node in B naming A is refused. Paths are compared as written.
  const auto& building = st().building;
  if (std::find(building.begin(), building.end(), path) != building.end()) {
    log::error("layout " + path + " nests itself, not built again");
    return nullptr;
  }
  return tree;
}

DisplayObjectPtr build_file(const std::string& path, const json& tree, const DisplayObjectPtr& parent,
                            const LoadOptionsPtr& opts) {
  // Pushed before the build so that nested_tree() can see this file while its nodes are made, and
  // popped afterwards so that it can be used again elsewhere.
  st().building.push_back(path);
  auto root = build(tree, parent, Build{opts, file_name_of(path)});
  st().building.pop_back();
  return root;
}

DisplayObjectPtr new_tui(const json& nobj, const DisplayObjectPtr& parent, const Build& b) {
  if (!need(nobj, {"tui"}, "tui")) return nullptr;
  auto g = engine::Group::create();
  mgr_tui::attach_node(g, "tui");
  // Comes before the nested file is built, because it computes this group's box, which the nested
  // root is measured against. If the file cannot be built, the group stays as an empty node.
  assemble(g, nobj, parent, b);
  std::string path = text_of(nobj["tui"]);
  if (auto tree = nested_tree(path))
    if (auto root = build_file(path, *tree, g, b.opts)) g->insert(root);
  return g;
}

DisplayObjectPtr new_scrollview(const json& nobj, const DisplayObjectPtr& parent, const Build& b) {
  if (!need(nobj, {"tui"}, "scrollview")) return nullptr;
  auto [w, h] = _calcContentSize(
      present(nobj, "boxsize") ? nobj["boxsize"] : engine::field(nobj, "contentsize"), parent);
  auto holder = std::make_shared<std::weak_ptr<engine::widget::ScrollView>>();
  engine::widget::ScrollViewOptions o = mgr_tui::scrollview_options(nobj, w, h, b.opts, holder);
  State& s = st();
  auto sv = s.alt_scroll_widget ? s.alt_scroll_widget(o) : engine::widget::ScrollView::create(o);
  if (!sv) return nullptr;
  *holder = sv;
  Node& n = mgr_tui::attach_node(sv, "scrollview");
  // Set before assemble(), whose reference point is derived from this size; the layout pass does
  // not compute a box for scroll views.
  n.tui_content_width = w;
  n.tui_content_height = h;
  assemble(sv, nobj, parent, b);
  std::string path = text_of(nobj["tui"]);
  auto tree = nested_tree(path);
  if (!tree) return sv;
  auto root = build_file(path, *tree, sv, b.opts);
  if (!root) return sv;
  // The content root shares the view's id. tui_all() walks parents first, so a search for that id
  // from above returns the view.
  mgr_tui::node(root)->id = n.id;
  // The root is not inserted yet, so the view is passed as its parent. Just the x of this
  // placement survives: the lines below replace the vertical anchor and y. Laying the root out
  // again later computes y anew from its node fields.
  tui_updateLayout(root, sv);
  root->set_anchorY(0.5);
  if (!syscfg::graphic2()) mgr_tui::node(root)->yReference = 0;
  root->set_y(0);
  sv->insertContent(root);
  // Measures the content, so it has to follow the insertion.
  mgr_tui::fit_scroll_area(*sv);
  return sv;
}

DisplayObjectPtr build(const json& nobj, const DisplayObjectPtr& parent, const Build& b) {
  if (!nobj.is_object()) return nullptr;
  // A named local, so that the level stays counted until this call returns, with all its children
  // built inside it.
  mgr_tui::NodeDepth depth(nobj);
  if (depth.too_deep()) return nullptr;
  std::string type = text_of(engine::field(nobj, "type"));
  DisplayObjectPtr obj;
  if (type == "group") {
    obj = engine::Group::create();
    mgr_tui::attach_node(obj, "group");
  } else if (type == "rect") {
    obj = new_rect(nobj, parent);
  } else if (type == "animation") {
    obj = new_animation(nobj);
  } else if (type == "sprite") {
    obj = new_sprite(nobj);
  } else if (type == "scale9sprite") {
    obj = new_scale9(nobj, parent);
  } else if (type == "button") {
    obj = new_button(nobj, b.opts);
  } else if (type == "label") {
    obj = new_label(nobj);
  } else if (type == "labelbmf") {
    obj = new_labelbmf(nobj);
  } else if (type == "inputtext") {
    obj = new_inputtext(nobj);
  } else if (type == "tui") {
    // Returned directly, like the scroll view below: both have called assemble() themselves, and
    // going on would assemble them twice.
    return new_tui(nobj, parent, b);
  } else if (type == "scrollview") {
    return new_scrollview(nobj, parent, b);
  }
  // Containers, emitters and unknown kinds are not built, and neither are their children.
  if (!obj) return nullptr;
  assemble(obj, nobj, parent, b);
  if (type == "animation") {
    auto sprite = std::static_pointer_cast<engine::Sprite>(obj);
    sprite->play();
    // Overrides any "alpha" that assemble() took from the file: animations start fully opaque.
    sprite->set_alpha(1);
    // "reverse" mirrors the picture left to right; the frames still play in their usual order.
    if (engine::field(nobj, "reverse") == true) sprite->scale(-1, 1);
  } else if (type == "label" || type == "labelbmf") {
    apply_language(obj);
  }
  return obj;
}

}  // namespace

void init() {}

engine::Point position_in_box(const json& e, double W, double H) {
  double x = num(item(e, 0)), y = num(item(e, 1));
  const json& code = item(e, 2);
  // Gives display coordinates, where y grows downwards. In a box of 200 x 100, the entry (10, 20)
  // becomes (10, 80) with code 0, (190, 20) with 2, (190, 80) with 3 and, read as percentages,
  // (20, 80) with 4. Without a numeric code it is used as it stands, as with code 1.
  if (!code.is_number()) return {x, y};
  switch (int_of(code, -1)) {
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

std::pair<double, double> size_in_box(const json& e, double W, double H) {
  if (engine::is_absent(e)) return {W, H};
  return mgr_tui::size_in_box(e, W, H);
}

std::pair<double, double> tui_contentSize(const DisplayObjectPtr& parent) {
  if (!parent) {
    // A root is measured against the stage's content area; the root_parent_width and
    // root_parent_height options are not read here.
    auto& stage = engine::display::getCurrentStage();
    return {stage.contentWidth(), stage.contentHeight()};
  }
  if (Node* n = mgr_tui::node(parent); n && n->tui_content_width && n->tui_content_height)
    return {*n->tui_content_width, *n->tui_content_height};
  return {parent->width(), parent->height()};
}

std::pair<double, double> _calcContentSize(const json& entry, const DisplayObjectPtr& parent) {
  auto [W, H] = tui_contentSize(parent);
  return size_in_box(entry, W, H);
}

void tui_updateReference(const DisplayObjectPtr& obj) {
  Node* n = mgr_tui::node(obj);
  if (!n) return;
  // The size must be current, since both references are fractions of it. The file's v runs upwards
  // and display y downwards, hence the 1 - v.
  auto [cw, ch] = content_size(obj);
  double u = num(item(n->tui_anchor, 0)), v = num(item(n->tui_anchor, 1));
  // Our renderer has no reference offsets: both generations keep them on the node and
  // tui_updateLayout moves the object so that its position places that point. A centre
  // reference is the renderer anchor (u, 1 - v); an origin reference goes with anchor (0, 0).
  if (kind_is(n, kFromOrigin)) {
    // For a box of 200 x 100 and anchor (0.5, 1), the middle of the top edge, this gives (100, 0)
    // from the top left origin.
    n->xReference = cw * u;
    n->yReference = ch * (1 - v);
    obj->set_anchorX(0);
    obj->set_anchorY(0);
  } else if (kind_is(n, kFromCentre)) {
    // The same box and anchor give (0, -50) from the centre, with renderer anchor (0.5, 0).
    n->xReference = cw * (u - 0.5);
    n->yReference = ch * (0.5 - v);
    obj->set_anchorX(u);
    obj->set_anchorY(1 - v);
  }
}

void tui_updateLayout(const DisplayObjectPtr& obj, const DisplayObjectPtr& given) {
  Node* n = mgr_tui::node(obj);
  if (!n) return;
  DisplayObjectPtr parent = resolve_parent(obj, given);
  // These kinds have no size of their own, so their box is computed again on each pass and follows
  // a changed parent. It must be done before the reference, which depends on it.
  if (kind_is(n, {"group", "tui"})) {
    auto [w, h] = _calcContentSize(n->tui_size, parent);
    n->tui_content_width = w;
    n->tui_content_height = h;
  }
  tui_updateReference(obj);
  auto [W, H] = tui_contentSize(parent);
  engine::Point p = position_in_box(n->tui_pos, W, H);
  // The test is on the id, not the kind. Such a node takes the position without a reference shift;
  // a text input with another id goes through the rules below.
  if (n->id == "inputtext" && n->setPos) {
    n->setPos(p.x, p.y);
    return;
  }
  const double rx = n->xReference, ry = n->yReference;
  if (syscfg::graphic2()) {
    if (kind_is(n, {"group", "scale9sprite", "spritegroup", "label", "inputtext", "tui", "scrollview",
                    "button"})) {
      // Puts the reference point on the position: a 200 x 100 button with anchor (0.5, 0.5) at
      // (300, 200) gets its origin at (200, 150). Sprites, rectangles and animations are not in
      // the list because the renderer anchor has done this for them.
      p.x -= rx;
      p.y -= ry;
    }
    if (kind_is(n, {"spritegroup"})) {
      // Undoes the shift above, so a sprite group's origin, the centre of its image, lies on the
      // position itself.
      p.x += rx;
      p.y += ry;
    }
    if (Node* pn = mgr_tui::node(parent); kind_is(pn, {"spritegroup"})) {
      // Children are measured from the corner of the image but drawn from its centre. With an 80 x
      // 40 image anchored at its middle the reference is (40, 20), so a child at the bottom left,
      // (0, 40), moves to (-40, 20), that corner of the image.
      p.x -= pn->xReference;
      p.y -= pn->yReference;
    }
  } else if (kind_is(n, kFromOrigin) || kind_is(n, {"scale9sprite"})) {
    // The reference point, measured from the origin (a nine-slice's origin is its centre),
    // lands on the position; the renderer anchor has placed the other centre-measured kinds.
    p.x -= rx;
    p.y -= ry;
  }
  obj->set_x(p.x);
  obj->set_y(p.y);
}

void tui_updateChildrenLayout(const DisplayObjectPtr& obj) {
  if (!obj || !obj->isGroup()) return;
  for (const auto& child : static_cast<engine::Group&>(*obj).children()) {
    // Parents go first, because a child reads the box its parent has just been given. Objects
    // without node fields, such as the parts of a nine-slice, are not moved, but their children
    // are still visited. obj itself is not placed.
    if (mgr_tui::node(child)) tui_updateLayout(child);
    tui_updateChildrenLayout(child);
  }
}

DisplayObjectPtr newTUIObject(const json& nobj, const DisplayObjectPtr& parent, const LoadOptionsPtr& opts) {
  // The new node takes the parent's file name. It is measured against the parent but not inserted;
  // that is left to the caller.
  Node* pn = mgr_tui::node(parent);
  return build(nobj, parent,
               Build{opts ? opts : std::make_shared<mgr_tui::LoadOptions>(), pn ? pn->filename : ""});
}

DisplayObjectPtr loadtui(const std::string& path, mgr_tui::Handler handler, LoadOptionsPtr opts) {
  auto tree = stored_tree(path);
  if (!opts) opts = std::make_shared<mgr_tui::LoadOptions>();
  if (!tree) {
    log::error("!!!error in load tui " + path + "  not exist");
    return nullptr;
  }
  // Replaces any handler in the caller's options, even with an empty one. Since buttons read it at
  // each event, reusing one options object for a second load redirects the first layout's buttons
  // as well.
  opts->onTUIEvent = std::move(handler);
  // The root has no parent yet, so it is placed against the stage; the caller inserts it where it
  // belongs.
  return build_file(path, *tree, nullptr, opts);
}

engine::GroupPtr showTip(const std::string& text) {
  auto& stage = engine::display::getCurrentStage();
  auto g = engine::display::newGroup();
  g->set_x(stage.contentWidth() / 2);
  g->set_y(stage.contentHeight() / 2);
  auto bg = engine::Rect::create(300, 300, 12);
  bg->setFillColor(0, 0, 0, 1);
  bg->set_alpha(0.8);
  g->insert(bg);
  auto label = ui_label::newLabel0({{"text", text}, {"fontsize", 40}, {"boxsize", {300, 0}}});
  label->set_x(-150);  // the box's centre on the group's origin
  g->insert(label);
  engine::TweenParams fade;
  fade.time = 1500;
  fade.set("alpha", 0);
  // The tip removes itself when the fade ends, so a caller that keeps the returned group holds a
  // removed object after 1.5 seconds.
  fade.onComplete = [](const DisplayObjectPtr& o) { o->removeSelf(); };
  engine::transition::to(g, fade);
  return g;
}

void set_alt_scroll_widget(ScrollMaker maker) {
  // Affects scroll views built from now on; an empty maker brings back the engine's own.
  st().alt_scroll_widget = std::move(maker);
}

}  // namespace tiltmoss::mgr_tui_0
