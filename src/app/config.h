// The engine configuration of the game: the content area, the logical space in which every
// layout, board cell and banner height is expressed, chosen from the screen's pixel size so
// that its shape follows the screen between 640 x 960 and 768 x 1136; the content area
// fills the whole screen, stretched in each direction on its own, centred; 30 frames a second.
#pragma once

#include <string>

namespace engine {
class Runtime;
}

namespace game::config {

struct ContentArea {
  double width = 0;
  double height = 0;
};

inline constexpr const char* kScale = "stretch";
inline constexpr const char* kXAlign = "center";
inline constexpr const char* kYAlign = "center";
inline constexpr int kFps = 30;

// The content area for a portrait screen of pixel_width x pixel_height.
ContentArea content_area(double pixel_width, double pixel_height);

// Sets the stage's content area from the runtime's profile. Called before the game starts.
void apply(engine::Runtime& rt);

}  // namespace game::config
