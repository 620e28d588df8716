// Points: a currency a game can let the player spend on items. The count is the named counter
// "point" (mod_bag: section "sys" "bag_v_point", starting from app parameter "bag_vd_point").
//
// spend_point takes points or, when they are short, runs the not-enough flow (an alert, then
// the free-points page or the point shop) and reports through the framework event {name
// "tiltmossEvent", phase "tpoint", type "spend_point", is_succeed}, handed first to the caller's
// callback, then to every scene and popup. point_set_label draws a point counter that opens the
// shop when tapped. The shop ("tiltmoss.scene_point") and the free-points page
// ("tiltmoss.scene_point_pagefree", sharing the game through the task wall) are in scene_point.h.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "engine/display_group.h"
#include "engine/json.h"

namespace tiltmoss::mod_point {

using SpendCallback = std::function<void(const engine::json& event)>;

// Opens the free-points page when params.show_free is true, both share task lists are
// non-empty and one of the two services is not shared yet; otherwise the point shop. params:
// {effect ("fromTop"), bgalpha (0.8), show_free}.
void show(const engine::json& params = nullptr);
// Whether show(params) opens the free-points page rather than the shop.
bool opens_free_page(const engine::json& params);
// The point count; 0 when there is none.
double get_point();
// Draws the point counter into group (its children are replaced): the background
// "point/bg_total_point.png" (options.style picks a skin folder) and the count ("+" at 0) in
// options.font / fontSize (20) / fontColor (white, [r, g, b] 0-255). A tap opens the shop
// unless options.cannot_click.
void point_set_label(const engine::GroupPtr& group, const engine::json& options = nullptr);
// Spends n points, or runs the not-enough flow. options: {lbl_not_enough (the alert's text)}.
// The callback is kept as the module's spend callback until the next call.
void spend_point(double n, const engine::json& options = nullptr, SpendCallback call_back_func = nullptr);
// amount + " " + app info "reward_name" for 1, else "reward_name_pl" (also for "free").
std::string _get_point_title(const engine::json& amount);

}  // namespace tiltmoss::mod_point
