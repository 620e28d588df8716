// One whole frame as the player sees it: the stage stretched to fill the output, then the
// open native alert above everything. The window and screenshots both draw through this.
#pragma once

#include "engine/sdl/painter.h"

namespace engine {
class Runtime;
}

namespace engine::sdl {

void paint_frame(Painter& p, Runtime& rt);
// Drops what paint_frame kept for a painter that is going away.
void forget_painter(const Painter& p);

}  // namespace engine::sdl
