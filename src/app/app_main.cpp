#include "app/app_main.h"

#include "tiltmoss/tiltmoss.h"

namespace game {

namespace {

// The migration of older saves into the current records comes with the game's start-up;
// until then there is nothing to carry over.
void migrate(const engine::json& /*last_version*/, const engine::json& /*old_settings*/) {}

}  // namespace

void app_main(const AppOptions&) {
  const tiltmoss::Facade& tk = tiltmoss::load_root();
  tk.init(migrate);
  // The game's scenes are wired in here as they land; until then the program shows an empty stage.
}

}  // namespace game
