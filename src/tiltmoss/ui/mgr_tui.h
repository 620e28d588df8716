// Layout files (".tui"): JSON trees of layout nodes that build into display objects. A layout
// node is the display object of one node of the file with the fields of `Node` attached; code
// finds nodes by id (tui_all), fills and shows them, removes the tree (tui_removeSelf) and
// plays the file's named sequences as keyframe timelines.
//
// Coordinates of the file: x from the left; y upward from the bottom of the parent box unless
// the position code says otherwise (see calc_position).
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/display_group.h"
#include "engine/json.h"
#include "engine/widget_scrollview.h"
#include "tiltmoss/ui/c_timeline.h"

namespace tiltmoss::ui_text {
class InputText;
}
namespace tiltmoss::mod_bmflabel {
class BMFLabel;
}

namespace tiltmoss::mgr_tui {

// What the layout handler receives: touches and taps of touchable nodes, every phase of
// button events, and the events of scroll views.
struct TuiEvent {
  std::string name;   // "touch", "tap", "button" or "scroll"
  std::string phase;  // "began", "moved", "ended", "cancelled"; scroll views also "limitReached"
  engine::DisplayObjectPtr target;  // the layout node
  double x = 0, y = 0, xStart = 0, yStart = 0;
  uint64_t id = 0;
  int numTaps = 0;
  std::string direction{};
  // The target node's id ("" without a target).
  std::string target_id() const;
};
using Handler = std::function<bool(const TuiEvent& event)>;

// The load options, shared by every node of a load (nested files and scroll contents too).
struct LoadOptions {
  Handler onTUIEvent;                       // set by loadtui
  engine::json ver;                         // set by loadtui: the file's version
  std::optional<double> protectedms;        // press guard of the layout's buttons (500)
  std::optional<double> breath_time;        // breathing pulse peak factor (1.04)
  std::optional<double> root_parent_width;  // the root's parent box (the content area)
  std::optional<double> root_parent_height;
  engine::json auto_play;    // play the auto-play sequence with this loop count
  bool root_no_pos = false;  // put the root at (0, 0)
};
using LoadOptionsPtr = std::shared_ptr<LoadOptions>;

// The fields a layout node carries.
struct Node {
  std::string id = "unknow";
  std::optional<std::string> tui_type;  // absent on emitters
  std::weak_ptr<engine::DisplayObject> parent_obj;
  engine::json tui_pos = engine::json::array({0, 0, 0});
  engine::json tui_anchor = engine::json::array({0, 0});
  engine::json tui_size;  // may be absent
  engine::json tui_scale = engine::json::array({1, 1});
  engine::json tui_flip;  // present only when the file has one
  engine::json animatedProperties;
  std::optional<double> tui_content_width, tui_content_height;
  std::string filename;                  // of the file that held the node
  std::shared_ptr<c_timeline> timeline;  // the running sequence

  // Sequence owners (the root of a load, a nested layout node, a scroll view's content root).
  bool has_sequences = false;
  engine::json sequences;
  engine::json timelineautoplayloop;

  // Kind-specific operations.
  std::function<void(const std::string&)> setText;
  std::function<std::string()> getText;
  std::function<void(double, double)> setSize;             // nine-slices
  std::function<void()> play_breath, stop_breath;          // buttons
  std::function<void(const std::string&)> setFramebyName;  // sheet animations
  std::function<void(double, double)> setPos;              // text inputs
  engine::json xoldScale, yoldScale;                       // buttons: scales before a press
  std::optional<std::pair<double, double>> breath_base;    // buttons: the pulse's base scales

  // Nodes of older files (mgr_tui_0): placed by a reference point instead of calc_position.
  bool legacy = false;
  double xReference = 0, yReference = 0;

  LoadOptionsPtr opts;
};

// The node fields of obj; null for an object the builder did not make.
Node* node(const engine::DisplayObjectPtr& obj);
Node* node(const engine::DisplayObject* obj);
// Makes obj a layout node of kind (empty: no kind) and gives its fields.
Node& attach_node(const engine::DisplayObjectPtr& obj, const std::string& kind);

// ---- shared by the builders of both file formats ----
// Layout nodes nest at most kMaxNodeDepth deep, counted across nested files and both
// builders: a NodeDepth made on entry to a node's build tells whether the node is too deep, and
// then logs it once; a node that is too deep is not built, and neither are its children.
inline constexpr int kMaxNodeDepth = 64;
class NodeDepth {
 public:
  explicit NodeDepth(const engine::json& nobj);
  ~NodeDepth();
  NodeDepth(const NodeDepth&) = delete;
  NodeDepth& operator=(const NodeDepth&) = delete;
  bool too_deep() const { return too_deep_; }

