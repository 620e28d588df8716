// Time as the program sees it. Nothing reads time any other way.
#pragma once

#include <chrono>
#include <cstdint>

namespace engine {

struct Date {
  int year = 1970, month = 1, day = 1;  // month 1-12, day 1-31
  int hour = 0, minute = 0, second = 0;
  int weekday = 4;  // 0 = Sunday
};

class Clock {
 public:
  virtual ~Clock() = default;
  // Milliseconds since the runtime started (fractional: frames are 1000/30 ms).
  virtual double now_ms() const = 0;
  // Seconds since the Unix epoch, UTC.
  virtual int64_t epoch_seconds() const = 0;
  // Offset of local time from UTC, in minutes.
  virtual int utc_offset_minutes() const = 0;
  // Processor time the process has used since the runtime started, in milliseconds: it runs
  // only while the program computes, not while it waits for the next frame.
  virtual double process_ms() const = 0;
};

// The virtual clock of the headless backend: time moves only through advance.
class VirtualClock final : public Clock {
 public:
  explicit VirtualClock(int64_t start_epoch_seconds, int utc_offset_minutes = 0)
      : start_epoch_(start_epoch_seconds), utc_offset_(utc_offset_minutes) {}
  double now_ms() const override { return static_cast<double>(now_us_) / 1000.0; }
  int64_t epoch_seconds() const override { return start_epoch_ + now_us_ / 1000000; }
  int utc_offset_minutes() const override { return utc_offset_; }
  // Processor time moves only when the test moves it (frames do not move it).
  double process_ms() const override { return static_cast<double>(cpu_us_) / 1000.0; }
  void advance_process_us(int64_t us) { cpu_us_ += us; }
  void advance_us(int64_t us) { now_us_ += us; }
  int64_t now_us() const { return now_us_; }
  // Moves wall-clock time without moving the millisecond clock (a device clock change, or time
  // spent suspended, which tests model by jumping both).
  void shift_epoch(int64_t seconds) { start_epoch_ += seconds; }
  void set_utc_offset_minutes(int m) { utc_offset_ = m; }

 private:
  int64_t start_epoch_;
  int64_t now_us_ = 0;
  int64_t cpu_us_ = 0;
  int utc_offset_;
};

// The real clock of the window: a steady clock for milliseconds, the system clock for dates.
class RealClock final : public Clock {
 public:
  RealClock();
  double now_ms() const override;
  int64_t epoch_seconds() const override;
  int utc_offset_minutes() const override;
  // The process's processor-time clock.
  double process_ms() const override;

 private:
  std::chrono::steady_clock::time_point start_;
  double cpu_start_ms_ = 0;
};

Date utc_date(int64_t epoch_seconds);
Date local_date(const Clock& clock);
// Inverse of utc_date for year/month/day/hour/minute/second.
int64_t epoch_from_utc(const Date& d);

}  // namespace engine
