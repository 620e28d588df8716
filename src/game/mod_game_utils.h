// Small screen utilities shared by the game scene and the game's screens and popups: the
// header ("grp_banner") sliding out and in, a node set just above the bottom banner area,
// image sheets cut by the size of one key image and kept for the run, the one background
// behind every scene, and the pick between a 640-wide and a general image.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "engine/display_group.h"
#include "engine/display_object.h"
#include "engine/image_sheet.h"

namespace game::mod_game_utils {

// Header options. A callback always runs protected; it runs even without an object.
// A layout node's laid-out height is its content height from the layout (mgr_tui), else its
// field "tui_content_height", else its displayed content height.
struct BannerOptions {
  engine::DisplayObjectPtr obj;
  double time = 500;  // ms
  std::function<void()> callback{};
};

void init();

// Captures the header, hides it and slides the capture up by 1.5 x its height; the capture
// is removed when its slide ends or is cancelled, then the callback runs.
void hide_scene_banner(const BannerOptions& options);
void hide_scene_banner(const engine::DisplayObjectPtr& header);
// Puts the header at y 0, alpha 1; slides it in from above when it was hidden, else calls
// back at once. The callback runs when the slide completes, not when it is cancelled.
void show_scene_banner(const BannerOptions& options);
void show_scene_banner(const engine::DisplayObjectPtr& header);
// Hides the header at once so that a later show_scene_banner slides it in.
void hide_scene_banner_on_create(const BannerOptions& options);
void hide_scene_banner_on_create(const engine::DisplayObjectPtr& header);

// node.y = content height - (height + extra) - max(node content height, laid-out height);
// height defaults to the framework's banner height.
void set_smartbanner_height(const engine::DisplayObjectPtr& node, std::optional<double> height = std::nullopt,
                            double extra = 0);

struct LoadedSheet {
  std::shared_ptr<engine::ImageSheet> sheet;
  int count = 0;
  double width = 0;
};
// A sheet of key-sized frames, cached by sheet path for the run; nullopt when the sheet file
// does not exist (nothing is cached then).
std::optional<LoadedSheet> load_imgesheet(const std::string& sheetpath, const std::string& keypath);

// Once per run: "images/bg.png" centred on the content area behind every scene.
void show_scene_bg();
engine::DisplayObjectPtr game_bg();

// With both given: on content exactly 640 wide shows a and hides b, else the reverse.
void set_smarty_640_768(const engine::DisplayObjectPtr& a, const engine::DisplayObjectPtr& b);

// ---- helpers the screens may use ----
// Drops every touch and tap listener of obj.
void removeAllListeners(const engine::DisplayObjectPtr& obj);
// A game's own optional modules, registered by full name ("<game_path>.mod_game_custom").
void register_game_module(const std::string& name, std::function<void()> loader);
// Loads the game folder's "mod_game_custom" once, when one is registered; true when it is
// (or was already) loaded.
bool load_custom_game_module();
// Names the map scroll view module of the graphics generation (syscfg::graphic2) in
// mgr_tui's alt_scroll_widget; the older layout builder does not read it.
void load_custom_map_module();
// The header "grp_banner" found under root, laid out for a banner height: "spr_banner" and
// the children whose ids begin with "lbl_" or "spr_title" centred in that height; the other
// "btn_" children centred in it too, 5 px from the nearer side edge of the content area;
// "grp_morecorner" at the top right; then set_smarty_hintbtn and set_smarty_freebtn.
void set_smarty_banner(const engine::DisplayObjectPtr& root, double height);
// Both footer images with their bottom on the content area's bottom edge; "a" (the 640 one)
// shown on content 640 wide, "b" otherwise.
void set_smarty_footbanner(const engine::DisplayObjectPtr& spr_banner_foot,
                           const engine::DisplayObjectPtr& spr_banner_foot_640);
// Hides the children of grp_morecorner whose ids begin with "grp_morecorner_test".
void set_smarty_freebtn(const engine::DisplayObjectPtr& grp_morecorner);
// Each "lbl_" child of the button gets its top-left corner at (bw / 2 - lw / 2 + 18,
// bh / 2 - lh / 2) from the button's top-left corner; sizes are the node's file size when it
// has one, else its content size.
void set_smarty_hintbtn(const engine::DisplayObjectPtr& btn_hint);

// The resource path of name without a leading "res" or "/res".
std::string game_res(const std::string& name);
int get_level_star_max();

}  // namespace game::mod_game_utils
