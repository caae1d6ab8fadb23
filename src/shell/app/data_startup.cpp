#include "shell/app/data_startup.h"

#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <optional>

#include "core/error_cell.h"
#include "core/file_services.h"
#include "datastore/catalogue.h"
#include "datastore/data_lock.h"
#include "datastore/data_recovery.h"
#include "datastore/db/dbase.h"
#include "datastore/record_ops.h"
#include "domain/refrigerant_properties.h"
#include "platform/key_codes.h"
#include "platform/signals.h"
#include "screen/input.h"
#include "screen/shutdown_request.h"
#include "screen/video.h"
#include "shell/app/startup.h"

namespace kelvo {

namespace {

void ConsoleLine(const std::string& text) {
  TeletypeLine(text);
  FlushScreen();
}

int OpenDataFilesSaying(const std::function<void(const std::string&)>& say) {
  if (TakeCreationNotice()) {
    say("");
    say("Creating data files, please wait...");
  }
  return OpenDataFiles();
}

}  // namespace

int OpenDataFilesWithNotice() { return OpenDataFilesSaying(ConsoleLine); }

namespace {

// Whether the data directory (the current one) is on a read-only mount or
// may not be written by this user.
bool DirectoryReadOnly() {
  struct statvfs fs {};
  if (::statvfs(".", &fs) == 0 && (fs.f_flag & ST_RDONLY) != 0) return true;
  return ::access(".", W_OK) != 0 && (errno == EROFS || errno == EACCES);
}

// Saves reach their tables at once but are synced there only at a
// checkpoint: done once the keyboard has been quiet this long after a save.
constexpr int kQuietMsBeforeCheckpoint = 2000;

void CheckpointWhenQuiet() { DbCheckpointWhenIdle(kQuietMsBeforeCheckpoint); }

// Fills the refrigerant properties table just made. A fill that fails
// removes the table again, so that the next start makes and fills it anew.
void FillShippedProperties() {
  if (int code = FillRefrigerantProperties(ShippedRefrigerantProperties())) {
    CloseAllTables();
    DeleteFile(TableFileName(kRefrigerantProperties));
    for (int index = 1; index <= IndexCount(kRefrigerantProperties); ++index)
      DeleteFile(IndexFileName(kRefrigerantProperties, index));
    SetError(code);
  }
}

// While this copy waits for another's save: after a moment the status line
// says so (a save's wait may be given up with Esc, nothing stored), and a
// request to end (a signal) gives any wait up. Other keys stay for later.
constexpr int kSayWaitingAfterMs = 300;
constexpr int kStatusRow = 25;

bool WaitForOtherCopy(int kind, int waited_ms) {
  static RegionBuffer under;
  static bool shown = false;
  if (waited_ms < 0) {
    if (shown) {
      RestoreRegion(kStatusRow, 1, kStatusRow, kScreenCols, under);
      FlushScreen();
      shown = false;
    }
    return true;
  }
  if (ShutdownRequested()) return false;
  if (!HasActiveConsole() || waited_ms < kSayWaitingAfterMs) return true;
  const bool save = kind == 0;
  if (!shown) {
    under = SaveRegion(kStatusRow, 1, kStatusRow, kScreenCols);
    ClearBox(kStatusRow, 1, kStatusRow, kScreenCols, 112);
    PrintAt(save ? "Waiting for another user's save...   Esc gives up this save" : "Waiting for another user's save...",
            kStatusRow, 2, 112);
    FlushScreen();
    shown = true;
  }
  if (!save) return true;
  Console& console = ActiveConsole();
  console.Pump(0);
  while (std::optional<int> key = console.PopKey()) {
    if (*key == key::kEsc) return false;
    PutBackKey(*key);
  }
  return true;
}

}  // namespace

DataStartup PrepareDataFiles() {
  SetIdleWork(CheckpointWhenQuiet);
  // Between two keys a copy reads the files; while it waits for one,
  // other copies may write them (and it sees what they wrote after).
  SetWaitWork(DbReadEnd, DbReadBegin);
  DbSetWaitFunction(WaitForOtherCopy);
  return PrepareDataFiles(ConsoleLine);
}

DataStartup PrepareDataFiles(const std::function<void(const std::string&)>& say) {
  InitCatalogue();
  // The repair after a crash, and the files a first run creates, when no
  // other copy works here (a copy that joins others finds the files as
  // the first of them left them).
  DirectoryAlone alone;
  std::vector<std::string> notes;
  // A request to end (a signal) ends a long replay or repair at once.
  DbSetStopCheck(ShutdownRequested);
  if (alone.held()) notes = RecoverDataFiles();
  DbSetStopCheck(nullptr);
  if (ShutdownRequested()) throw ShutdownRequest();
  std::string warning;
  if (DataDirectoryReadOnly()) {
    // Said before the main menu, and kept among the notes.
    warning =
        DirectoryReadOnly() ? "The data directory is read-only: KELVO cannot write its files here." : ReadOnlyText();
    notes.push_back(warning);
  }
  for (const std::string& note : notes) say(note);
  if (int code = SavesLeftInLog(); code != 0) {
    SetError(code);
    return {false, std::string("The saves in ") + kSaveLogFileName + " must reach the tables before KELVO can start.",
            notes, warning};
  }
  // A new directory, or one from before the leak-repair records, gets the
  // shipped refrigerant properties.
  const bool properties_missing = !FileExists(TableFileName(kRefrigerantProperties));
  OpenDataFilesSaying(say);
  if (!IsError() && properties_missing) FillShippedProperties();
  if (IsError()) {
    int code = ErrorCode();
    // A unique key that two records share keeps its index from being
    // made: say which records.
    for (int table : kEntryTables) {
      for (int index = 1; index <= IndexCount(table); ++index) {
        if (!IndexAt(table, index).unique || FileExists(IndexFileName(table, index))) continue;
        std::string shared = SharedKeysText(table, index);
        if (!shared.empty()) notes.push_back(shared);
      }
    }
    SetError(code);
    return {false, "Error " + std::to_string(code) + " occurred while creating/opening datafiles", notes, warning};
  }
  CloseAllTables();
  // The configuration and printer tables are created here when missing.
  OpenTable(kConfiguration);
  if (!IsError()) OpenTable(kPrinters);
  if (IsError()) {
    return {false, "Error " + std::to_string(ErrorCode()) + " occurred while creating/opening datafiles", notes,
            warning};
  }
  CloseAllTables();
  SetError(0);
  return {true, {}, notes, warning};
}

bool ConfigurationMissing() {
  OpenTable(kConfiguration);
  if (!IsError()) GoTop(kConfiguration);
  bool missing = ErrorCode() == err::kIndexEnd;
  CloseAllTables();
  SetError(0);
  return missing;
}

void CloseDataFilesOnExit() {
  int code = ErrorCode();
  const bool closed = CloseAllTables() == 0;
  // The run ends cleanly with the last copy to leave.
  DirectoryAlone alone;
  if (closed && alone.held()) MarkCleanShutdown();
  SetError(code);
}

}  // namespace kelvo
