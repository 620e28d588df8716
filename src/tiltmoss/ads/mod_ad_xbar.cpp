/*
 * Builds a self-scrolling strip of app tiles from a geometry file and a filtered record list, with
 * at most one strip on screen. show works in a fixed order: it passes the gates, reads and caches
 * the geometry, fetches the records, takes down the old bar, builds the display tree, announces
 * the rectangle and finally starts the frame listener. From then on on_frame moves the tiles,
 * while the tile and button listeners react to touches. They share one State reached through st(),
 * and hide or State's destructor undoes what show set up.
 */
#include "tiltmoss/ads/mod_ad_xbar.h"

#include <cmath>
#include <memory>
#include <vector>

#include "engine/display.h"
#include "engine/display_image.h"
#include "engine/display_text.h"
#include "engine/font.h"
#include "engine/runtime.h"
#include "engine/widget_button.h"
#include "tiltmoss/ads/mod_ad_cache.h"
#include "tiltmoss/ads/mod_ad_more.h"
#include "tiltmoss/core/log.h"
#include "tiltmoss/core/mod_ads_utils.h"
#include "tiltmoss/core/mod_appinfo.h"
#include "tiltmoss/core/mod_utils.h"
#include "tiltmoss/core/run.h"
#include "tiltmoss/online/mod_log_event.h"
#include "tiltmoss/ui/mgr_audio.h"
#include "tiltmoss/ui/mod_utils_press.h"

