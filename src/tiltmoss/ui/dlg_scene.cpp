/*
 * Builds a popup's display group with the backdrop beneath the content and routes each named event
 * to its handler.
 */
#include "tiltmoss/ui/dlg_scene.h"

#include "tiltmoss/core/mod_utils.h"

namespace tiltmoss {

DlgScene::DlgScene() : bg(engine::Group::create()), view(engine::Group::create()) {}

std::shared_ptr<DlgScene> DlgScene::create() {
  std::shared_ptr<DlgScene> s(new DlgScene());
  s->insert(s->bg);
  s->insert(s->view);
  return s;
}

void DlgScene::deliver(const std::string& event, engine::json record) {
  auto it = handlers.find(event);
  if (it == handlers.end() || !it->second) return;
  // The copy keeps the handler alive if it replaces or erases its own entry while running.
  Handler h = it->second;
  record["name"] = event;
  mod_utils::scall(h, record);
}

}  // namespace tiltmoss
