// One whole frame as the player sees it: the stage stretched over the picture rectangle (the
// largest rectangle of the device's aspect that fits the output, centred, with bars beside it),
// then the open native alert above everything. The window and screenshots both draw through this.
#pragma once

#include "engine/sdl/painter.h"

namespace engine {
class Runtime;
}

namespace engine::sdl {

// keep: start from the painter's kept picture of what stood still in the last frames (where
// it draws in software); false draws the whole frame.
void paint_frame(Painter& p, Runtime& rt, bool keep = true);
// Where the stage shows in an output of w x h pixels: the largest centred rectangle with the
// profile's aspect (the whole output when the aspects agree to within a pixel).
SDL_Rect picture_rect(const Runtime& rt, int w, int h);
// Drops what paint_frame kept for a painter that is going away.
void forget_painter(const Painter& p);

}  // namespace engine::sdl
