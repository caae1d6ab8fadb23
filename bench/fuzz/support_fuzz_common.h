// Shared set-up of the support-file fuzzers: a headless console for the
// screen routines and a private folder for the file under test.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/headless_console.h"
#include "screen/input.h"
#include "screen/toolbox_state.h"

namespace kelvo::fuzz {

inline HeadlessConsole& Console() {
  static HeadlessConsole* console = [] {
    auto* c = new HeadlessConsole;
    SetActiveConsole(c);
    ResetToolboxState();
    MouseReset();
    return c;
  }();
  return *console;
}

// Writes the input as `name` in a folder of this process and returns the
// path without its extension.
inline std::string WriteInput(const std::uint8_t* data, std::size_t size, const std::string& ext) {
  static const std::filesystem::path dir = [] {
    auto d = std::filesystem::temp_directory_path() / ("kelvo-fuzz-" + std::to_string(getpid()));
    std::filesystem::create_directories(d);
    return d;
  }();
  const std::filesystem::path base = dir / "F";
  std::ofstream(base.string() + ext, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  return base.string();
}

}  // namespace kelvo::fuzz
