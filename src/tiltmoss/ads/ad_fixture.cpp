/*
 * Loads promotion records, optional parameters and pictures from a folder into the stores the
 * advert modules read, and reports the counts in a Loaded. Both JSON files are checked before a
 * picture is cached, and the records are stored last.
 */
#include "tiltmoss/ads/ad_fixture.h"

#include "engine/files.h"
#include "engine/json.h"
#include "tiltmoss/ads/mod_ad_cache.h"
#include "tiltmoss/ads/mod_ads.h"
#include "tiltmoss/core/log.h"
#include "tiltmoss/core/mod_data.h"
#include "tiltmoss/core/syscfg.h"

namespace tiltmoss::ad_fixture {

namespace {

using engine::json;

// Fills error only on failure; an empty object is accepted, while an array or a plain value is
// refused.
std::optional<json> read_object(const std::string& path, std::string& error) {
  auto text = engine::Files::read(path);
  if (!text) {
    error = "cannot read " + path;
    return std::nullopt;
  }
  auto value = engine::parse_json(*text);
  if (!value || !value->is_object()) {
    error = path + " does not hold a JSON object";
    return std::nullopt;
  }
  return value;
}

}  // namespace

Loaded load(const std::string& dir) {
  Loaded out;
  if (!syscfg::simulator()) {
    out.error = "advert fixtures load only in the simulator profile";
    log::error("ad_fixture:", out.error);
    return out;
  }
  auto ads = read_object(dir + "/ads.json", out.error);
  if (!ads) {
    log::error("ad_fixture:", out.error);
    return out;
  }
  // Counts only; nothing is stored yet. With "screen" holding two records, "more" one, and a plain
  // number in another field, lists becomes 2 and records 3.
  for (const auto& [kind, list] : ads->items()) {
    if (!list.is_array()) continue;
    ++out.lists;
    out.records += static_cast<int>(list.size());
  }

  const std::string params_path = dir + "/appparams.json";
  // A missing file is skipped, but one that cannot be parsed ends the load with ok false, before
  // pictures and records are stored.
  if (engine::Files::exists(params_path)) {
    std::string error;
    auto params = read_object(params_path, error);
    if (!params) {
      out.error = error;
      log::error("ad_fixture:", error);
      return out;
    }
    for (const auto& [key, value] : params->items()) mod_data::set("appparams", key, value);
  }

  // The pictures first, so the lists find them in the cache once they are stored.
  const std::string images = dir + "/images";
  for (const std::string& name : engine::Files::list(images)) {
    const std::string path = images + "/" + name;
    auto attributes = engine::Files::attributes(path);
    // Subfolders are passed over without counting as refused.
    if (!attributes || attributes->is_directory) continue;
    auto bytes = engine::Files::read(path);
    // A file that cannot be read counts as refused too, and the loop goes on with the next one.
    if (bytes && mod_ad_cache::put_image(name, *bytes)) {
      ++out.images;
    } else {
      ++out.refused;
      log::error("ad_fixture: picture refused (not a plain image name, too large or not an image):", name);
    }
  }

  mod_ads::set_ads_data(*ads);
  out.ok = true;
  log::debug("ad_fixture: loaded", dir, "lists", out.lists, "records", out.records, "pictures", out.images);
  return out;
}

}  // namespace tiltmoss::ad_fixture
