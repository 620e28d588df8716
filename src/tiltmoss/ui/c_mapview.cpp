/*
 * Shows a large map as a scrollable field of grid cells, each built from its own layout file and
 * carrying level icons that can be tapped. Creation builds the view and scrolls to the start
 * level, which loads the cells in sight; a timer then loads the remaining cells one at a time.
 * Scrolling, searching for a level and the timer all go through load_grid, which ignores cells
 * already present, so they may overlap freely. The tables of loaded cells share one key, the cell
 * number from xy2index. Timer and listener callbacks hold the map weakly and do nothing once it is
 * gone.
 */
#include "tiltmoss/ui/c_mapview.h"

#include <algorithm>

#include "engine/display.h"
#include "tiltmoss/core/log.h"
#include "tiltmoss/core/mod_utils.h"
#include "tiltmoss/ui/mod_collisions.h"

namespace tiltmoss::c_mapview {

namespace tui = mgr_tui;
using engine::json;

namespace {

// Completion callbacks are optional throughout this file; an empty one is skipped here so that
// callers need not test for it.
void run_done(const MapView::Done& fn) {
  if (fn) mod_utils::scall(fn);
}

}  // namespace

std::shared_ptr<MapView> MapView::create(Params params) {
  // The object must be owned by a shared_ptr before create_view runs, because weak_from_this
  // yields an empty pointer until then. That is why the view is not built in the constructor.
  std::shared_ptr<MapView> m(new MapView(std::move(params)));
  m->initialise();
  m->create_view();
  m->initialisation_complete();
  return m;
}

MapView::~MapView() {
  cancel_preload();
}

void MapView::initialise() {
  view = engine::Group::create();
}

void MapView::create_view() {
  const Params& p = params;
  // The scroll view stores its listener and this object holds the scroll view, so capturing a
  // shared_ptr would form a cycle that keeps both alive.
  std::weak_ptr<MapView> weak = weak_from_this();
  engine::widget::ScrollViewOptions o;
  o.left = p.left;
  o.top = p.top;
  o.width = p.width;
  o.height = p.height;
  o.horizontalScrollDisabled = p.grid_cols == 1;
  o.verticalScrollDisabled = p.grid_rows == 1;
  o.isBounceEnabled = false;
  const double map_w = p.grid_width * p.grid_cols * p.scale, map_h = p.grid_height * p.grid_rows * p.scale;
  // The scroll area is never smaller than the visible one. Two columns of 1000 at scale 0.5 make a
  // map 1000 wide; in a view 1200 wide the scroll width becomes 1200.
  o.scrollWidth = std::max(map_w, p.width);
  o.scrollHeight = std::max(map_h, p.height);
  o.listener = [weak](const engine::widget::ScrollEvent& e) {
    auto self = weak.lock();
    return self ? self->scrollview_listener(e) : false;
  };
  scrollview = engine::widget::ScrollView::create(o);
  view->insert(scrollview);

  container_view = engine::Container::create(map_w, map_h);
  container_view->set_x(map_w / 2);
  container_view->set_y(map_h / 2);
  scrollview->insertContent(container_view);
  map_content = engine::Group::create();
  map_content->set_xScale(p.scale);
  map_content->set_yScale(p.scale);
  container_view->insert(map_content);
  // Shifts the cells by half the unscaled map so that they are measured from its top-left corner.
  // With two columns of 1000 at scale 0.5, ox is -1000, which scales to -500 and cancels the
  // container's x of 500.
  const double ox = -p.grid_width * p.grid_cols / 2, oy = -p.grid_height * p.grid_rows / 2;
  grp_grids = engine::Group::create();
  grp_levels = engine::Group::create();
  for (const auto& g : {grp_grids, grp_levels}) {
    g->set_x(ox);
    g->set_y(oy);
    map_content->insert(g);
  }
  if (!p.cover_file.empty()) {
    auto opts = std::make_shared<tui::LoadOptions>();
    opts->root_parent_width = 0;
    opts->root_parent_height = 0;
    cover_view = tui::loadtui(
        p.cover_file,
        [weak](const tui::TuiEvent& e) {
          auto self = weak.lock();
          return self && self->onTUIEvent ? self->onTUIEvent(e) : false;
        },
        opts);
    if (cover_view) {
      cover_view->set_x(ox);
      cover_view->set_y(oy);
      map_content->insert(cover_view);
    }
  }
  // Comes before the scroll so that the start level's cell already exists and the scroll finds
  // nothing left to load.
  if (p.load_all) load_all();
  scroll_to_level(p.start_level, 0, [weak] {
    auto self = weak.lock();
    if (self && !self->params.load_all)
      self->schedule_pre_load(self->params.callback_when_load_finished, self->params.pre_load_time);
  });
}

void MapView::initialisation_complete() {
  // The first background load waits for the scroll to the start level, which completes in a
  // later frame; nothing of this call's own may be pending.
  cancel_preload();
}

// A tm_preload of 0 means that no timer is pending. The runtime may already be gone when the
// destructor calls this, hence the test before cancelling.
void MapView::cancel_preload() {
  if (tm_preload == 0) return;
  if (auto* rt = engine::Runtime::current_or_null()) rt->cancel_timer(tm_preload);
  tm_preload = 0;
}

void MapView::undo_initialise() {
  cancel_preload();
  // Animations are stopped while the layouts are still in place, before the view that contains
  // them is removed.
  cancel_anim();
  if (view) view->removeSelf();
}

void MapView::removeSelf() {
  if (removed_) return;
  // Set before the teardown and never cleared: a second call returns at once, and load_grid and
  // schedule_pre_load refuse work from then on.
  removed_ = true;
  undo_initialise();
}

// ------------------------------------------------------------------ grids

int MapView::xy2index(int x, int y) const {
  const int cols = params.grid_cols, rows = params.grid_rows;
  // Cell numbers start at 1 and run along a row; a direction of -1 counts that axis from the far
  // end. With 3 columns, 4 rows and only grid_vdir at -1, cell (2, 4) gets h = 2, v = 1 and number
  // 2, while (2, 1) gets v = 4 and number 11.
  const int h = params.grid_hdir == -1 ? cols + 1 - x : x;
  const int v = params.grid_vdir == -1 ? rows + 1 - y : y;
  return (v - 1) * cols + h;
}

std::string MapView::grid_file_of(int n) const {
  std::string file = params.grid_file;
  // Only the first "%d" is replaced: "map_%d" with 7 gives "map_7". A name without the mark is
  // used unchanged for every cell.
  const auto at = file.find("%d");
  if (at != std::string::npos) file.replace(at, 2, std::to_string(n));
  return file;
}

json MapView::grid_data(int n) const {
  return engine::field(params.grids_data, "grid_" + std::to_string(n));
}

void MapView::load_grid(int x, int y) {
  const int n = xy2index(x, y);
  if (grid_views.count(n) || removed_) return;
  const Params& p = params;
  auto grid = engine::Group::create();
  auto levels = engine::Group::create();
  for (const auto& g : {grid, levels}) {
    g->set_x((x - 1) * p.grid_width);
    g->set_y((y - 1) * p.grid_height);
  }
  grp_grids->insert(grid);
  grp_levels->insert(levels);
  grid->fields["index_x"] = x;
  grid->fields["index_y"] = y;
  // Registered before the layout is read, so a cell whose file is missing counts as loaded and is
  // not tried again on each scroll or timer step. It stays an empty group without an entry in
  // grid_level_grp.
  grid_views[n] = grid;
  level_groups_[n] = levels;

  std::weak_ptr<MapView> weak = weak_from_this();
  auto opts = std::make_shared<tui::LoadOptions>();
  opts->root_parent_width = 0;
  opts->root_parent_height = 0;
  auto layout = tui::loadtui(
      grid_file_of(n),
      [weak](const tui::TuiEvent& e) {
        auto self = weak.lock();
        return self && self->onTUIEvent ? self->onTUIEvent(e) : false;
      },
      opts);
  if (!layout) {
    log::error("map view: grid layout missing", grid_file_of(n));
    return;
  }
  // The layout stands as its file places it around its origin, moved to the grid's centre.
  layout->translate(p.grid_width / 2, p.grid_height / 2);
  grid->insert(layout);
  map_grids_[n] = layout;

  auto icons = tui::tui_all(layout, "itm_levels");
  if (!icons || !icons->isGroup()) {
    log::error("map view: no itm_levels in", grid_file_of(n));
    return;
  }
  // The level group keeps the place it has in the layout, relative to the grid's corner.
  engine::Point at = icons->parent()->localToContent(icons->x(), icons->y());
  // Must be worked out before the icons change parent, since the conversion starts from their
  // place in the layout. The cell's two groups have the same position, so a point local to grid is
  // also right inside levels.
  engine::Point local = grid->contentToLocal(at.x, at.y);
  // The child order decides the level numbers: with "begin" 21 the first icon is level 21 and the
  // fifth 25. Without a usable "begin" counting starts at 1.
  const auto begin = engine::to_number(engine::field(grid_data(n), "begin")).value_or(1);
  auto group = std::static_pointer_cast<engine::Group>(icons);
  for (int i = 0; i < group->numChildren(); ++i) {
    auto icon = group->child(i);
    const int level = static_cast<int>(begin) + i;
    if (p.level_update_func) p.level_update_func(level, icon);
    icon->fields["level_id"] = level;
    // The listener is stored on the icon itself, so a strong reference would make the icon keep
    // itself alive.
    std::weak_ptr<engine::DisplayObject> wicon = icon;
    icon->add_tap_listener([weak, wicon](const engine::TapEvent&) {
      auto self = weak.lock();
      return self ? self->on_level_tap(wicon.lock()) : false;
    });
  }
  levels->insert(icons);
  icons->set_x(local.x);
  icons->set_y(local.y);
  grid_level_grp[n] = icons;

  if (p.debug) {
    engine::TextOptions t;
    t.text = "index=" + std::to_string(n);
    t.font = "systemFontBold";
    t.fontSize = 96;
    engine::display::newText(grid, t, 200, 400);
  }
}

void MapView::load_all() {
  for (int x = 1; x <= params.grid_cols; ++x)
    for (int y = 1; y <= params.grid_rows; ++y) load_grid(x, y);
  // Lets scrollview_listener return early, as no scroll position can need another cell.
  all_loaded = true;
}

void MapView::load_grids(std::optional<bool> load_all_flag, Done on_done, std::optional<double> delay) {
  // The flag, when given, overrides params.load_all. One branch loads everything and runs on_done
  // before returning; the other returns at once and runs it after the timer has worked through the
  // cells.
  if (load_all_flag.value_or(params.load_all)) {
    load_all();
    run_done(on_done);
  } else {
    schedule_pre_load(std::move(on_done), delay);
  }
}

// At most one load timer is pending. A new call cancels the previous one together with the on_done
// it carried, so the last caller's callback and delay are the ones that count.
void MapView::schedule_pre_load(Done on_done, std::optional<double> delay) {
  cancel_preload();
  if (removed_) return;
  const double d = delay.value_or(300);
  std::weak_ptr<MapView> weak = weak_from_this();
  tm_preload = engine::timer::performWithDelay(d, [weak, on_done, d](const engine::TimerEvent&) {
    auto self = weak.lock();
    if (!self) return;
    // The timer has fired, so its handle is cleared before pre_load schedules the next one;
    // otherwise cancel_preload would cancel a spent timer.
    self->tm_preload = 0;
    self->pre_load(on_done, d);
  });
}

void MapView::pre_load(Done on_done, double delay) {
  for (int x = 1; x <= params.grid_cols; ++x) {
    for (int y = 1; y <= params.grid_rows; ++y) {
      // Loaded cells are passed over without using up a timer step. An empty 2 by 2 map takes four
      // steps to load, and a fifth finds nothing left and runs on_done: 1500 ms in all at a delay
      // of 300.
      if (grid_views.count(xy2index(x, y))) continue;
      load_grid(x, y);
      schedule_pre_load(std::move(on_done), delay);
      return;
    }
  }
  all_loaded = true;
  run_done(on_done);
}

void MapView::load_in_viewrect(double ox, double oy) {
  const Params& p = params;
  const double s = p.scale > 0 ? p.scale : 1;
  // The offset arrives in scaled scroll units and cells are measured unscaled, so everything is
  // divided by the scale: at 0.5, an offset of 500 is 1000 on the map.
  const double l = ox / s, t = oy / s, w = p.width / s, h = p.height / s;
  for (int x = 1; x <= p.grid_cols; ++x)
    for (int y = 1; y <= p.grid_rows; ++y)
      if (mod_collisions::intersectRects((x - 1) * p.grid_width, (y - 1) * p.grid_height, p.grid_width,
                                         p.grid_height, l, t, w, h))
        load_grid(x, y);
}

void MapView::release_grids() {
  for (auto& [n, grid] : grid_views) {
    if (auto it = map_grids_.find(n); it != map_grids_.end()) {
      // The layout's animations are cancelled before it is removed, and the tables are cleared
      // only after the loop, since it still reads them.
      tui::cancel(it->second);
      tui::tui_removeSelf(it->second);
    }
    grid->removeSelf();
    // The level group goes too, so that loading the grid again does not make a second one.
    if (auto it = level_groups_.find(n); it != level_groups_.end()) it->second->removeSelf();
  }
  grid_views.clear();
  map_grids_.clear();
  level_groups_.clear();
  grid_level_grp.clear();
  all_loaded = false;
}

// ------------------------------------------------------------------ levels

std::optional<MapView::Found> MapView::find_level(int level_id) const {
  for (int x = 1; x <= params.grid_cols; ++x) {
    for (int y = 1; y <= params.grid_rows; ++y) {
      const int n = xy2index(x, y);
      const json d = grid_data(n);
      auto begin = engine::to_number(engine::field(d, "begin"));
      auto count = engine::to_number(engine::field(d, "count"));
      if (!begin || !count) continue;
      // The upper end is exclusive: "begin" 21 with "count" 20 covers levels 21 to 40, and level
      // 40 gives k = 20. Cells lacking either number hold no levels and were skipped above.
      if (*begin <= level_id && level_id < *begin + *count)
        return Found{x, y, n, level_id - static_cast<int>(*begin) + 1};
    }
  }
  return std::nullopt;
}

std::optional<engine::Point> MapView::get_level_xy(int level_id, bool content) {
  auto f = find_level(level_id);
  if (!f) return std::nullopt;
  // Loads the level's cell if needed, because the position is read from the real icon. A lookup
  // can therefore create display objects.
  load_grid(f->x, f->y);
  auto it = grid_level_grp.find(f->n);
  if (it == grid_level_grp.end()) return std::nullopt;
  auto group = it->second;
  if (!group->isGroup()) return std::nullopt;
  auto icon = std::static_pointer_cast<engine::Group>(group)->child(f->k - 1);
  if (!icon) return std::nullopt;
  // With content set, the result is in map_content's own coordinates, whose origin is the map's
  // centre. Otherwise it adds the icon's x and y to the cell's corner: x 120 in the second column
  // of width 1000 gives 1120.
  if (content) {
    engine::Point at = group->localToContent(icon->x(), icon->y());
    return map_content->contentToLocal(at.x, at.y);
  }
  return engine::Point{(f->x - 1) * params.grid_width + icon->x(),
                       (f->y - 1) * params.grid_height + icon->y()};
}

engine::DisplayObjectPtr MapView::get_itm_level(int level_id) const {
  // Unlike get_level_xy this does not load the cell, so the result is null until something else
  // has loaded it.
  auto group = get_itm_levels(level_id);
  auto f = find_level(level_id);
  if (!group || !f || !group->isGroup()) return nullptr;
  return std::static_pointer_cast<engine::Group>(group)->child(f->k - 1);
}

engine::DisplayObjectPtr MapView::get_itm_levels(int level_id) const {
  auto f = find_level(level_id);
  if (!f) return nullptr;
  auto it = grid_level_grp.find(f->n);
  return it == grid_level_grp.end() ? nullptr : it->second;
}

void MapView::scroll_to_level(int level_id, double time, Done on_done) {
  auto at = get_level_xy(level_id);
  if (!at) {
    scroll_to_xy(std::nullopt, std::nullopt, time, std::move(on_done));
    return;
  }
  const double s = params.scale > 0 ? params.scale : 1;
  // Puts the icon in the middle of the width and a third of the way down. A view 600 wide at scale
  // 0.5 shows 1200 map units, so an icon at x = 2000 asks for a left edge of 1400.
  scroll_to_xy(at->x - params.width / s / 2, at->y - params.height / s / 3, time, std::move(on_done));
}

void MapView::scroll_to_xy(std::optional<double> x, std::optional<double> y, double time, Done on_done) {
  if (!x || !y) {
    // Without a target there is no scroll: the top-left area is loaded, on_done runs at once and
    // background loading is scheduled after it.
    load_in_viewrect(0, 0);
    run_done(on_done);
    schedule_pre_load();
    return;
  }
  const Params& p = params;
  const double s = p.scale > 0 ? p.scale : 1;
  double tx = std::max(*x, 0.0), ty = std::max(*y, 0.0);
  // Keeps the view from running past the far edge: a map 2000 wide with 1200 units visible allows
  // a left edge of at most 800.
  tx = std::min(tx, p.grid_width * p.grid_cols - p.width / s);
  ty = std::min(ty, p.grid_height * p.grid_rows - p.height / s);
  std::optional<double> cx, cy;
  if (p.grid_cols > 1) cx = -s * tx;
  if (p.grid_rows > 1) cy = -s * ty;
  // Loads the cells at the destination before the movement starts, so they are present on arrival.
  // A direction with a single row or column stays at 0 and gets no scroll target.
  load_in_viewrect(p.grid_cols > 1 ? s * tx : 0, p.grid_rows > 1 ? s * ty : 0);
  scrollview->scrollToPosition(cx, cy, time, [on_done] { run_done(on_done); });
}

// ------------------------------------------------------------------ animations and events

void MapView::play_anim(const std::string& name, int loops, std::optional<int> grid, Done on_done) {
  for (auto& [n, layout] : map_grids_) {
    if (grid && *grid != n) continue;
    // Each matching layout gets its own callback, so on_done can run several times when no grid is
    // named, and not at all when no loaded layout matches.
    auto cb = [on_done](const c_timeline::Event&) { run_done(on_done); };
    if (name.empty())
      tui::play_autoplay(layout, loops, cb);
    else
      tui::play(layout, name, loops, cb);
  }
}

void MapView::cancel_anim(std::optional<int> grid) {
  for (auto& [n, layout] : map_grids_)
    if (!grid || *grid == n) tui::cancel(layout);
}

bool MapView::on_level_tap(const engine::DisplayObjectPtr& icon) {
  if (!icon) return false;
  auto level = engine::to_number(engine::field(icon->fields, "level_id"));
  // Returns true even without a handler, so the tap still counts as taken by the icon; only an
  // icon that no longer exists gives false.
  if (!level || !params.level_tapped_func) return true;
  mod_utils::scall(params.level_tapped_func, static_cast<int>(*level), icon);
  return true;
}

bool MapView::scrollview_listener(const engine::widget::ScrollEvent&) {
  if (all_loaded) return false;
  engine::Point at = scrollview->getContentPosition();
  // The content moves opposite to the view, so its position is negated to get the visible corner:
  // a content x of -500 means the view starts at 500.
  load_in_viewrect(-at.x, -at.y);
  // Each scroll event restarts the wait, which holds background loading back until scrolling has
  // paused for the default 300 ms.
  schedule_pre_load();
  return false;
}

}  // namespace tiltmoss::c_mapview
