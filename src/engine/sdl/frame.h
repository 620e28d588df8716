// One whole frame as the player sees it: the stage stretched to fill the output, then the
// open native alert above everything. The window and screenshots both draw through this.
#pragma once

#include "engine/sdl/painter.h"

namespace engine {
class Runtime;
}

namespace engine::sdl {

void paint_frame(Painter& p, Runtime& rt);

}  // namespace engine::sdl
