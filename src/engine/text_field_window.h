// The window's keyboard for text fields: SDL text input, watched as SDL's events arrive and
// handed to TextInput between frames. Only text_field.cpp sees it.
#pragma once

#include <string>
#include <vector>

namespace engine::text_field_window {

struct Key {
  enum Kind { Text, Backspace, Return } kind;
  std::string text;
};

// Starts watching; false when there is no window's event loop to watch.
bool start();
void stop();
// SDL's on-screen and IME text input follows the focus.
void set_active(bool on);
// The keys typed since the last call, in order.
std::vector<Key> take();

}  // namespace engine::text_field_window
