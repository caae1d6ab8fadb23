// The screen toolbox, all of it: direct writes into the text screen,
// keyboard and mouse, the speaker and the clock, and the core services the
// screens use with them (day-number dates, the error cell, the text helpers
// and the file services). Files that need only one part include that
// part's header instead.
#pragma once

#include "core/calendar.h"
#include "core/error_cell.h"
#include "core/file_services.h"
#include "core/text.h"
#include "screen/input.h"
#include "screen/sound_time.h"
#include "screen/toolbox_state.h"
#include "screen/video.h"
