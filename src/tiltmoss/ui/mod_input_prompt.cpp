/*
 * Builds the prompt as a popup scene around one shared Prompt. show() parks the callbacks in the
 * module state, and build() moves them into the Prompt when the popup manager asks for the scene;
 * on_create then draws the panel, the field and the buttons. A press records the button and the
 * text and starts the hide, and on_did_exit reads that record to choose the callback.
 */
#include "tiltmoss/ui/mod_input_prompt.h"

#include <map>
#include <memory>

#include "engine/display.h"
#include "engine/display_shapes.h"
#include "engine/display_text.h"
#include "engine/stage.h"
#include "engine/widget_button.h"
#include "tiltmoss/core/log.h"
#include "tiltmoss/core/mod_utils.h"
#include "tiltmoss/core/run.h"
#include "tiltmoss/ui/mgr_popup.h"
#include "tiltmoss/ui/ui_text.h"

namespace tiltmoss::mod_input_prompt {

namespace {

using engine::json;

constexpr double kPanelWidth = 550, kPanelHeight = 340;

struct Prompt;

struct State : ModuleState {
  static constexpr const char* kName = "tiltmoss.mod_input_prompt.module";
  Callbacks pending;
  // Weak, so that button() and field() answer null once the scene's handlers, which own the
  // Prompt, are gone.
  std::weak_ptr<Prompt> open;
};

State& st() {
  return tk_require<State>();
}

struct Prompt {
  // Weak because the scene's handlers hold the Prompt; a strong pointer back would form a cycle
  // that keeps both alive.
  std::weak_ptr<DlgScene> scene;
  Callbacks callbacks;
  ui_text::InputTextPtr inputText;
  std::string strInputText;
  // Empty until a button is pressed. If it is still empty when the popup exits, neither callback
  // runs.
  std::string exitByButtonName;
  std::map<std::string, engine::DisplayObjectPtr> buttons;
};

std::string text_param(const json& params, const char* key) {
  const json& v = engine::field(params, key);
  return v.is_string() ? v.get<std::string>() : std::string();
}

engine::TextPtr add_text(const engine::GroupPtr& parent, const std::string& text, const char* font,
                         double size, double centre_x, double top) {
  engine::TextOptions o;
  o.text = text;
  o.font = font;
  o.fontSize = size;
  auto t = engine::Text::create(o);
  t->set_anchorY(0);
  t->set_x(centre_x);
  t->set_y(top);
  t->setFillColor(0x3D / 255.0, 0x2C / 255.0, 0x1E / 255.0);
  parent->insert(t);
  return t;
}

void on_button(const std::shared_ptr<Prompt>& p, const std::string& id) {
  // The first press decides; the popup is on its way out after it.
  if (!p->exitByButtonName.empty()) return;
  // The text must be copied before the field is removed below, because on_did_exit runs when the
  // field is already gone. Cancel leaves the copy empty.
  if (id == "btn_ok" && p->inputText) p->strInputText = p->inputText->getText();
  p->exitByButtonName = id;
  if (p->inputText) {
    if (p->inputText->simulator()) p->inputText->setFocus(false);
    p->inputText->removeSelf();
    p->inputText.reset();
  }
  if (auto scene = p->scene.lock()) mgr_popup::hide(scene, json{{"effect", "fade"}, {"time", 10}});
}

engine::widget::ButtonPtr make_button(const std::shared_ptr<Prompt>& p, const std::string& id,
                                      const std::string& label) {
  engine::TextOptions measure;
  measure.text = label;
  measure.font = engine::font::kSystemFontBold;
  measure.fontSize = 44;
  // This text is never inserted into a group; it exists to measure the label, whose size becomes
  // the button's.
  auto size = engine::Text::create(measure);
  engine::widget::ButtonOptions o;
  o.label = label;
  o.font = engine::font::kSystemFontBold;
  o.fontSize = 44;
  o.textOnly = true;
  o.labelColorDefault = {0x11, 0x8A, 0xB2, 255};
  o.labelColorOver = {0x07, 0x3B, 0x4C, 255};
  o.width = size->width();
  o.height = size->height();
  // The Prompt keeps its buttons in a map, so a strong capture in the button's listener would be a
  // cycle.
  std::weak_ptr<Prompt> weak = p;
  o.onEvent = [weak, id](const engine::widget::ButtonEvent& e) {
    if (e.phase == "ended")
      if (auto self = weak.lock()) on_button(self, id);
    return true;
  };
  return engine::widget::Button::create(o);
}

void on_create(const std::shared_ptr<Prompt>& p, const json& event) {
  auto scene = p->scene.lock();
  if (!scene) return;
  const json& params = engine::field(event, "params");
  auto& stage = engine::display::getCurrentStage();
  const double cx = stage.contentCenterX();
  // With the content centre at y = 480 the panel is centred at 340 and spans 170 to 510.
  const double cy = stage.contentCenterY() - 140;
  const double left = cx - kPanelWidth / 2, top = cy - kPanelHeight / 2;

  auto panel = engine::Rect::create(kPanelWidth, kPanelHeight, 12);
  panel->set_x(cx);
  panel->set_y(cy);
  panel->set_strokeWidth(5);
  panel->setStrokeColor(0xD9 / 255.0, 0xC3 / 255.0, 0xA0 / 255.0);
  panel->setFillColor(0xFF / 255.0, 0xF8 / 255.0, 0xEC / 255.0);
  panel->set_alpha(0.95);
  scene->view->insert(panel);

  add_text(scene->view, text_param(params, "title"), engine::font::kSystemFontBold, 50, cx, top + 40);
  add_text(scene->view, text_param(params, "msg"), engine::font::kSystemFont, 40, cx, top + 100);

  ui_text::TextOptions to;
  to.bounds = {left + 30, top + 150, kPanelWidth - 60, 60};
  to.text = "";
  to.font = "AmericanTypewriter-Bold";
  to.size = 40;
  to.align = "left";
  to.focusKeyboard = true;
  to.onInputEvent = [](const ui_text::InputEvent&) {};
  p->inputText = ui_text::newText(to);
  scene->view->insert(p->inputText);

  auto ok = make_button(p, "btn_ok", "Ok");
  auto cancel = make_button(p, "btn_cancel", "Cancel");
  // Cancel starts 266 to the right of where Ok starts, whatever the width of Ok, and the pair is
  // centred on cx. For a Cancel 154 wide the pair is 420, so Ok starts at cx - 210 and Cancel at
  // cx + 56.
  const double pair_width = 266 + cancel->width();
  const double ok_left = cx - pair_width / 2;
  const double bottom = top + kPanelHeight - 40;
  ok->set_x(ok_left + ok->width() / 2);
  ok->set_y(bottom - ok->height() / 2);
  cancel->set_x(ok_left + 266 + cancel->width() / 2);
  cancel->set_y(bottom - cancel->height() / 2);
  scene->view->insert(ok);
  scene->view->insert(cancel);
  p->buttons = {{"btn_ok", ok}, {"btn_cancel", cancel}};
}

DlgScenePtr build(const std::string&) {
  auto scene = mgr_popup::newDlgScene();
  auto p = std::make_shared<Prompt>();
  p->scene = scene;
  st().open = p;
  p->callbacks = std::move(st().pending);
  // A moved-from std::function has an unspecified value, so the parked callbacks are emptied
  // explicitly.
  st().pending = {};
  if (!p->callbacks.onOk)
    p->callbacks.onOk = [](const std::string& text) { log::debug("mod_input_prompt: text", text); };
  scene->handlers["on_create"] = [p](const json& e) { on_create(p, e); };
  scene->handlers["on_did_exit"] = [p](const json&) {
    if (p->exitByButtonName == "btn_ok")
      mod_utils::scall(p->callbacks.onOk, p->strInputText);
    else if (p->exitByButtonName == "btn_cancel")
      mod_utils::scall(p->callbacks.onCancel);
  };
  return scene;
}

}  // namespace

void register_module() {
  if (!mgr_popup::has_popup_module(kName)) mgr_popup::register_popup(kName, build);
}

engine::DisplayObjectPtr button(const std::string& id) {
  auto p = st().open.lock();
  if (!p) return nullptr;
  auto it = p->buttons.find(id);
  return it == p->buttons.end() ? nullptr : it->second;
}

ui_text::InputTextPtr field() {
  auto p = st().open.lock();
  return p ? p->inputText : nullptr;
}

void show(const json& options, Callbacks callbacks) {
  register_module();
  // The factory's signature has no room for callbacks, so they must be parked before the manager
  // calls build().
  st().pending = std::move(callbacks);
  mgr_popup::show(kName, options);
  // Callbacks that build() did not take during the call are dropped here, so a later prompt cannot
  // inherit them.
  st().pending = {};
}

}  // namespace tiltmoss::mod_input_prompt
