#include "shell/app/program.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "core/cp437.h"
#include "core/error_cell.h"
#include "core/file_services.h"
#include "datastore/data_lock.h"
#include "formdata/support_files.h"
#include "platform/console.h"
#include "platform/signals.h"
#include "platform/terminal_console.h"
#include "screen/input.h"
#include "screen/screen_library.h"
#include "screen/shutdown_request.h"
#include "screen/toolbox_state.h"
#include "screen/video.h"
#include "shell/app/command_line.h"
#include "shell/app/entry_modules.h"
#include "shell/app/main_menu.h"
#include "shell/app/startup.h"
#include "shell/ui/messages.h"

namespace kelvo {
namespace {

// Messages printed on the plain terminal once the screen is given back
// (the start-up messages), to standard error; and the exit page as it was
// painted, to standard output.
std::vector<std::string> g_after_exit;
std::string g_exit_page;

void ConsoleLine(const std::string& text) {
  g_after_exit.emplace_back();
  g_after_exit.push_back(text);
}

void Refuse(const std::string& text) { std::fprintf(stderr, "\n%s\n", text.c_str()); }

// The data directory, below the exit page, so that the user knows where
// the records are (the page itself only says "below").
void NameDataDirectory(int below_row) {
  std::error_code ec;
  std::string path = Utf8ToCp437(std::filesystem::current_path(ec).string());
  const std::string label = "Data directory: ";
  const std::size_t room = kScreenCols - 2 - label.size();
  if (path.size() > room) path = "..." + path.substr(path.size() - (room - 3));
  const std::string line = label + path;
  PrintAt(line, below_row, static_cast<int>(kScreenCols - line.size()) / 2 + 1, 7);
}

bool RowIsBlank(int row) {
  for (int c = 1; c <= kScreenCols; ++c) {
    const CellWord cell = CellAt(row, c);
    const std::uint8_t ch = CellChar(cell);
    if (!((ch == ' ' || ch == 0 || ch == 255) && CellAttr(cell) == 7)) return false;
  }
  return true;
}

// The exit page stays readable after the program ends: its rows, colours
// kept, are printed on the normal screen.
void KeepExitPage(const TerminalConsole& terminal) {
  int first = 1, last = kScreenRows;
  while (first <= last && RowIsBlank(first)) ++first;
  while (last >= first && RowIsBlank(last)) --last;
  if (first > last) return;
  NameDataDirectory(std::min(last + 2, kScreenRows));
  last = std::min(last + 2, kScreenRows);
  FlushScreen();
  g_exit_page = terminal.ScreenRowsAsText(first, last);
}

}  // namespace

// The main loop: menu, dispatch, exit question.
void RunMainLoop(int& choice) {
  ShowMouse();
  while (choice != -1) {
    int previous = choice;
    MainMenu(choice);
    WaitMouseRelease();
    if (choice >= 1 && choice <= 13) {
      if (RunMenuChoice(choice) != 0) choice = -1;
      if (choice == -1) break;  // a module's data error ends the program
      continue;
    }
    if (choice == -1) {
      if (!AskYesNo("Really want to exit the program?")) choice = previous;
    }
  }
}

namespace {

void ShutDown(bool show_exit_page, const TerminalConsole& terminal) {
  HideMouse();
  if (show_exit_page && ErrorCode() == 0) {
    ClearBox(1, 1, 25, 80, 7);
    ShowHelpPage(13, true);
    HideMouse();
    LocateCursor(23, 1);
    FlushScreen();
    KeepExitPage(terminal);
  }
  ExtendHandles(0);
  BlinkOn();
  ShowCursor();
}

}  // namespace

int RunProgram(int argc, char** argv) {
  const CommandLine command_line = ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  // Help, the version and a wrong command line are answered before any
  // file or directory is made.
  switch (command_line.action) {
    case CommandLine::Action::kHelp:
      std::fputs(UsageText().c_str(), stdout);
      return 0;
    case CommandLine::Action::kVersion:
      std::printf("kelvo %s\n", KELVO_VERSION);
      return 0;
    case CommandLine::Action::kRun:
      break;
  }
  if (!command_line.error.empty()) {
    std::fprintf(stderr, "kelvo: %s\n%s", command_line.error.c_str(), UsageText().c_str());
    return 2;
  }
  SetMonochromeSwitch(command_line.monochrome);
  if (const char* dir = std::getenv("KELVO_SUPPORT_DIR")) {
    SetSupportDirectory(dir);
  } else {
    SetSupportDirectory(KELVO_SUPPORT_DIR);
  }

  // A terminal that cannot show the screens is refused before anything is
  // created.
  std::string terminal_error;
  if (!TerminalConsole::CheckUsable(&terminal_error)) {
    Refuse("This terminal cannot run KELVO: " + terminal_error);
    return 1;
  }
  if (!command_line.data_directory.empty()) {
    std::error_code ec;
    std::filesystem::create_directories(command_line.data_directory, ec);
    if (ec || chdir(command_line.data_directory.c_str()) != 0) {
      Refuse("KELVO cannot use the data directory \"" + command_line.data_directory +
             "\": " + (ec ? ec.message() : std::generic_category().message(errno)));
      return 1;
    }
  }

  // Copies of the program share the data directory; while one works there
  // alone (a utility, the start-up repair) another does not start.
  if (const JoinOutcome joined = JoinDataDirectoryAs("."); !JoinRefusalText(joined).empty()) {
    Refuse(JoinRefusalText(joined));
    return 1;
  }

  InstallSignalHandlers();
  std::unique_ptr<TerminalConsole> terminal = TerminalConsole::Open(&terminal_error);
  if (!terminal) {
    LeaveDataDirectory();
    Refuse("This terminal cannot run KELVO: " + terminal_error);
    return 1;
  }
  SetActiveConsole(terminal.get());
  ResetToolboxState();

  int exit_status = 0;
  bool exit_page = false;
  try {
    StartupOutcome outcome = RunStartup(ConsoleLine);
    if (outcome.go_on) {
      int choice = outcome.choice;
      RunMainLoop(choice);
      ClearBox(1, 1, 25, 80, 7);
    }
    exit_page = outcome.exit_page;
    // Start-up that could not go on, or a data error that ended a module.
    if (!outcome.go_on || ErrorCode() != 0) exit_status = 1;
  } catch (const ShutdownRequest&) {
    // A signal asked the program to end: tables are closed below, and the
    // terminal is given back as on every other path.
    exit_status = 128 + ShutdownSignal();
  } catch (const std::exception& failure) {
    // Nothing should get here; if something does, the data files are still
    // closed in order and the terminal given back before saying what.
    g_after_exit.emplace_back();
    g_after_exit.push_back(std::string("KELVO stopped: ") + failure.what());
    exit_status = 2;
  }
  CloseDataFilesOnExit();
  if (DataLockReplaced()) {
    g_after_exit.emplace_back();
    g_after_exit.push_back(JoinRefusalText(JoinOutcome::kLockFileReplaced));
  }
  ShutDown(exit_page, *terminal);
  FlushScreen();
  terminal->Close();
  terminal.reset();
  SetActiveConsole(nullptr);
  LeaveDataDirectory();
  std::fputs(g_exit_page.c_str(), stdout);
  std::fflush(stdout);
  for (const std::string& line : g_after_exit) std::fprintf(stderr, "%s\n", line.c_str());
  return exit_status;
}

}  // namespace kelvo
