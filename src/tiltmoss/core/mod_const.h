// Constants of the makers' service: the interface version and the addresses of its endpoints.
//
// The base addresses are settings: app information "service_url" and "log_service_url", as the
// build ships them in tiltmoss_app/dat/appcfg_<target>.jsn.
#pragma once

#include <string>

namespace tiltmoss::mod_const {

constexpr int ver = 140;  // sent as the header "X-api-ver" and the request field "av"

std::string base_url();
std::string active_url();  // the session request
std::string link_url();    // the redirect that opens an advert's or message's link
std::string share_url();
std::string fb_url();
std::string fb2_url();
std::string fs_url();
std::string support_url();
std::string redeem_url();
std::string log_url();  // on the second endpoint

}  // namespace tiltmoss::mod_const
