// The opened TrueType faces of the process, shared by text layout and the renderer.
#pragma once

#include <SDL2/SDL_ttf.h>

#include <string>

namespace engine::sdl {

// The face at path opened at a whole pixel size (at least 1), kept open for the process.
// Null when the file cannot be opened.
TTF_Font* ttf_face(const std::string& path, int pixel_size);

}  // namespace engine::sdl
