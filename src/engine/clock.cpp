/*
 * Reads the system's clocks for RealClock and converts between epoch seconds and calendar fields.
 * Elapsed and processor time are measured against starting points taken in the constructor, while
 * dates come from the system clock. local_date shifts the epoch by the clock's offset before the
 * UTC conversion, so it works for a virtual clock too.
 */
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

double RealClock::process_ms() const {
  return process_cpu_ms() - cpu_start_ms_;
}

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
  // tm_gmtoff is in seconds east of UTC: 19800 gives 330 minutes.
  return static_cast<int>(local.tm_gmtoff / 60);
}

// Calendar fields through std::chrono's civil calendar (proleptic Gregorian).
Date utc_date(int64_t epoch_seconds) {
  using namespace std::chrono;
  const sys_seconds t{seconds{epoch_seconds}};
  // floor, unlike a truncating cast, also finds the right day before 1970: -1 falls on 31 December
  // 1969 with 86399 seconds left, 23:59:59.
  const sys_days day = floor<days>(t);
  const year_month_day ymd{day};
  const hh_mm_ss<seconds> hms{t - day};
  Date d;
  d.year = static_cast<int>(ymd.year());
  d.month = static_cast<int>(static_cast<unsigned>(ymd.month()));
  d.day = static_cast<int>(static_cast<unsigned>(ymd.day()));
  d.hour = static_cast<int>(hms.hours().count());
  d.minute = static_cast<int>(hms.minutes().count());
  d.second = static_cast<int>(hms.seconds().count());
  d.weekday = static_cast<int>(weekday{day}.c_encoding());
  return d;
}

// Fields out of their range carry over (month 13 is January of the next year, day 0 the
// last day of the month before, hour 25 one o'clock the next day).
int64_t epoch_from_utc(const Date& d) {
  using namespace std::chrono;
  // Months vary in length, so they are added in the calendar first; days and smaller units then
  // follow as plain durations.
  const year_month ym = year{d.year} / January + months{d.month - 1};
  const sys_days first{ym / day{1}};
  const sys_seconds t = first + days{d.day - 1} + hours{d.hour} + minutes{d.minute} + seconds{d.second};
  return t.time_since_epoch().count();
}

Date local_date(const Clock& clock) {
  return utc_date(clock.epoch_seconds() + int64_t{clock.utc_offset_minutes()} * 60);
}

}  // namespace engine