 private:
  bool too_deep_ = false;
};
// Hands a layout event to the load's handler, protected; true when the handler took it.
bool call_handler(const LoadOptionsPtr& opts, const TuiEvent& e);
// Sends obj's touches and taps to the load's handler.
void make_touchable(const engine::DisplayObjectPtr& obj, const LoadOptionsPtr& opts);
// The options of a scroll view node of box w x h ("direction", "bounces"), its scrolls sent to
// the load's handler as "scroll" events from the view that holder is given once made.
using ScrollViewHolder = std::shared_ptr<std::weak_ptr<engine::widget::ScrollView>>;
engine::widget::ScrollViewOptions scrollview_options(const engine::json& nobj, double w, double h,
                                                     const LoadOptionsPtr& opts,
                                                     const ScrollViewHolder& holder);
// Grows the scrolling area to hold the content.
void fit_scroll_area(engine::widget::ScrollView& sv);
// The text operations of a bitmap-font label node and of a text input node (which can also
// be moved); they hold their object weakly.
void give_text_ops(Node& n, const std::shared_ptr<mod_bmflabel::BMFLabel>& label);
void give_text_ops(Node& n, const std::shared_ptr<ui_text::InputText>& input);

// Builds the layout file at path (a game layout "ccb/...", or a framework one containing
// "tiltmoss"). Null when the file cannot be read. A file without "ver" or below version 3 is
// handed, with the same handler and options, to the older files' builder (mgr_tui_0).
engine::DisplayObjectPtr loadtui(const std::string& path, Handler handler = nullptr,
                                 LoadOptionsPtr opts = nullptr);
// Hands the bitmap font files listed under "font_files" of table to the bitmap-font labels'
// preload; anything else in the table is ignored.
void preloadBMFFont(const engine::json& table);

// ---- node operations ----
std::string get_full_id(const engine::DisplayObjectPtr& obj);
// First node with that id in a pre-order walk from obj (obj included), over every display child.
engine::DisplayObjectPtr tui_all(const engine::DisplayObjectPtr& obj, const std::string& id);
void set_child_visible(const engine::DisplayObjectPtr& obj, const std::string& id, bool visible);
void set_child_text(const engine::DisplayObjectPtr& obj, const std::string& id, const std::string& text);
// Ends running sequences below obj, removes its children last first, then obj.
void tui_removeSelf(const engine::DisplayObjectPtr& obj);
engine::Point calc_position(const engine::DisplayObjectPtr& obj, const engine::json& entry = nullptr,
                            const engine::DisplayObjectPtr& parent = nullptr);
// A node of an older file is placed by the older rules (mgr_tui_0::tui_updateLayout).
void tui_updateLayout(const engine::DisplayObjectPtr& obj, const engine::DisplayObjectPtr& parent = nullptr);
void tui_updateChildrenLayout(const engine::DisplayObjectPtr& obj);
void fillTimeLineSet(const engine::DisplayObjectPtr& obj, const std::shared_ptr<c_timeline>& timeline,
                     int sequence_id);

// ---- sequence operations (on sequence owners) ----
std::optional<int> getSequenceId(const engine::DisplayObjectPtr& obj, const std::string& name);
// The timeline, or null when the file has no sequence of that name.
std::shared_ptr<c_timeline> play(const engine::DisplayObjectPtr& obj, const std::string& name, int loops,
                                 c_timeline::Callback callback = nullptr);
void cancel(const engine::DisplayObjectPtr& obj);
// Length in ms of the started auto-play sequence, or 0.
double play_autoplay(const engine::DisplayObjectPtr& obj, std::optional<int> loops = std::nullopt,
                     c_timeline::Callback callback = nullptr);

// The map scroll view module the game named for this run ("" when none); the older files'
// builder does not read it.
void set_alt_scroll_widget(const std::string& module);
const std::string& alt_scroll_widget();

// ---- placement rules (the parent box is (W, H)) ----
engine::Point position_in_box(const engine::json& entry, double W, double H);
std::pair<double, double> size_in_box(const engine::json& entry, double W, double H);

// ---- hooks: filled by a module above ui when the program loads (docs/architecture.md) ----
struct Hooks {
  // Told of every release ("ended" or "cancelled") of a layout button, by both builders, before
  // the press guard decides whether the handler runs. Analytics keeps it as the event origin.
  void (*on_button_release)(const TuiEvent& event) = nullptr;
};
Hooks& hooks();

}  // namespace tiltmoss::mgr_tui
