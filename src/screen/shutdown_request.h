// Thrown out of the input routines when the user's session asked the
// program to end (SIGINT, SIGTERM, SIGHUP): it unwinds to the program's
// orderly shut-down, which closes the tables and gives the terminal back.
// Input is only polled between operations, never in the middle of a file
// update, so no write is cut short by it.
#pragma once

#include <exception>

namespace kelvo {

struct ShutdownRequest : std::exception {
  const char* what() const noexcept override { return "shut-down requested"; }
};

}  // namespace kelvo
