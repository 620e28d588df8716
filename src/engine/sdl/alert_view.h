// The open native alert as the window draws it: a dimmed screen, a card with the title, the
// message and a row of buttons. One layout serves drawing and the mouse.
#pragma once

#include <SDL2/SDL.h>

#include <vector>

#include "engine/alert.h"
#include "engine/sdl/painter.h"

namespace engine::sdl {

struct AlertLayout {
  double scale = 1;  // output pixels per layout unit
  SDL_FRect card;    // in output pixels
  std::vector<SDL_FRect> buttons;
};

AlertLayout layout_alert(const OpenAlert& alert, int out_w, int out_h);
void draw_alert(Painter& p, const OpenAlert& alert, int out_w, int out_h);
// The number (from 1) of the button under an output pixel, or 0.
int alert_button_at(const OpenAlert& alert, int out_w, int out_h, double x, double y);

}  // namespace engine::sdl
