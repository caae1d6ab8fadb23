// The speaker, the 18.2-per-second tick clock, and today's date and time.
#pragma once

#include <cstdint>

namespace kelvo {

void Tone(int frequency_hz, int ticks);
void WaitTicks(int n);
std::uint32_t TickCount();

// Today's date from the system clock as a day number, and the time of day.
int Today();
struct TimeOfDay {
  int hour = 0, minute = 0, second = 0;
};
TimeOfDay Now();

}  // namespace kelvo
