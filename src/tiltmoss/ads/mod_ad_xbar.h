// The promotion bar (kind "ax"): a strip near the bottom of a scene showing the "xbar" list's apps
// as tiles (icon and name) that scroll sideways by themselves when more of them are listed than
// fit, pausing after each tile that wraps round, and a more button that opens the more-apps list.
// A released touch on a tile opens the record's link.
//
// The bar's geometry comes from "ad_xbar/xbar_cfg_" + "l" (landscape: content at least as wide
// as high) or "p" (portrait) + ".jsn", found like a framework image with params.style and read
// once per run, at the first show. Every key of kGeometryKeys is required and must be a number
// (or numeric text) within kMaxGeometry of 0; the sizes xbar_width, xbar_height,
// xbar_content_width, xbar_content_height and xbar_ad_width must be above 0. A file that is missing,
// unreadable or lacks a key shows no bar, and each show logs which key is missing or wrong.
//
// Once the bar is placed, the framework event {name "tiltmossEvent", phase "tad", type "xbar",
// x, y, width, height} tells every listener, open popup and the current scene its rectangle (the
// configured size, not the background image's).
#pragma once

#include <array>
#include <optional>
#include <string>

#include "engine/display_group.h"
#include "engine/json.h"
#include "tiltmoss/ads/mod_ads.h"

namespace tiltmoss::mod_ad_xbar {

inline constexpr std::array<const char*, 17> kGeometryKeys = {
    "xbar_width",     "xbar_height",    "xbar_bottom_space",  "xbar_morebtn_x",      "xbar_morebtn_y",
    "xbar_content_x", "xbar_content_y", "xbar_content_width", "xbar_content_height", "xbar_show_num",
    "xbar_ad_width",  "xbar_ad_y",      "xbar_icon_x",        "xbar_icon_y",         "xbar_title_width",
    "xbar_title_x",   "xbar_title_y"};

// The largest distance or size a geometry file may give, in content units.
inline constexpr double kMaxGeometry = 100000;

// Frames the bar rests before it moves, and again after each tile that wraps round.
inline constexpr int kStopFrames = 30;
// How far the tiles move each frame.
inline constexpr double kStepPx = 4;
// The icon's size in a tile.
inline constexpr double kIconSize = 72;
// Longest app name shown in a tile, and its font size.
inline constexpr int kTitleLen = 20;
inline constexpr double kTitleFontSize = 20;

// The geometry of the bar, in content units.
struct Geometry {
  double xbar_width = 0, xbar_height = 0, xbar_bottom_space = 0;
  double xbar_morebtn_x = 0, xbar_morebtn_y = 0;
  double xbar_content_x = 0, xbar_content_y = 0, xbar_content_width = 0, xbar_content_height = 0;
  double xbar_show_num = 0, xbar_ad_width = 0, xbar_ad_y = 0;
  double xbar_icon_x = 0, xbar_icon_y = 0;
  double xbar_title_width = 0, xbar_title_x = 0, xbar_title_y = 0;
};

// The geometry a decoded file describes, or nullopt with the reason (which key is missing or
// not a usable number) in *why.
std::optional<Geometry> parse_geometry(const engine::json& cfg, std::string* why = nullptr);

void init();
// Builds the bar in the scene's view when the show rule "ax" allows it at ad_tag, the geometry is
// whole and the list has records; a bar already shown is hidden first. params: {style}.
void show(const mod_ads::AdHolder& scene, const std::string& ad_tag, const engine::json& params = nullptr);
// Removes the bar and stops its scrolling; nothing when no bar is shown.
void hide();
// The bar's records: the filtered "xbar" list without records that are not whole tiles (logged),
// cut to the app parameter "ax_max_num" when it is set; absent when there is no list.
engine::json get_more_data();
// Sends the rectangle event.
void dispatch_tad(double x, double y, double width, double height);

// What is on screen, for the tests and the tools: the bar group while shown (null otherwise),
// its tile area (tiles in order of the records), its more button, the decoded geometry file
// of this run (absent before the first show) and the remaining pause in frames.
engine::GroupPtr xbar_group();
engine::GroupPtr ad_content_group();
engine::DisplayObjectPtr btn_more();
const engine::json& xbar_cfg();
int stopframes();

}  // namespace tiltmoss::mod_ad_xbar
