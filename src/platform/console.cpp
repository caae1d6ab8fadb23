/*
 * Keeps the one active console in a file-local pointer; ActiveConsole aborts with a message when
 * none was installed.
 */
#include "platform/console.h"

#include <cstdio>
#include <cstdlib>

namespace kelvo {
namespace {
Console* g_console = nullptr;
}

Console& ActiveConsole() {
  if (!g_console) {
    std::fputs("kelvo: no console installed\n", stderr);
    std::abort();
  }
  return *g_console;
}

void SetActiveConsole(Console* console) { g_console = console; }
bool HasActiveConsole() { return g_console != nullptr; }

}  // namespace kelvo
