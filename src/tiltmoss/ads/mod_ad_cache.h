// Advert images: the image a promotion record names (its "img"), found among the shipped
// resources ("tiltmoss_app/ads/images/" + name), else in the cache ("tiltmoss/" + name in the
// temporary folder), else downloaded from the "ads" section's "img_base" into that cache.
//
// An image name comes from the service and is never a path: a name holding "/", "\", "..",
// a NUL, starting with "." or longer than 128 bytes is refused (nothing is requested or
// written). Only http(s) "img_base" addresses are used, with the name URL-escaped. A download is
// cached only when its answer is 2xx and its body decodes as an image; it is written under a
// unique scratch name and renamed into place, is capped (app param "ad_image_max_bytes", 2 MiB
// when absent) and runs at most once per name at a time. At most kMaxRunningDownloads run at once;
// the others wait their turn in the order they were asked for, each its own request. A failed
// download is tried again after 1 s, doubling up to 60 s, while a group still waits for the
// image.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "engine/display_object.h"
#include "engine/files.h"
#include "engine/json.h"

namespace tiltmoss::mod_ad_cache {

inline constexpr size_t kMaxRunningDownloads = 4;

void init();
// Whether a name from an advert record may name an image file (see above).
bool valid_image_name(const std::string& name);
// The image at (x, y) when it is shipped or cached (callback through scall 100 ms later); else
// an empty group at once, which receives the image at (x + w/2, y + h/2) when its download has
// arrived (then the callback). w and h are the record's sizes (absent: 0).
engine::DisplayObjectPtr load_image(const std::string& name, double x, double y, const engine::json& w,
                                    const engine::json& h, std::function<void()> callback = nullptr);
// Downloads one image into the cache; callback("success") or callback("failed").
void cache_ad_image(const std::string& name, std::function<void(const std::string&)> callback);
bool cache_image_exists(const std::string& name);
// Downloads whose request is under way, and downloads waiting for their turn.
size_t running_downloads();
size_t queued_downloads();
// Puts an image's bytes into the cache under name, under the rules of a download: a plain file
// name, at most the size cap, bytes that decode as an image, written whole. false otherwise.
bool put_image(const std::string& name, const std::string& bytes);
// The shipped copy when it exists, else the cache copy: {path, folder}.
std::optional<std::pair<std::string, engine::Folder>> get_cache_image_patharray(const std::string& name);
std::optional<std::string> get_cache_image_pathfull(const std::string& name);
std::optional<std::string> get_tiltmoss_app_image_pathfull(const std::string& name);

}  // namespace tiltmoss::mod_ad_cache
