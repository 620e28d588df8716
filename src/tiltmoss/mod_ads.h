// The advert layer's entry point: advert data, the scenes' advert wishes and the promotion chain.
//
// Every user has the whole game: no banner ever shows and the full-screen slot shows only the
// makers' own promotions. The promotion forms come with the advertising layer; until then the
// operations below keep the data and the flags and show nothing.
#pragma once

#include <string>

#include "engine/json.h"

namespace tiltmoss::mod_ads {

// Starts the native extension's advertising with the networks' ids from the app parameters.
void init();
// Orders each advert list by "priority", highest first, and replaces section "ads" by record.
void set_ads_data(const engine::json& record);
// Whether the task wall reports a rewarded video playing: nothing reports one, so absent.
engine::json is_playing_video();
// True while the task wall's list is open.
bool is_task_list_showed();
// True while the makers' own full-screen promotion is on screen; screen_sas_hide closes it.
bool is_sas_show();
void screen_sas_hide();
// The rating prompt when due, else a message promotion, else the full-screen slot; nothing
// while promotions are suspended.
void show_rate_mssage_screen_ad(const std::string& position, const engine::json& params = nullptr);
// While flag is true the promotion chain does nothing.
void set_reject_ad(bool flag);
bool is_reject_ad();
bool is_embed_show(const std::string& tag);
bool is_complete_show(const std::string& tag);
bool ad_is_moreapps_show();
bool is_show_free_button(const std::string& key);
bool is_show_video_button(const std::string& key);
void screen_timer_pause();
void screen_timer_resume();
// The first record of the stored rating list, or absent.
engine::json get_rate_data();
// The advert configuration handed to the native extension at init.
engine::json ad_config();

}  // namespace tiltmoss::mod_ads
