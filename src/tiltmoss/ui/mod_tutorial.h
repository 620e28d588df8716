// Step tutorials over a screen made from layouts. Each step dims the screen except for holes
// over chosen objects, shows a tip (a small layout with a text and an optional OK button), a
// tip button and pointer layouts, and waits for the player's action: a drag from one area to
// another, a tap on an area, or a tap handed on to a layout object. The owner supplies the
// step table and carries out the commands that drags and taps produce.
//
// Step table: {"1": step, "2": step, ...}; the tutorial ends at the first missing number.
// Step: {anchor_id, tip, tip_button, mask, pointers, actions, wait_time_ms}; docs/tutorials.md
// gives every record.
//
// A step's dimming mask is drawn once per tutorial name, step and app version and kept as an
// image in the temporary folder (on a device; the desktop simulator uses the drawing itself).
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/display_group.h"
#include "engine/display_shapes.h"
#include "engine/display_snapshot.h"
#include "engine/json.h"

namespace tiltmoss::mod_tutorial {

// In screen coordinates; every area built from it is a rectangle centred on (x, y), w x h.
// anchorX and anchorY are carried along and not used.
struct Anchor {
  double x = 0, y = 0, w = 0, h = 0;
  double anchorX = 0, anchorY = 0;
};

// The owner's anchors (nothing: the built-in rules apply), and its command function.
using AnchorFn = std::function<std::optional<Anchor>(const std::string& anchor_id)>;
using CommandFn = std::function<void(const engine::json& cmd, const engine::json& cmd_params)>;

// A shown step's action with its areas worked out.
struct Action {
  engine::json record;
  std::string type;  // "drag", "click" or "objclick"
  Anchor begin, end;
  bool single_track = false;
};

class Tutorial : public std::enable_shared_from_this<Tutorial> {
 public:
  // Shows the given step (default: curr_step, which is not changed).
  void show_step(std::optional<int> number = std::nullopt);
  // Ends the shown step and moves on after its wait.
  void do_next_step();
  // What the OK buttons call: do_next_step, unless input is disabled.
  void click_ok();
  bool is_tutorialing() const { return tutorialing_; }

  engine::json get_step_data(int number) const;
  Anchor get_anchor_info(const std::string& anchor_id) const;
  engine::DisplayObjectPtr get_anchor_obj(const std::string& anchor_id) const;
  void clear_group();
  // The mask's touch handling: every touch is taken.
  bool on_touch(const engine::TouchEvent& event);
  // Saves the snapshot as the step's mask image; callback(true) 200 ms later, or at once
  // with false when it cannot be saved.
  void save_snap(const engine::SnapshotPtr& snapshot, std::function<void(bool saved)> callback);
  // The mask drawn: the screen dimmed, holes erased over its anchor_rect areas.
  engine::SnapshotPtr creat_mask__snap(const engine::json& mask);
  // The mask as the device shows it: the saved image (drawn and saved first when missing).
  void creat_mask__snap2(const engine::json& mask, std::function<void(engine::DisplayObjectPtr)> callback);
  void sys_resume() {}

  engine::DisplayObjectPtr root_obj;
  std::string name;
  engine::json t_data;
  int curr_step = 1;
  engine::RectPtr _mast_rect;
  engine::GroupPtr group;
  std::optional<std::vector<Action>> actions_rt;
  engine::DisplayObjectPtr itm_tip, tip_button;
  bool touch_disable = false;

 private:
  friend std::shared_ptr<Tutorial> create(const engine::DisplayObjectPtr&, const std::string&,
                                          const engine::json&, const engine::json&, AnchorFn, CommandFn);
  Tutorial() = default;
  void show_pieces(const engine::json& step, const engine::GroupPtr& into);
  // A tip or tip button: its layout, whose "btn_action" calls click_ok and whose every
  // release plays sound, placed at its anchor.
  engine::DisplayObjectPtr show_layout(const engine::json& record, const engine::json& step,
                                       const engine::GroupPtr& into, double guard_ms,
                                       const std::string& sound);
  void place(const engine::DisplayObjectPtr& layout, const engine::json& record, const engine::json& step,
             const engine::GroupPtr& into) const;
  void take_actions(const engine::json& step);
  void show_mask(const engine::json& step, const engine::GroupPtr& into, std::function<void()> then);
  engine::Point at_anchor(const engine::json& record, const engine::json& step) const;
  void command(const engine::json& action) const;

  AnchorFn anchor_fn_;
  CommandFn command_fn_;
  bool tutorialing_ = false;
};

using TutorialPtr = std::shared_ptr<Tutorial>;

// Makes the tutorial: takes the root layout node of the screen, the tutorial's name (used in
// mask file names), the step table, an ignored argument, the owner's anchors (may be empty)
// and its command function, and shows step 1 at once.
TutorialPtr create(const engine::DisplayObjectPtr& root, const std::string& name, const engine::json& steps,
                   const engine::json& ignored, AnchorFn anchors, CommandFn command);

// The file name of a step's mask image in the temporary folder.
std::string mask_file_name(const std::string& tutorial_name, int step);

// Module-wide: whether the step's areas are drawn (off; nothing turns it on).
bool& debug();

// The two sample step tables the module carries (1 and 2, from
// "tiltmoss/dat/tutorial_samples.jsn"); nothing uses them.
engine::json sample_steps(int which);

}  // namespace tiltmoss::mod_tutorial
