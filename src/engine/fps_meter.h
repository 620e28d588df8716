// The platform's frame-rate and memory meter: a small line of text in the top-left corner,
// above everything, showing the frames of the last second and the program's resident memory.
#pragma once

#include <memory>

#include "engine/display_text.h"

namespace engine {

class Runtime;

// One per runtime: rt.service<FpsMeter>().
class FpsMeter {
 public:
  explicit FpsMeter(Runtime& rt);
  ~FpsMeter();
  FpsMeter(const FpsMeter&) = delete;
  FpsMeter& operator=(const FpsMeter&) = delete;

  // Shows the meter; showing it again changes nothing.
  void show();
  bool shown() const { return text_ != nullptr; }
  const TextPtr& text() const { return text_; }

 private:
  void update(double time_ms);

  Runtime& rt_;
  TextPtr text_;
  uint64_t listener_ = 0;
  double window_start_ms_ = 0;
  int frames_ = 0;
};

}  // namespace engine
