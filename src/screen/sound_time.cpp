// The speaker and the BIOS clock: 18.2 ticks per second from the console's
// monotonic clock (virtual in tests).
#include "screen/sound_time.h"

#include <chrono>
#include <ctime>

#include "core/calendar.h"
#include "platform/console.h"
#include "screen/video.h"

namespace kelvo {

std::uint32_t TickCount() {
  // 18.2 ticks a second = 182 ticks per 10000 ms.
  return static_cast<std::uint32_t>(ActiveConsole().NowMs() * 182 / 10000);
}

void WaitTicks(int n) {
  if (n <= 0) return;
  FlushScreen();
  Console& console = ActiveConsole();
  std::uint32_t last = TickCount();
  int changes = 0;
  while (changes < n) {
    // Sleep until about the next tick boundary.
    std::uint64_t now = console.NowMs();
    std::uint64_t next_tick_ms = (static_cast<std::uint64_t>(last) + 1) * 10000 / 182 + 1;
    console.Sleep(next_tick_ms > now ? static_cast<int>(next_tick_ms - now) : 1);
    std::uint32_t t = TickCount();
    if (t != last) {
      changes += static_cast<int>(t - last);
      last = t;
    }
  }
}

void Tone(int frequency_hz, int ticks) {
  if (frequency_hz < 37) return;
  ActiveConsole().Beep(frequency_hz);
  WaitTicks(ticks);
}

int Today() {
  // Asked once per report page: the day is worked out once per second.
  static std::time_t cached_time = -1;
  static int cached_day = 1;
  std::time_t t = std::time(nullptr);
  if (t == cached_time) return cached_day;
  std::tm local{};
  localtime_r(&t, &local);
  char text[40];
  std::snprintf(text, sizeof text, "%02d-%02d-%04d", local.tm_mon + 1, local.tm_mday, local.tm_year + 1900);
  int day = TextToDay(text);
  cached_time = t;
  cached_day = day == kBadDay ? 1 : day;
  return cached_day;
}

TimeOfDay Now() {
  std::time_t t = std::time(nullptr);
  std::tm local{};
  localtime_r(&t, &local);
  return {local.tm_hour, local.tm_min, local.tm_sec};
}

}  // namespace kelvo
