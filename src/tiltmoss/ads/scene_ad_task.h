// The task wall's list popup "tiltmoss.scene_ad_task": a full-screen list under a title bar, one
// row per offer of the wall's current list (mod_ad_task::task_data) with its icon, title,
// reward and action button. A press on the button or the row closes the list and starts the
// task; an install asks for confirmation first (however the alert closes, the install starts).
// While it is open the wall reports the list as shown and the banner is paused.
//
// Built in code from the framework's images ("bg_popup_rect.png", "spr_line.png" and the
// "ad_task/" buttons and icons; the style's own copies first where a style is given).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/json.h"
#include "engine/widget_button.h"
#include "engine/widget_tableview.h"
#include "tiltmoss/ui/dlg_scene.h"

namespace tiltmoss::scene_ad_task {

inline constexpr const char* kName = "tiltmoss.scene_ad_task";
inline constexpr double kHeaderHeight = 100;
inline constexpr double kRowHeight = 130;
inline constexpr double kRowMargin = 30;

void register_module();
// Opens the popup (modal) with params {style}; close_callback runs after the close button.
void show(const std::string& style, std::function<void()> close_callback);

class TaskListPopup : public DlgScene {
 public:
  static std::shared_ptr<TaskListPopup> create();

  // Closes the list and runs the task.
  void task(const engine::json& record);
  // Closes the list (once).
  void hide();

  const std::shared_ptr<engine::widget::TableView>& table() const { return table_; }
  const std::shared_ptr<engine::widget::Button>& close_button() const { return close_button_; }
  // The action button of each row, in row order.
  const std::vector<std::shared_ptr<engine::widget::Button>>& row_buttons() const { return row_buttons_; }
  // The title text of each row, in row order.
  const std::vector<std::string>& row_titles() const { return row_titles_; }

 private:
  TaskListPopup() = default;
  void on_create(const engine::json& event);
  void on_destroy();
  void render_row(const std::shared_ptr<engine::widget::TableRow>& row);
  void press_row_button(const engine::json& record);
  void touch_row(const engine::json& record);
  void confirm_install(const engine::json& record, std::function<void()> then);

  std::weak_ptr<TaskListPopup> self_;
  std::string style_;
  std::function<void()> close_callback_;
  bool closed_ = false;
  std::shared_ptr<engine::widget::TableView> table_;
  std::shared_ptr<engine::widget::Button> close_button_;
  std::vector<std::shared_ptr<engine::widget::Button>> row_buttons_;
  std::vector<std::string> row_titles_;
};

}  // namespace tiltmoss::scene_ad_task
