#include "engine/clock.h"

#include <ctime>

namespace engine {

namespace {
double process_cpu_ms() {
  std::timespec ts{};
  if (clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts) != 0) return 0;
  return static_cast<double>(ts.tv_sec) * 1000.0 + static_cast<double>(ts.tv_nsec) / 1e6;
}
}  // namespace

RealClock::RealClock() : start_(std::chrono::steady_clock::now()), cpu_start_ms_(process_cpu_ms()) {}

double RealClock::process_ms() const { return process_cpu_ms() - cpu_start_ms_; }

double RealClock::now_ms() const {
  auto d = std::chrono::steady_clock::now() - start_;
  return std::chrono::duration<double, std::milli>(d).count();
}

int64_t RealClock::epoch_seconds() const {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

int RealClock::utc_offset_minutes() const {
  std::time_t t = std::time(nullptr);
  std::tm local{};
  localtime_r(&t, &local);
  return static_cast<int>(local.tm_gmtoff / 60);
}

// Civil-from-days (proleptic Gregorian), exact for every int64 day count in range.
Date utc_date(int64_t epoch_seconds) {
  int64_t days = epoch_seconds / 86400;
  int64_t rem = epoch_seconds % 86400;
  if (rem < 0) {
    rem += 86400;
    --days;
  }
  Date d;
  d.hour = static_cast<int>(rem / 3600);
  d.minute = static_cast<int>(rem % 3600 / 60);
  d.second = static_cast<int>(rem % 60);
  d.weekday = static_cast<int>(((days % 7) + 11) % 7);  // 1970-01-01 was a Thursday
  int64_t z = days + 719468;
  int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  int64_t doe = z - era * 146097;
  int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  int64_t y = yoe + era * 400;
  int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  int64_t mp = (5 * doy + 2) / 153;
  d.day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  d.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  d.year = static_cast<int>(y + (d.month <= 2 ? 1 : 0));
  return d;
}

int64_t epoch_from_utc(const Date& d) {
  int64_t y = d.year - (d.month <= 2 ? 1 : 0);
  int64_t era = (y >= 0 ? y : y - 399) / 400;
  int64_t yoe = y - era * 400;
  int64_t mp = d.month > 2 ? d.month - 3 : d.month + 9;
  int64_t doy = (153 * mp + 2) / 5 + d.day - 1;
  int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  int64_t days = era * 146097 + doe - 719468;
  return days * 86400 + d.hour * 3600 + d.minute * 60 + d.second;
}

Date local_date(const Clock& clock) {
  return utc_date(clock.epoch_seconds() + int64_t{clock.utc_offset_minutes()} * 60);
}

}  // namespace engine
