/*
 * Hands the start to main::start and returns when it does.
 */
#include "app/app_main.h"

#include "app/main.h"

namespace game {

void app_main(const AppOptions&) {
  main::start();
}

}  // namespace game
