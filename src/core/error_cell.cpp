/*
 * Keeps the error cell in one file-local int; SetError stores only the code's signed 16-bit value.
 */
#include "core/error_cell.h"

#include <cstdint>

namespace kelvo {
namespace {
int g_error_cell = 0;
}

bool IsError() { return g_error_cell != 0; }
int ErrorCode() { return g_error_cell; }
void SetError(int code) { g_error_cell = static_cast<std::int16_t>(code); }

}  // namespace kelvo
