// The builder of older layout files (no "ver", or one below 3). mgr_tui::loadtui hands such
// files here with the same path, handler and options; nothing else calls loadtui.
//
// The nodes are mgr_tui nodes (tui_all, set_child_visible, tui_removeSelf, get_full_id work
// on them) with fewer kinds (no containers, emitters or sequences) and their own placement:
// a missing size entry is the whole parent box, only the third item of a position entry is
// its code (so [x, y] stays (x, y)), the root is measured against the screen's content area,
// and each node is placed by a reference point (xReference, yReference) worked out from its
// anchor and size. Placement comes before the file's scale.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "engine/display_group.h"
#include "engine/json.h"
#include "engine/widget_scrollview.h"
#include "tiltmoss/ui/mgr_tui.h"

namespace tiltmoss::mgr_tui_0 {

void init();

// The root node, or null (and an error line) when the file cannot be read. The decoded files
// are kept for the run in mgr_res::tuistoredResource, keyed by path.
engine::DisplayObjectPtr loadtui(const std::string& path, mgr_tui::Handler handler = nullptr,
                                 mgr_tui::LoadOptionsPtr opts = nullptr);

// Builds one node object under parent (null for a root); null for a kind this builder does
// not make, or for a node that lacks a key its kind needs (logged). The node's ids take the
// file name of parent's file.
engine::DisplayObjectPtr newTUIObject(const engine::json& nobj, const engine::DisplayObjectPtr& parent,
                                      const mgr_tui::LoadOptionsPtr& opts);

// The parent box (W, H): the parent node's content size, else its displayed size; the screen's
// content area without a parent.
std::pair<double, double> tui_contentSize(const engine::DisplayObjectPtr& parent);
// A size entry against parent's box; absent means [100, 100, 1], the whole box.
std::pair<double, double> _calcContentSize(const engine::json& entry, const engine::DisplayObjectPtr& parent);

// Placement of a node (parent: the given one, else the object it is inserted in), its
// reference point, and placement again of every node below obj (obj itself stays).
void tui_updateLayout(const engine::DisplayObjectPtr& obj, const engine::DisplayObjectPtr& parent = nullptr);
void tui_updateReference(const engine::DisplayObjectPtr& obj);
void tui_updateChildrenLayout(const engine::DisplayObjectPtr& obj);

// The older rules against a parent box (W, H).
engine::Point position_in_box(const engine::json& entry, double W, double H);
std::pair<double, double> size_in_box(const engine::json& entry, double W, double H);

// A notice in the middle of the screen that fades out over 1500 ms and removes itself.
engine::GroupPtr showTip(const std::string& text);

// A replacement scroll-view maker for the scroll views of older layouts; empty (the
// platform's scroll view) unless someone sets it.
using ScrollMaker =
    std::function<std::shared_ptr<engine::widget::ScrollView>(const engine::widget::ScrollViewOptions&)>;
void set_alt_scroll_widget(ScrollMaker maker);

}  // namespace tiltmoss::mgr_tui_0
