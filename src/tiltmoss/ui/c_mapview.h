// The grid map view: a large level map inside a scroll view, cut into grid_cols x grid_rows
// equal grids, each a layout file of its own whose group "itm_levels" holds the grid's level
// icons. Grids load when needed: those under the view at once, the others one by one in the
// background (one per pause, the pause starting again after each scroll event). The owner
// draws each icon (level_update_func), hears taps on them (level_tapped_func), plays the grids'
// layout animations and scrolls to a level.
//
// Display tree: view > scrollview > (its content) container_view (the map's size in screen
// units, clipping) > map_content (scaled by `scale`, origin at the map's centre) > grp_grids,
// grp_levels and the cover layout, each with its origin at the map's top-left corner. Every
// level icon lives in grp_levels, so no grid's artwork covers the icons of its neighbour.
//
// Grid (x, y), column x from the left and row y from the top, is drawn at map position
// ((x - 1) grid_width, (y - 1) grid_height); its number (xy2index) picks the layout file and the
// level range, counted from the right when grid_hdir is -1 and from the bottom when grid_vdir
// is -1.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "engine/display_group.h"
#include "engine/json.h"
#include "engine/runtime.h"
#include "engine/widget_scrollview.h"
#include "tiltmoss/ui/mgr_tui.h"

namespace tiltmoss::c_mapview {

struct Params {
  double left = 0, top = 0, width = 0, height = 0;  // the scroll view, in screen units
  int grid_cols = 1, grid_rows = 1;
  double grid_width = 0, grid_height = 0;  // one grid, in map units
  double scale = 1;                        // screen units per map unit
  int grid_hdir = 1, grid_vdir = 1;
  // Layout file of grid n: the text with its one "%d" replaced by n (nothing else in the text
  // is read as a format).
  std::string grid_file;
  // "grid_" + n -> {begin, count}.
  engine::json grids_data = engine::json::object();
  std::string cover_file;  // laid over the whole map; empty: none
  int start_level = 0;
  bool load_all = false;
  double pre_load_time = 300;  // ms between two background loads
  std::function<void()> callback_when_load_finished;
  std::function<void(int level_id, const engine::DisplayObjectPtr& icon)> level_update_func;  // required
  std::function<void(int level_id, const engine::DisplayObjectPtr& icon)> level_tapped_func;
  bool debug = false;  // each grid shows its number
};

class MapView : public std::enable_shared_from_this<MapView> {
 public:
  using Done = std::function<void()>;

  // Makes the view and runs the construction steps (initialise, create the view, complete).
  static std::shared_ptr<MapView> create(Params params);
  ~MapView();
  // The undo steps in reverse order: the pending background load and every grid's animation
  // are cancelled, then view goes with everything in it.
  void removeSelf();

  const Params params;

  // The root group of the object.
  engine::GroupPtr view;
  engine::widget::ScrollViewPtr scrollview;
  engine::ContainerPtr container_view;
  engine::GroupPtr map_content, grp_grids, grp_levels;
  engine::DisplayObjectPtr cover_view;
  // Loaded grids by number: the grid group (fields index_x, index_y) and the "itm_levels" group.
  std::map<int, engine::GroupPtr> grid_views;
  std::map<int, engine::DisplayObjectPtr> grid_level_grp;
  bool all_loaded = false;
  engine::TimerId tm_preload = 0;

  // What the grid and cover layouts' events go to; the owner supplies it.
  std::function<bool(const mgr_tui::TuiEvent& event)> onTUIEvent;

  int xy2index(int x, int y) const;
  void load_grid(int x, int y);
  void load_all();
  void load_grids(std::optional<bool> load_all_flag = std::nullopt, Done on_done = nullptr,
                  std::optional<double> delay = std::nullopt);
  void schedule_pre_load(Done on_done = nullptr, std::optional<double> delay = std::nullopt);
  void pre_load(Done on_done, double delay);
  // Loads every grid the view rectangle covers at content offset (ox, oy), screen units.
  void load_in_viewrect(double ox, double oy);
  // Unloads every grid: animation cancelled, grid group and level group removed.
  void release_grids();

  // The level's map point (loads its grid). Without content: map units from the map's top-left
  // corner; with content: in map_content's coordinates (origin at the map's centre).
  std::optional<engine::Point> get_level_xy(int level_id, bool content = false);
  engine::DisplayObjectPtr get_itm_level(int level_id) const;
  engine::DisplayObjectPtr get_itm_levels(int level_id) const;
  void scroll_to_level(int level_id, double time = 400, Done on_done = nullptr);
  // The view's top-left corner to map point (x, y); an absent axis loads what the view covers
  // at (0, 0) and only runs on_done.
  void scroll_to_xy(std::optional<double> x, std::optional<double> y, double time = 400,
                    Done on_done = nullptr);

  // A named sequence (or the autoplay one when name is empty) on one loaded grid or on all;
  // loops 0 repeats without end; on_done runs once per grid.
  void play_anim(const std::string& name, int loops = 0, std::optional<int> grid = std::nullopt,
                 Done on_done = nullptr);
  void cancel_anim(std::optional<int> grid = std::nullopt);

  bool on_level_tap(const engine::DisplayObjectPtr& icon);
  bool scrollview_listener(const engine::widget::ScrollEvent& event);

  // The grid (column, row) whose level range holds level_id, searched column by column.
  struct Found {
    int x = 0, y = 0, n = 0, k = 0;  // k: the icon's number within the grid, from 1
  };
  std::optional<Found> find_level(int level_id) const;
  // The layout file of grid n.
  std::string grid_file_of(int n) const;

 private:
  explicit MapView(Params p) : params(std::move(p)) {}
  void initialise();
  void create_view();
  void initialisation_complete();
  void undo_initialise();
  void cancel_preload();
  engine::json grid_data(int n) const;

  std::map<int, engine::GroupPtr> level_groups_;       // the level group of each loaded grid
  std::map<int, engine::DisplayObjectPtr> map_grids_;  // each loaded grid's layout
  bool removed_ = false;
};

using MapViewPtr = std::shared_ptr<MapView>;

}  // namespace tiltmoss::c_mapview