namespace tiltmoss::mod_ad_xbar {

namespace {

using engine::json;
using engine::text_of;

// The geometry, the decoded file and cfg_error outlive hide; the display objects, tiles and tick
// belong to the bar of the moment. A non-null xbar_group marks that a bar exists, and on_frame,
// show and hide all test it.
struct State : ModuleState {
  static constexpr const char* kName = "tiltmoss.mod_ad_xbar";
  bool cfg_read = false;
  json xbar_cfg;  // the decoded geometry file of this run
  std::optional<Geometry> geometry;
  std::string cfg_error;  // why the file gives no geometry
  json more_data;
  std::string ad_tag;
  json params;
  mod_ads::AdHolder scene;
  engine::GroupPtr xbar_group, ad_content_group;
  engine::DisplayObjectPtr xbar_bg, btn_more;
  std::vector<engine::GroupPtr> tiles;
  int stopframes = 0;
  std::optional<engine::ListenerId> tick;
  // The runtime may already be gone at this point, hence current_or_null. Calling hide would not
  // do, because it looks State up again through st() while this one is being destroyed.
  ~State() override {
    if (auto* rt = engine::Runtime::current_or_null(); rt && tick) rt->remove_frame_listener(*tick);
    if (xbar_group) xbar_group->removeSelf();
  }
};

State& st() {
  return tk_require<State>();
}

// A file with no path in the resource folder gives an empty string, which is handed on as it is to
// the image, button or mask call.
std::string full_path(const std::string& file, const std::string& style) {
  return engine::Runtime::current()
      .files()
      .path_for(mod_utils::get_tiltmoss_image_path(file, style), engine::Folder::Resource)
      .value_or("");
}

engine::ImagePtr image_at_corner(const std::string& path, double x, double y) {
  auto image = engine::Image::create(path);
  image->set_anchorX(0);
  image->set_anchorY(0);
  image->set_x(x);
  image->set_y(y);
  return image;
}

// Moves the tiles one step, or counts down the pause (one frame of the bar).
void on_frame() {
  State& s = st();
  if (!s.xbar_group || !s.geometry) return;
  const Geometry& g = *s.geometry;
  const double n = static_cast<double>(s.tiles.size());
  // Tiles that all fit stand still: with xbar_show_num 4, four tiles stay put and five scroll.
  if (n <= g.xbar_show_num) return;
  // The pause is counted before the move, so a value of 30 gives exactly 30 frames at rest and the
  // next frame moves.
  if (s.stopframes > 0) {
    --s.stopframes;
    return;
  }
  for (const auto& tile : s.tiles) {
    tile->set_x(tile->x() - kStepPx);
    // A tile that has left the area on the left goes to the end of the row. With five tiles 100
    // wide, the first reaches -100 after 25 moves and is set to 400, just behind the last one,
    // which stands at 300 once this frame is done. The pause set here starts with the next frame,
    // so the remaining tiles still finish their step and the spacing holds.
    if (tile->x() <= -g.xbar_ad_width) {
      tile->set_x(g.xbar_ad_width * (n - 1));
      s.stopframes = kStopFrames;
    }
  }
}

void on_tile_released(const json& record) {
  mod_log_event::log_event("XbarClick", {{"adid", engine::field(record, "adid")},
                                         {"ad_tag", st().ad_tag},
                                         {"ad_method", engine::field(record, "ad_method")},
                                         {"aid", engine::field(record, "aid")}});
  mod_ads_utils::open_ad_url(record);
}

// x is the tile's left edge within the tile area. The background, icon and title are placed
// relative to the tile, so on_frame only has to move the group.
engine::GroupPtr make_tile(const json& record, const Geometry& g, double x) {
  auto tile = engine::Group::create();
  tile->set_x(x);
  auto bg = engine::Image::create(full_path("ad_xbar/bg_ad.png", ""));
  bg->set_anchorX(0);
  bg->set_y(g.xbar_ad_y);
  tile->insert(bg);

  auto icon = mod_ad_cache::load_image(text_of(engine::field(record, "img")), g.xbar_icon_x, g.xbar_icon_y,
                                       kIconSize, kIconSize);
  // A shipped or cached icon comes at once and is pinned by its top-left corner; a downloaded
  // one arrives into the group already placed that way.
  if (!icon->isGroup()) {
    icon->set_anchorX(0);
    icon->set_anchorY(0);
  }
  tile->insert(icon);

  auto title = engine::Text::create(
      {.text = mod_utils::truncate_app_name(text_of(engine::field(record, "appname")), kTitleLen),
       .font = engine::font::kSystemFontBold,
       .fontSize = kTitleFontSize,
       .width = g.xbar_title_width,
       .align = engine::font::Align::Center});
  // The fill colour takes parts from 0 to 1, so the byte values are divided by 255: 0x3D is 61,
  // which gives about 0.24.
  title->setFillColor(0x3D / 255.0, 0x2C / 255.0, 0x1E / 255.0);
  title->set_anchorX(0);
  title->set_x(g.xbar_title_x);
  title->set_y(g.xbar_title_y);
  tile->insert(title);

  // The release opens the link; the touch goes on to what lies beneath.
  tile->add_touch_listener([record](const engine::TouchEvent& e) {
    // The listener holds its own copy of the record, because a later show replaces more_data while
    // a touch on the old tile could still refer to it.
    if (e.phase == "ended") mod_utils::scall([&] { on_tile_released(record); });
    return false;
  });
  return tile;
}

// The record as a tile: an object with a text "img" and a text "appname".
bool whole_tile(const json& record) {
  // The type test on img must come before get, which throws when the value is not text.
  return record.is_object() && engine::field(record, "img").is_string() &&
         !engine::field(record, "img").get<std::string>().empty() &&
         engine::field(record, "appname").is_string();
}

}  // namespace

// Stops at the first key that fails and reports that one alone; the caller gets either a fully
// filled Geometry or none.
std::optional<Geometry> parse_geometry(const json& cfg, std::string* why) {
  auto fail = [why](std::string reason) -> std::optional<Geometry> {
    if (why) *why = std::move(reason);
    return std::nullopt;
  };
  if (!cfg.is_object()) return fail("the geometry is not a table");
  Geometry g;
  // Slot i receives the value of kGeometryKeys[i], so both lists must stay in the same order. The
  // assertion below compares only their lengths and would not notice two swapped entries.
  double* const slots[] = {&g.xbar_width,     &g.xbar_height,        &g.xbar_bottom_space,
                           &g.xbar_morebtn_x, &g.xbar_morebtn_y,     &g.xbar_content_x,
                           &g.xbar_content_y, &g.xbar_content_width, &g.xbar_content_height,
                           &g.xbar_show_num,  &g.xbar_ad_width,      &g.xbar_ad_y,
                           &g.xbar_icon_x,    &g.xbar_icon_y,        &g.xbar_title_width,
                           &g.xbar_title_x,   &g.xbar_title_y};
  static_assert(std::size(slots) == kGeometryKeys.size());
  for (size_t i = 0; i < kGeometryKeys.size(); ++i) {
    const char* key = kGeometryKeys[i];
    auto it = cfg.find(key);
    if (it == cfg.end()) return fail(std::string("missing key ") + key);
    auto v = engine::to_number(*it);
    // NaN has to be refused here, since it compares false with everything and would pass the range
    // test below.
    if (!v || !std::isfinite(*v)) return fail(std::string("key ") + key + " is not a number");
    // The limit itself is accepted, and so are negative values: -20 is a valid offset, while the
    // sizes get a stricter test after the loop.
    if (std::abs(*v) > kMaxGeometry) return fail(std::string("key ") + key + " is out of range");
    *slots[i] = *v;
  }
  for (const char* key :
       {"xbar_width", "xbar_height", "xbar_content_width", "xbar_content_height", "xbar_ad_width"})
    if (!(engine::to_number(cfg[key]).value_or(0) > 0))
      return fail(std::string("key ") + key + " is not above 0");
  return g;
}

void init() {}

// Null means there is no list, and an empty array means no record survived the filter or the
// limit; show builds nothing in either case.
json get_more_data() {
  json list = mod_ads_utils::get_ad_data("xbar");
  if (!list.is_array()) return nullptr;
  json tiles = json::array();
  for (const auto& record : list) {
    if (whole_tile(record))
      tiles.push_back(record);
    else
      log::error("mod_ad_xbar: a record without a text img and appname is skipped", record);
  }
  // The limit applies after the filter, so skipped records do not use up places. With 12 whole
  // tiles a limit of 8 drops the last four, 0 drops them all, and a missing, negative or larger
  // limit keeps all 12.
  const auto limit = engine::to_int<int64_t>(mod_appinfo::get_appparams("ax_max_num"));
  if (limit && *limit >= 0 && static_cast<size_t>(*limit) < tiles.size())
    tiles.erase(tiles.begin() + static_cast<std::ptrdiff_t>(*limit), tiles.end());
  return tiles;
}

void dispatch_tad(double x, double y, double width, double height) {
  mod_utils::dispatch_event_to_all_scene_and_popup({{"name", "tiltmossEvent"},
                                                    {"phase", "tad"},
                                                    {"type", "xbar"},
                                                    {"x", x},
                                                    {"y", y},
                                                    {"width", width},
                                                    {"height", height}});
}

// Every return before the call to hide leaves a bar that is already on screen untouched, so a
// refused or failed request does not take it down.
void show(const mod_ads::AdHolder& scene, const std::string& ad_tag, const json& params_in) {
  engine::GroupPtr view = scene.view();
  if (!view) return;
  if (!mod_ads_utils::ad_tag_should_show("ax", ad_tag)) return;
  State& s = st();
  const json params = params_in.is_object() ? params_in : json::object();
  const std::string style = text_of(engine::field(params, "style"));
  const double W = engine::display::contentWidth(), H = engine::display::contentHeight();
  const std::string orientation = W >= H ? "l" : "p";
  if (!s.cfg_read) {
    // Set before the read, so a broken file is not read again on each show. It also means that the
    // style and orientation of the first show to get this far fix the geometry for later ones,
    // while the pictures follow each show's own.
    s.cfg_read = true;
    const std::string file =
        mod_utils::get_tiltmoss_image_path("ad_xbar/xbar_cfg_" + orientation + ".jsn", style);
    s.xbar_cfg = mod_utils::read_file_jsnobj(file);
    if (!s.xbar_cfg.is_object()) s.xbar_cfg = json::object();
    std::string why;
    s.geometry = parse_geometry(s.xbar_cfg, &why);
    if (!s.geometry) s.cfg_error = file + ": " + why;
  }
  if (!s.geometry) {
    log::error("mod_ad_xbar: no bar, the geometry file is not whole", s.cfg_error);
    return;
  }
  json records = get_more_data();
  if (!records.is_array() || records.empty()) return;

  hide();
  // The reference stays valid through the event below, because hide leaves the geometry in place.
  const Geometry& g = *s.geometry;
  s.more_data = std::move(records);
  s.ad_tag = ad_tag;
  s.params = params;
  s.scene = scene;

  // Centred across, and measured up from the bottom edge. On 1136 by 640 content, a bar of 936 by
  // 100 with a bottom space of 10 stands at x 100, y 530.
  const double x = (W - g.xbar_width) / 2, y = H - g.xbar_height - g.xbar_bottom_space;
  s.xbar_group = engine::Group::create();
  s.xbar_group->set_x(x);
  s.xbar_group->set_y(y);

  s.xbar_bg = image_at_corner(full_path("ad_xbar/bg_xbar_" + orientation + ".png", style), 0, 0);
  s.xbar_group->insert(s.xbar_bg);

  engine::widget::ButtonOptions o;
  o.defaultFile = full_path("ad_xbar/btn_more.png", style);
  o.overFile = full_path("ad_xbar/btn_more_o.png", style);
  o.onEvent = [](const engine::widget::ButtonEvent& e) {
    if (e.phase == "ended") {
      mgr_audio::playSound("tiltmoss_click");
      // The scene is read from State when the button is released, so the listener itself holds no
      // reference to it.
      mod_utils::scall([] { mod_ad_more::show(st().scene, "xbar"); });
    }
    return true;
  };
  auto more = engine::widget::Button::create(o);
  more->set_x(g.xbar_morebtn_x);
  more->set_y(g.xbar_morebtn_y);
  s.btn_more = more;
  s.xbar_group->insert(more);

  // The tile area: the tiles stand in a group whose origin is the area's top-left corner,
  // masked to the area's box. Without the mask's picture a container clips them to the box.
  s.ad_content_group = engine::Group::create();
  // The mask is placed by its centre, hence the halves: an area of 600 by 100 puts it at 300, 50.
  if (s.ad_content_group->setMask(full_path("ad_xbar/mask_xbar_" + orientation + ".png", style),
                                  g.xbar_content_width / 2, g.xbar_content_height / 2)) {
    s.ad_content_group->set_x(g.xbar_content_x);
    s.ad_content_group->set_y(g.xbar_content_y);
    s.xbar_group->insert(s.ad_content_group);
  } else {
    auto area = engine::Container::create(g.xbar_content_width, g.xbar_content_height);
    area->set_anchorX(0);
    area->set_anchorY(0);
    area->set_x(g.xbar_content_x);
    area->set_y(g.xbar_content_y);
    // A container's children are placed from its centre. Moving the group back by half the box
    // puts its origin at the top-left corner again, so tile positions mean the same as with the
    // mask.
    s.ad_content_group->set_x(-g.xbar_content_width / 2);
    s.ad_content_group->set_y(-g.xbar_content_height / 2);
    area->insert(s.ad_content_group);
    s.xbar_group->insert(area);
  }

  s.tiles.clear();
  for (size_t i = 0; i < s.more_data.size(); ++i) {
    // Tiles start edge to edge: at a width of 100 they stand at 0, 100, 200 and so on, the spacing
    // that on_frame relies on when it wraps one.
    auto tile = make_tile(s.more_data[i], g, g.xbar_ad_width * static_cast<double>(i));
    s.ad_content_group->insert(tile);
    s.tiles.push_back(tile);
  }

  dispatch_tad(x, y, g.xbar_width, g.xbar_height);

  // A listener of the event may have left the scene or hidden the bar meanwhile.
  if (!s.xbar_group) return;
  view->insert(s.xbar_group);
  s.stopframes = kStopFrames;
  // Registered last, so a bar hidden during the event above leaves no listener behind.
  s.tick = engine::Runtime::current().add_frame_listener([](const engine::FrameEvent&) { on_frame(); });
}

void hide() {
  State& s = st();
  if (!s.xbar_group) return;
  // tick is still empty when hide is called from a listener of the rectangle event, since show has
  // not registered it by then.
  if (s.tick) engine::Runtime::current().remove_frame_listener(*s.tick);
  s.tick.reset();
  s.xbar_group->removeSelf();
  s.xbar_group.reset();
  s.ad_content_group.reset();
  s.xbar_bg.reset();
  s.btn_more.reset();
  s.tiles.clear();
}

engine::GroupPtr xbar_group() {
  return st().xbar_group;
}
engine::GroupPtr ad_content_group() {
  return st().ad_content_group;
}
engine::DisplayObjectPtr btn_more() {
  return st().btn_more;
}
// The reference points into State and shows an empty object when the file was read but held no
// table.
const json& xbar_cfg() {
  return st().xbar_cfg;
}
int stopframes() {
  return st().stopframes;
}

}  // namespace tiltmoss::mod_ad_xbar
