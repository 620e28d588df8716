/*
 * Counts frames through a runtime frame listener and rewrites a text object about once a second
 * with the count and the resident memory.
 */
#include "engine/fps_meter.h"

#include <unistd.h>

#include <fstream>
#include <string>

#include "engine/display.h"
#include "engine/runtime.h"
#include "engine/stage.h"

namespace engine {

namespace {

// Resident memory in KiB, 0 where the system does not tell.
long resident_kib() {
  std::ifstream statm("/proc/self/statm");
  long pages_total = 0, pages_resident = 0;
  if (!(statm >> pages_total >> pages_resident)) return 0;
  // With 4096-byte pages the factor is 4: 2560 pages give 10240 KiB, shown as 10 MB.
  return pages_resident * (sysconf(_SC_PAGESIZE) / 1024);
}

}  // namespace

FpsMeter::FpsMeter(Runtime& rt) : rt_(rt) {}

FpsMeter::~FpsMeter() {
  // The listener captures this, so it has to go before the meter does.
  if (listener_) rt_.remove_frame_listener(listener_);
  if (text_) text_->removeSelf();
}

void FpsMeter::show() {
  if (text_) return;
  TextOptions o;
  o.text = "fps --";
  o.fontSize = 20;
  text_ = Text::create(o);
  text_->set_anchorX(0);
  text_->set_anchorY(0);
  text_->set_x(4);
  text_->set_y(4);
  text_->setFillColor(0, 0.6, 0, 1);
  rt_.service<Stage>().root()->insert(text_);
  window_start_ms_ = rt_.now_ms();
  listener_ = rt_.add_frame_listener([this](const FrameEvent& e) { update(e.time_ms); });
}

void FpsMeter::update(double time_ms) {
  ++frames_;
  // Kept on top of what was added since.
  text_->toFront();
  // The window closes on the first frame at least 1000 ms after its start, and the next one starts
  // at that frame's time.
  if (time_ms - window_start_ms_ < 1000) return;
  text_->setText("fps " + std::to_string(frames_) + "  mem " + std::to_string(resident_kib() / 1024) + " MB");
  frames_ = 0;
  window_start_ms_ = time_ms;
}

}  // namespace engine
