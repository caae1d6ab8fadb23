#include "shell/app/program.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "datastore/data_lock.h"
#include "platform/cp437.h"
#include "platform/signals.h"
#include "platform/terminal_console.h"
#include "screen/screen_library.h"
#include "screen/support_files.h"
#include "screen/toolbox.h"
#include "shell/app/entry_modules.h"
#include "shell/app/main_menu.h"
#include "screen/shutdown_request.h"
#include "shell/app/startup.h"
#include "shell/ui/messages.h"

namespace kelvo {
namespace {

// Lines printed on the plain terminal once the screen is given back: the
// start-up messages and the exit page.
std::vector<std::string> g_after_exit;

void ConsoleLine(const std::string& text) {
  g_after_exit.emplace_back();
  g_after_exit.push_back(text);
}

std::string Utf8(std::string_view cp437) {
  std::string out;
  for (unsigned char c : cp437) AppendUtf8(out, Cp437ToUnicode(c));
  return out;
}

// The exit page stays readable after the program ends: its rows go to the
// normal screen as text.
void KeepScreenAsText(int last_row) {
  for (int r = 1; r <= last_row; ++r) {
    std::string row;
    for (int c = 1; c <= kScreenCols; ++c) row.push_back(static_cast<char>(CellChar(CellAt(r, c))));
    g_after_exit.push_back(Utf8(TrimRight(row)));
  }
}

// The main loop: menu, dispatch, exit question.
void MainLoop(int& choice) {
  ShowMouse();
  while (choice != -1) {
    int previous = choice;
    MainMenu(choice);
    WaitMouseRelease();
    if (choice >= 1 && choice <= 12) {
      if (RunMenuChoice(choice) != 0) choice = -1;
      if (choice == -1) break;  // a module's data error ends the program
      continue;
    }
    if (choice == -1) {
      if (!AskYesNo("Really want to exit the program?")) choice = previous;
    }
  }
}

void ShutDown(bool show_exit_page) {
  HideMouse();
  if (show_exit_page && ErrorCode() == 0) {
    ClearBox(1, 1, 25, 80, 7);
    ShowHelpPage(13, true);
    HideMouse();
    LocateCursor(23, 1);
    FlushScreen();
    KeepScreenAsText(22);
  }
  ExtendHandles(0);
  BlinkOn();
  ShowCursor();
}

}  // namespace

int RunProgram(int argc, char** argv) {
  SetMonochromeSwitch(HasMonochromeSwitch(argc, argv));
  if (const char* dir = std::getenv("KELVO_SUPPORT_DIR")) {
    SetSupportDirectory(dir);
  } else {
    SetSupportDirectory(KELVO_SUPPORT_DIR);
  }

  // One copy of the program per data directory: a second one touches
  // nothing and says why.
  if (!AcquireDataLock(".")) {
    std::printf("\nKELVO is already running in this directory; only one copy may work on its data.\n");
    return 1;
  }

  InstallSignalHandlers();
  std::string terminal_error;
  std::unique_ptr<TerminalConsole> terminal = TerminalConsole::Open(&terminal_error);
  if (!terminal) {
    std::printf("\nThis terminal cannot run KELVO: %s\n", terminal_error.c_str());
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
      MainLoop(choice);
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
  ShutDown(exit_page);
  FlushScreen();
  terminal->Close();
  terminal.reset();
  SetActiveConsole(nullptr);
  ReleaseDataLock();
  for (const std::string& line : g_after_exit) std::printf("%s\n", line.c_str());
  std::fflush(stdout);
  return exit_status;
}

}  // namespace kelvo
