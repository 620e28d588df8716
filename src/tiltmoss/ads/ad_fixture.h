// A developer's advert fixture for the desktop simulator: a folder of promotion records and
// their pictures, loaded at start-up so that every promotion form can be seen in the window
// without the service (docs/ads.md).
//
// The folder holds:
//   ads.json        the "ads" section as the service sends it: one list per kind ("screen",
//                   "embed", "message", "complete", "more", "xbar", "task", "rate", "banner")
//                   and any other section fields; stored through mod_ads::set_ads_data.
//   appparams.json  optional: app parameters laid over the stored ones key by key (the show
//                   rules' counts and intervals, so that each form comes when wanted).
//   images/         the pictures the records name, by file name. Each one whose name passes
//                   the advert image-name rule and that decodes as an image is put into the
//                   advert image cache, so the records find it as if it had been downloaded.
//
// Only the simulator profile loads a fixture: on a device profile load refuses with a log
// line and changes nothing.
#pragma once

#include <string>

namespace tiltmoss::ad_fixture {

struct Loaded {
  bool ok = false;    // ads.json was read and stored
  int lists = 0;      // kinds with a list in ads.json
  int records = 0;    // records over all lists
  int images = 0;     // pictures put into the cache
  int refused = 0;    // files of images/ refused (name, size or not an image)
  std::string error;  // why nothing was loaded
};

Loaded load(const std::string& dir);

}  // namespace tiltmoss::ad_fixture
