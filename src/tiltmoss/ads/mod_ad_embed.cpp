#include "tiltmoss/ads/mod_ad_embed.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/display.h"
#include "engine/display_image.h"
#include "engine/display_shapes.h"
#include "engine/image.h"
#include "engine/runtime.h"
#include "tiltmoss/ads/mod_ad_cache.h"
#include "tiltmoss/core/mod_ads_utils.h"
#include "tiltmoss/core/mod_utils.h"
#include "tiltmoss/core/run.h"
#include "tiltmoss/online/mod_log_event.h"
#include "tiltmoss/ui/mgr_audio.h"
#include "tiltmoss/ui/mgr_tui.h"
#include "tiltmoss/ui/mod_utils_press.h"

namespace tiltmoss::mod_ad_embed {

namespace {

using engine::json;

constexpr const char* kTable = "__ad_embed";
constexpr double kClickDelayMs = 200;

// The slot groups of one view by index; the view's field kTable says whether the table lives.
struct SlotTable {
  std::map<int, std::weak_ptr<engine::Group>> slots;
};

struct State : ModuleState {
  static constexpr const char* kName = "tiltmoss.mod_ad_embed";
  std::vector<engine::TimerId> timers;
  ~State() override {
    if (auto* rt = engine::Runtime::current_or_null())
      for (auto id : timers) rt->cancel_timer(id);
  }
};

State& st() {
  return tk_require<State>();
}

using engine::text_of;

// The view's slot table, made when the view has none; a table whose field was removed starts
// empty again.
SlotTable& table_of(const engine::GroupPtr& view) {
  auto table = view->attachment<SlotTable>(kTable);
  if (!table) {
    table = std::make_shared<SlotTable>();
    view->attach(kTable, table);
  }
  if (!view->fields.is_object() || !view->fields.contains(kTable)) table->slots.clear();
  return *table;
}

void record_slot(const engine::GroupPtr& view, int index, const engine::GroupPtr& outer, const json& record) {
  SlotTable& table = table_of(view);
  if (!view->fields.is_object()) view->fields = json::object();
  json& field = view->fields[kTable];
  if (!field.is_object()) field = json::object();
  field[std::to_string(index)] = record;
  table.slots[index] = outer;
}

std::optional<std::string> skin_path(const std::string& file, const std::string& style) {
  return engine::Runtime::current().files().path_for(mod_utils::get_tiltmoss_image_path(file, style),
                                                     engine::Folder::Resource);
}

engine::ImagePtr frame_image(const std::string& file, const std::string& style) {
  auto path = skin_path(file, style);
  if (!path) return nullptr;
  return engine::Image::create(*path);
}

void on_click(const json& record, const std::string& ad_tag) {
  mgr_audio::playSound("tiltmoss_click");
  State& s = st();
  s.timers.push_back(
      engine::timer::performWithDelay(kClickDelayMs, [record, ad_tag](const engine::TimerEvent& e) {
        std::erase(st().timers, e.id);
        mod_utils::scall([&] {
          mod_log_event::log_event("EmbedClick", {{"adid", engine::field(record, "adid")},
                                                  {"ad_tag", ad_tag},
                                                  {"ad_method", engine::field(record, "ad_method")},
                                                  {"aid", engine::field(record, "aid")}});
          mod_ads_utils::open_ad_url(record);
        });
      }));
}

}  // namespace

void init() {}

engine::GroupPtr slot(const engine::ScenePtr& scene, int index) {
  if (!scene || !scene->view()) return nullptr;
  const auto& view = scene->view();
  if (!view->fields.is_object() || !view->fields.contains(kTable)) return nullptr;
  SlotTable& table = table_of(view);
  auto it = table.slots.find(index);
  return it == table.slots.end() ? nullptr : it->second.lock();
}

std::optional<bool> show(const engine::ScenePtr& scene, const std::string& ad_tag,
                         const engine::DisplayObjectPtr& group, int index, const json& params_in) {
  const json list = mod_ads_utils::get_ad_data("embed");
  if (!list.is_array()) return std::nullopt;
  if (!mod_ads_utils::ad_tag_should_show("ae", ad_tag)) return false;
  const json params = params_in.is_object() ? params_in : json::object();

  engine::GroupPtr view = scene ? scene->view() : nullptr;
  if (view && view->fields.is_object() && view->fields.contains(kTable)) {
    SlotTable& table = table_of(view);
    for (int i = 1;; ++i) {
      auto it = table.slots.find(i);
      if (it == table.slots.end()) break;
      if (auto placed = it->second.lock()) placed->toFront();
    }
    if (table.slots.count(index)) return std::nullopt;
  }

  auto parent = std::dynamic_pointer_cast<engine::Group>(group);
  if (!parent) return false;
  if (index < 1 || static_cast<size_t>(index) > list.size()) return false;
  const json& record = list[static_cast<size_t>(index - 1)];

  auto outer = engine::Group::create();
  auto inner = engine::Group::create();
  outer->insert(inner);

  const double x = engine::to_number(engine::field(params, "x")).value_or(0);
  const double y = engine::to_number(engine::field(params, "y")).value_or(0);
  const double w = engine::to_number(engine::field(record, "width")).value_or(0);
  const double h = engine::to_number(engine::field(record, "height")).value_or(0);

  // The tap area covers the record's size, so a slot whose picture has not arrived still opens.
  if (w > 0 && h > 0) {
    auto area = engine::Rect::create(w, h);
    area->set_anchorX(0);
    area->set_anchorY(0);
    area->set_x(x);
    area->set_y(y);
    area->set_isVisible(false);
    area->set_isHitTestable(true);
    inner->insert(area);
  }
  auto image = mod_ad_cache::load_image(text_of(engine::field(record, "img")), x, y,
                                        engine::field(record, "width"), engine::field(record, "height"));
  // A shipped or cached picture comes at once and is pinned by its top-left corner; a
  // downloaded one arrives into the group already placed that way.
  if (!image->isGroup()) {
    image->set_anchorX(0);
    image->set_anchorY(0);
  }
  inner->insert(image);

  if (mgr_tui::tui_all(parent, "lbl_embedtitle")) {
    const std::string name = text_of(engine::field(record, "display_name"));
    const int len = static_cast<int>(engine::to_number(engine::field(params, "display_name_len"))
                                         .value_or(static_cast<double>(name.size())));
    mgr_tui::set_child_text(parent, "lbl_embedtitle", mod_utils::truncate_app_name(name, len));
  }

  auto guarded = mod_utils::protect_tap_func<engine::TapEvent>(
      std::nullopt, [record, ad_tag](const engine::TapEvent&) { on_click(record, ad_tag); });
  inner->add_tap_listener([guarded](const engine::TapEvent& e) {
    guarded(e);
    return true;
  });

  if (params.contains("have_frame") && !engine::is_absent(params["have_frame"])) {
    const std::string style = text_of(engine::field(params, "style"));
    // The frame is pinned by its top-left corner like the picture, so that it lies over it.
    if (auto frame = frame_image("ad_embed/spr_frame.png", style)) {
      frame->set_anchorX(0);
      frame->set_anchorY(0);
      frame->set_x(x);
      frame->set_y(y);
      outer->insert(frame);
    }
    // The mask rounds the picture's corners inside the frame. The picture stands by its
    // top-left corner at (x, y), so the mask's centre is the picture's: (x, y) moved by half
    // the slot's size (by half the mask's own when the record gives none).
    if (auto path = skin_path("ad_embed/mask_embed.png", style)) {
      if (auto bitmap = engine::image::load(*path)) {
        const double mx = x + (w > 0 ? w : bitmap->width) / 2;
        const double my = y + (h > 0 ? h : bitmap->height) / 2;
        inner->setMask(bitmap, mx, my);
      }
    }
  }

  parent->insert(outer);
  if (view) record_slot(view, index, outer, record);
  return true;
}

}  // namespace tiltmoss::mod_ad_embed
