/*
 * Drives the whole program through a headless console with seeded random input and checks its data
 * files after every change. RunRandomSession builds a scratch tree, points the printer ports at
 * scratch files, moves into the data directory, runs start-up and then runs the main loop again
 * and again. Driver::Arm queues Step for the program's next input poll; each Step checks the data
 * if its signature changed, sends one input or a whole form entry, and arms itself again.
 * Invariants keeps the listing of files outside the data directory and the last refrigerant
 * levels, and a failure or the end of the run throws RunStopped out through the program to
 * RunRandomSession.
 */
#include "robust/random_session.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <system_error>

#include "core/error_cell.h"
#include "core/text.h"
#include "datastore/catalogue.h"
#include "datastore/data_recovery.h"
#include "datastore/db/dbase.h"
#include "domain/quantity.h"
#include "domain/transaction_rules.h"
#include "formdata/support_files.h"
#include "platform/headless_console.h"
#include "platform/key_codes.h"
#include "screen/input.h"
#include "screen/toolbox_state.h"
#include "screen/video.h"
#include "shell/app/program.h"
#include "shell/app/startup.h"

namespace kelvo::robust {
namespace fs = std::filesystem;
namespace {

// Ends the run from inside the program's input poll; not a std::exception,
// so that no screen's handler takes it for one of its own.
struct RunStopped {};

// Strips spaces from both ends; a text of spaces alone gives an empty string.
std::string Trim(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  std::size_t first = s.find_first_not_of(' ');
  return first == std::string::npos ? std::string() : s.substr(first);
}

// ---- Invariants -------------------------------------------------------------

struct TypeLevel {
  Quantity offset;         // level minus what the records imply
  std::string count_date;  // date of the latest count, empty when none
};

class Invariants {
 public:
  // The listing of files outside the data directory is taken once here, and every later
  // CheckOutside compares against it.
  Invariants(fs::path scratch, fs::path data, std::set<fs::path> printer_files)
      : scratch_(std::move(scratch)), data_(std::move(data)), printer_files_(std::move(printer_files)) {
    outside_ = OutsideListing();
  }

  // Name, size and time of every table and index: changes when any record
  // operation or utility wrote.
  std::string DataSignature() const {
    // Only .DBF and .NDX files count, matched in any case; a size or time that cannot be read does
    // not stop the listing.
    std::ostringstream out;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(data_, ec)) {
      std::string ext = UpperCase(entry.path().extension().string());
      if (ext != ".DBF" && ext != ".NDX") continue;
      std::error_code e2;
      auto size = entry.file_size(e2);
      auto time = entry.last_write_time(e2).time_since_epoch().count();
      out << entry.path().filename().string() << ' ' << size << ' ' << time << '\n';
    }
    return out.str();
  }

  // Empty when everything holds; otherwise what does not. The refrigerant
  // screen may set a level by hand: its saves take the levels as they are.
  std::string Check(bool refrigerant_screen) {
    // The program's error code is saved and restored so that the reads made by the checks leave
    // its state as it was.
    const int saved = ErrorCode();
    // The indexes are checked first; the levels are read only when every table agrees with its
    // indexes, and the outside listing last.
    std::string failure = CheckIndexes();
    if (failure.empty()) failure = CheckLevels(refrigerant_screen);
    if (failure.empty()) failure = CheckOutside();
    SetError(saved);
    return failure;
  }

  std::string CheckOutside() {
    // Reports a file that is new, one whose size or time changed, and one that has gone, in that
    // order.
    std::map<fs::path, std::string> now = OutsideListing();
    for (const auto& [path, stamp] : now) {
      auto was = outside_.find(path);
      if (was == outside_.end()) return "a file was written outside the data directory: " + path.string();
      if (was->second != stamp) return "a file outside the data directory was changed: " + path.string();
    }
    for (const auto& [path, stamp] : outside_)
      if (!now.count(path)) return "a file outside the data directory was removed: " + path.string();
    return {};
  }

 private:
  std::map<fs::path, std::string> OutsideListing() const {
    std::map<fs::path, std::string> listing;
    std::error_code ec;
    // Walks the whole scratch tree but never descends into the data directory; the printer files
    // are left out because reports write to them.
    for (auto it = fs::recursive_directory_iterator(scratch_, ec); it != fs::recursive_directory_iterator();
         it.increment(ec)) {
      if (ec) break;
      if (it->path() == data_) {
        it.disable_recursion_pending();
        continue;
      }
      if (printer_files_.count(it->path())) continue;
      std::error_code e2;
      // A directory is stamped "dir", so only its existence is compared, not its time.
      std::string stamp = it->is_directory(e2) ? "dir"
                                               : std::to_string(it->file_size(e2)) + " " +
                                                     std::to_string(it->last_write_time(e2).time_since_epoch().count());
      listing[it->path()] = stamp;
    }
    return listing;
  }

  std::string CheckIndexes() {
    // Tables are numbered 1 to kTableCount; a nonzero code means the table could not be read at
    // all, which is reported before any disagreement.
    for (int table = 1; table <= kTableCount; ++table) {
      bool agrees = true;
      if (int code = TableAgreesWithIndexes(table, agrees))
        return TableFileName(table) + " cannot be read (code " + std::to_string(code) + ")";
      if (!agrees) return TableFileName(table) + " disagrees with its indexes";
    }
    return {};
  }

  // The fields (1 first, raw) of the live records of a table, read on a
  // handle of its own, or nothing when it cannot be read.
  using Fields = std::vector<std::string>;
  // A table with no file yet gives an empty list, not a failure. The read-only handle of its own
  // leaves the program's open handles where they are.
  static std::optional<std::vector<Fields>> Live(int table) {
    std::vector<Fields> records;
    if (!fs::exists(TableFileName(table))) return records;
    int handle = 0;
    if (DbOpen(handle, TableFileName(table), kDbReadOnly) != 0) return std::nullopt;
    double count = 0;
    int field_count = 0;
    bool ok = DbRecordCount(handle, count) == 0 && DbFieldCount(handle, field_count) == 0;
    std::string record;
    for (double n = 1; ok && n <= count; ++n) {
      if (DbReadRecord(handle, n, record) != 0) {
        ok = false;
        break;
      }
      // Records marked '*' are deleted in dBASE and are skipped, as are empty reads.
      if (record.empty() || record[0] == '*') continue;
      // Slot 0 is unused so that field numbers index the vector directly.
      Fields fields(static_cast<std::size_t>(field_count) + 1);
      for (int f = 1; f <= field_count && ok; ++f)
        ok = DbGetField(handle, f, "", fields[static_cast<std::size_t>(f)], record) == 0;
      records.push_back(std::move(fields));
    }
    DbClose(handle);
    // A failed read of any record or field discards the whole list, so a half-read table is never
    // checked.
    if (!ok) return std::nullopt;
    return records;
  }

  // A field beyond the record gives an empty text, which Number turns into zero.
  static std::string Field(const Fields& fields, int field) {
    return static_cast<std::size_t>(field) < fields.size() ? fields[static_cast<std::size_t>(field)] : std::string();
  }
  static Quantity Number(const Fields& fields, int field) {
    return Quantity::FromText(Field(fields, field)).value_or(Quantity());
  }

  // Works out the level each type's records imply and compares its offset from the stored level
  // with the offset of the last check.
  std::string CheckLevels(bool refrigerant_screen) {
    auto refrigerants = Live(kRefrigerants);
    auto counts = Live(kPhysicalInventories);
    if (!refrigerants || !counts) return "a refrigerant or inventory table cannot be read";
    // The latest count of each type.
    std::map<std::string, std::pair<std::string, Quantity>> latest;  // type -> (date, actual)
    for (const Fields& r : *counts) {
      std::string type = Trim(Field(r, kInventoryTypeField));
      std::string date = Field(r, kInventoryDateField);
      auto& slot = latest[type];
      // The latest count is chosen by comparing the raw date texts; its actual amount is field 5.
      if (slot.first.empty() || date > slot.first) slot = {date, Number(r, 5)};
    }
    std::map<std::string, Quantity> implied;
    // Types without a count start from zero, since the map gives a default Quantity.
    for (const auto& [type, count] : latest) implied[type] = count.second;
    for (const TransactionKind* kind : {&kAcquisitionKind, &kDisposalKind, &kJobUsageKind}) {
      auto records = Live(kind->table);
      if (!records) return TableFileName(kind->table) + " cannot be read";
      for (const Fields& r : *records) {
        std::string type = Trim(Field(r, kind->type_field));
        std::string date = Field(r, kind->date_field);
        auto count = latest.find(type);
        // A movement dated on or before the latest count is already inside that count and is
        // skipped.
        if (count != latest.end() && date <= count->second.first) continue;  // closed
        Quantity amount = Number(r, kind->amount_field);
        // Each kind adds or takes away its amount by its sign. For example, a count of 100 and a
        // later acquisition of 20 imply 120; a stored level of 125 gives an offset of 5.
        implied[type] += kind->sign > 0 ? amount : -amount;
      }
    }
    std::map<std::string, TypeLevel> now;
    std::string failure;
    for (const Fields& r : *refrigerants) {
      std::string type = Trim(Field(r, kRefrigerantTypeField));
      auto level = Quantity::FromText(Field(r, kRefrigerantLevelField));
      if (!level) return "the level of " + type + " is not a number";
      // The offset, not the level, is compared between checks, so a type with an offset from
      // before keeps it as long as each saved movement changes the level by its own amount.
      TypeLevel entry{*level - implied[type], latest.count(type) ? latest[type].first : std::string()};
      now[type] = entry;
      auto was = levels_.find(type);
      // The refrigerant screen, a type not seen before and the types after the first failure are
      // recorded but not compared.
      if (refrigerant_screen || was == levels_.end() || !failure.empty()) continue;
      if (entry.count_date != was->second.count_date) {
        // A newer count sets the level to what was counted plus what moved
        // after its date; a count taken away (or restored older) leaves a
        // level that only the history before it explains.
        if (entry.count_date > was->second.count_date && !entry.offset.IsZero())
          failure = "the level of " + type + " is " + level->Plain(2) + " after the count of " + entry.count_date +
                    ", its records imply " + implied[type].Plain(2);
      } else if (!(entry.offset == was->second.offset)) {
        // With the same count as before, the offset must not change: in the example, an
        // acquisition of 10 must take the level from 125 to 135; a level of 140 moves it by 5.
        failure = "the level of " + type + " moved by " + (entry.offset - was->second.offset).Plain(2) +
                  " more than its records";
      }
    }
    // The levels are replaced even when a failure was found, so the next check compares with what
    // is now on file.
    levels_ = std::move(now);
    return failure;
  }

  fs::path scratch_, data_;
  std::set<fs::path> printer_files_;
  std::map<fs::path, std::string> outside_;
  std::map<std::string, TypeLevel> levels_;
};

// ---- Inputs -----------------------------------------------------------------

// Every key of the PC key set the program knows.
std::vector<int> AllKeys() {
  // Named keys, then ten function-key codes counting down from each of kF1, kShiftF1, kCtrlF1 and
  // kAltF1, the Alt letters, the control codes 1 to 31 and 127.
  std::vector<int> keys = {
      key::kBackspace, key::kTab,      key::kEnter,     key::kEsc,     key::kShiftTab, key::kHome,     key::kUp,
      key::kPgUp,      key::kLeft,     key::kRight,     key::kEnd,     key::kDown,     key::kPgDn,     key::kIns,
      key::kDel,       key::kCtrlLeft, key::kCtrlRight, key::kCtrlEnd, key::kCtrlPgDn, key::kCtrlHome, key::kCtrlPgUp,
      key::kCtrlUp,    key::kCtrlDown, key::kCtrlIns,   key::kCtrlDel, key::kAltHome,  key::kAltUp,    key::kAltPgUp,
      key::kAltLeft,   key::kAltRight, key::kAltEnd,    key::kAltDown, key::kAltPgDn,  key::kAltIns,   key::kAltDel,
      key::kF11,       key::kF12};
  for (int f = 0; f < 10; ++f) {
    keys.push_back(key::kF1 - f);
    keys.push_back(key::kShiftF1 - f);
    keys.push_back(key::kCtrlF1 - f);
    keys.push_back(key::kAltF1 - f);
  }
  for (char c : std::string("abcdefghijklmnopqrstuvwxyz0123456789-=[];'`\\,./")) keys.push_back(key::AltLetter(c));
  for (int c = 1; c < 32; ++c) keys.push_back(c);
  keys.push_back(127);
  return keys;
}

// Typed characters: printable ASCII without the path separator (so that a
// report file name stays in the data directory), and the CP437 high half.
std::string TypedAlphabet() {
  // Leaving out '/' keeps a typed report name from reaching a path outside the data directory;
  // high characters are added by RandomInput itself.
  std::string chars;
  for (int c = 32; c < 127; ++c)
    if (c != '/') chars.push_back(static_cast<char>(c));
  return chars;
}

class Driver {
 public:
  Driver(HeadlessConsole& console, std::uint64_t seed, Invariants& invariants, RandomRunResult& result,
         std::uint64_t max_inputs, double max_seconds)
      : console_(console),
        rng_(seed),
        invariants_(invariants),
        result_(result),
        max_inputs_(max_inputs),
        max_seconds_(max_seconds),
        all_keys_(AllKeys()),
        alphabet_(TypedAlphabet()),
        start_(std::chrono::steady_clock::now()) {
    // The baseline signature; Step runs a full check only when the data files differ from it.
    signature_ = invariants_.DataSignature();
  }

  // The next poll decides the next input.
  void Arm() {
    // The callback runs at the program's next input poll, and Step calls Arm again on every path,
    // so a step is always waiting.
    console_.Then([this] { Step(); });
  }

  // After the program's own return to the main menu, or at the end.
  void CheckNow(const char* where) {
    // Unlike Step, this checks whether or not the signature changed, and always with the
    // refrigerant screen treated as closed.
    ++result_.checks;
    std::string failure = invariants_.Check(false);
    signature_ = invariants_.DataSignature();
    if (!failure.empty()) Fail(std::string(where) + ": " + failure);
  }

  bool Stopped() const { return stopped_; }

 private:
  // Uniform over 0 to n - 1; n must be at least 1. The seeded generator makes the same seed draw
  // the same choices.
  int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
  bool Chance(int percent) { return Pick(100) < percent; }

  // Find gives row 0 when the text is not on the screen.
  bool Shows(std::string_view text) const { return console_.Find(text).first != 0; }

  void Fail(const std::string& what) {
    result_.failure = what;
    stopped_ = true;
    // Thrown from inside a poll callback, it unwinds through the running screens to
    // RunRandomSession.
    throw RunStopped{};
  }

  // What the screen is, for the count of screens reached: the title row
  // without clock digits, and any message box's text.
  std::string ScreenName() const {
    std::string name;
    // The first nonblank text of rows 1 and 2, up to column 68.
    for (int row = 1; row <= 2 && name.empty(); ++row) name = Trim(console_.Text(row, 1, 68));
    std::string cleaned;
    for (char c : name) {
      unsigned char u = static_cast<unsigned char>(c);
      // Digits and high characters are dropped and runs of spaces become one, so "Job Usage
      // 09:15" counts as "Job Usage :" at any time of day.
      if (u >= 128 || (c >= '0' && c <= '9')) continue;
      cleaned.push_back(c);
    }
    std::string out;
    bool space = false;
    for (char c : cleaned) {
      if (c == ' ') {
        space = true;
        continue;
      }
      if (space && !out.empty()) out.push_back(' ');
      space = false;
      out.push_back(c);
    }
    // A question or message box gets its own name, so it counts as a separate screen and FillEntry
    // leaves it alone.
    if (Shows("Really want"))
      out += " [question]";
    else if (Shows("Press any key"))
      out += " [message]";
    return out;
  }

  void Step() {
    // The screen is flushed first so that every Shows and Find below reads what the program has
    // drawn.
    FlushScreen();
    const bool at_main_menu = Shows("Kelvo Manager Main Menu");
    const bool refrigerant_screen = Shows("Current Level:") && Shows("Supplier Phone:");
    ++result_.screens[ScreenName()];
    std::string signature = invariants_.DataSignature();
    // A change in any table or index file size or time means a record was written, so the books
    // are checked now.
    if (signature != signature_) {
      ++result_.checks;
      std::string failure = invariants_.Check(refrigerant_screen);
      signature_ = invariants_.DataSignature();
      if (!failure.empty()) Fail(failure);
    } else if (result_.inputs % 256 == 0) {
      std::string failure = invariants_.CheckOutside();
      if (!failure.empty()) Fail(failure);
    }
    // A max_seconds of 0 sets no time limit.
    if (result_.inputs >= max_inputs_ ||
        (max_seconds_ > 0 &&
         std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count() > max_seconds_)) {
      stopped_ = true;
      throw RunStopped{};
    }
    // While a button is held, each poll sends only an idle tick, and a release once the count of
    // polls runs out.
    if (held_) {
      // A held button is let go after a few polls.
      if (--hold_polls_ <= 0) {
        held_ = false;
        Send("release", [this] { console_.Release(); });
      } else {
        Send("idle", [this] { console_.Idle(1); });
      }
      return Arm();
    }
    if (Shows("Really want to exit the program?")) {
      // The exit is refused nine times out of ten so the run mostly stays in the program.
      int k = Chance(90) ? 'n' : 'y';
      SendKey(k);
      return Arm();
    }
    if (at_main_menu && Chance(60)) {
      MainMenuChoice();
      return Arm();
    }
    const int cursor_row = console_.Cursor().row;
    const auto output = console_.Find("Output To:");
    // Half the time a report's destination is replaced: Home, 40 Deletes, one of the names (SCREEN
    // twice as likely), then F10 to run it.
    if (output.first != 0 && output.first == cursor_row && Chance(50)) {
      static const char* kOutputs[] = {"SCREEN", "SCREEN", "PRINTER", "REPORT.TXT", "R", "LIST.PRN"};
      SendKey(key::kHome);
      for (int i = 0; i < 40; ++i) SendKey(key::kDel);
      SendText(kOutputs[Pick(6)]);
      SendKey(key::kF10);
      return Arm();
    }
    // FillEntry sends nothing when it returns false, so a random input follows instead.
    if (Chance(5) && FillEntry(ScreenName())) return Arm();
    RandomInput();
    Arm();
  }

  // Now and then a whole entry that a screen takes, so that saves (and the
  // refusals of closed records) happen often among the random keys: F1,
  // then the fields the way a user types them, then F10.
  bool FillEntry(const std::string& screen) {
    // Report screens and screens showing a question or message box take no entry.
    if (screen.find("Report") != std::string::npos || screen.find('[') != std::string::npos) return false;
    static const char* kTypes[] = {"R-12", "R-22", "R-502", "R-410A"};
    const std::string type = kTypes[Pick(4)];
    char date[48], amount[48], second[48], invoice[48];
    // Month 01 to 12 and day 01 to 28, so every date exists in any month; the year is 1993 or
    // 1994.
    std::snprintf(date, sizeof date, "%02d%02d", 1 + Pick(12), 1 + Pick(28));
    const std::string year = std::to_string(1993 + Pick(2));
    std::snprintf(amount, sizeof amount, "%d.%02d", Pick(1000), Pick(100));
    std::snprintf(second, sizeof second, "%d.%02d", Pick(1000), Pick(100));
    std::snprintf(invoice, sizeof invoice, "I%05d", Pick(3000));
    // Types the month and day, moves back two places, then types the four-digit year.
    auto type_date = [&] {
      SendText(std::string(date, 2));
      SendText(std::string(date + 2, 2));
      SendKey(key::kLeft);
      SendKey(key::kLeft);
      SendText(year);
    };
    // Pads with spaces to the field width so the typed text covers whatever the field held.
    auto type_over = [&](const std::string& text, int width) {
      std::string padded = text;
      padded.resize(static_cast<std::size_t>(width), ' ');
      SendText(padded);
    };
    auto tabs = [&](int n) {
      for (int i = 0; i < n; ++i) SendKey(key::kTab);
    };
    // Each sequence starts a new record with F1 and moves through that screen's fields with Tabs;
    // the counts follow each form's field order.
    if (screen.find("Refrigerant Acquisitions") != std::string::npos ||
        screen.find("Refrigerant Disposal") != std::string::npos) {
      SendKey(key::kF1);
      SendText(invoice);
      tabs(1);
      type_date();
      type_over(type, 30);
      SendText(amount);
    } else if (screen.find("Job Usage") != std::string::npos) {
      SendKey(key::kF1);
      SendText(invoice);
      tabs(1);
      type_date();
      tabs(8);
      type_over(type, 30);
      SendText(amount);
      tabs(1);
      SendText(second);
    } else if (screen.find("Physical Inventory") != std::string::npos) {
      SendKey(key::kF1);
      type_date();
      type_over(type, 30);
      tabs(2);
      SendText(amount);
    } else if (screen.find("Refrigerants") != std::string::npos && screen.find("Search") == std::string::npos) {
      SendKey(key::kF1);
      SendText(type);
      tabs(9);
      SendText(amount);
    } else {
      return false;
    }
    SendKey(key::kF10);
    return true;
  }

  void MainMenuChoice() {
    // One hot letter for each of the twelve menu items, in item order.
    static const char kHot[] = "rjadievctyfs";
    int item = Pick(12);
    switch (Pick(3)) {
      case 0:
        SendKey(kHot[item]);
        break;
      case 1: {
        // Items 0 to 5 form the left column and 6 to 11 the right, two rows apart from row 5: item
        // 7 is clicked at row 7, column 51.
        int row = 5 + (item % 6) * 2, col = item < 6 ? 20 : 51;
        Send("click " + std::to_string(row) + "," + std::to_string(col), [=, this] { console_.Click(row, col); });
        break;
      }
      default:
        // Up to five moves with Down or Right, then Enter on whatever item is highlighted.
        for (int i = Pick(6); i > 0; --i) SendKey(Chance(50) ? key::kDown : key::kRight);
        SendKey(key::kEnter);
    }
  }

  void RandomInput() {
    // Out of 1000: 150 field values, 230 typed text, 100 field moves, 160 form keys, 30 Esc, 190
    // any key, 140 mouse.
    int roll = Pick(1000);
    if (roll < 150) {  // a value that a field takes: a type, a date, an amount, a name, a switch
      static const char* kWords[] = {"R-12", "R-22", "R-502",    "R-410A", "r-2",      "12.5",
                                     "100",  "0",    "-5",       "99999",  "7.25",     "Y",
                                     "N",    "ACME", "Cold Air", "SCREEN", "J. Smith", "5551234567"};
      if (Chance(35)) {
        char date[48];
        // A full MMDDYYYY date with the year from 1990 to 2029.
        std::snprintf(date, sizeof date, "%02d%02d%04d", 1 + Pick(12), 1 + Pick(28), 1990 + Pick(40));
        SendText(date);
      } else {
        SendText(kWords[Pick(static_cast<int>(std::size(kWords)))]);
      }
      if (Chance(50)) SendKey(key::kTab);
    } else if (roll < 380) {  // typed text: digits (dates, amounts), letters, now and then high characters
      int length = 1 + Pick(9);
      std::string text;
      for (int i = 0; i < length; ++i) {
        // Each character is a digit with 40% chance, from the alphabet with 40%, from "RYNyn-."
        // with 10%, and a high character (128 to 255) with 10%.
        int kind = Pick(10);
        if (kind < 4)
          text.push_back(static_cast<char>('0' + Pick(10)));
        else if (kind < 8)
          text.push_back(alphabet_[static_cast<std::size_t>(Pick(static_cast<int>(alphabet_.size())))]);
        else if (kind < 9)
          text.push_back(static_cast<char>("RYNyn-."[Pick(7)]));
        else
          text.push_back(static_cast<char>(128 + Pick(128)));
      }
      SendText(text);
    } else if (roll < 480) {  // moving between fields
      static const int kMoves[] = {key::kTab, key::kTab, key::kEnter, key::kShiftTab, key::kUp, key::kDown};
      SendKey(kMoves[Pick(6)]);
    } else if (roll < 640) {  // the forms' own keys
      static const int kForm[] = {key::kF1,  key::kF2,  key::kF3,  key::kF4,   key::kF8,   key::kF8,
                                  key::kF10, key::kF10, key::kF10, key::kPgUp, key::kPgDn, key::kAltH,
                                  'y',       'n',       ' ',       key::kEnter};
      SendKey(kForm[Pick(16)]);
    } else if (roll < 670) {
      SendKey(key::kEsc);
    } else if (roll < 860) {  // any key at all
      SendKey(all_keys_[static_cast<std::size_t>(Pick(static_cast<int>(all_keys_.size())))]);
    } else {  // the mouse: presses, holds and releases anywhere
      // Button 1 with 85% chance, otherwise 2 or 3; in 30% of cases the row is moved to 24 or 25.
      int row = 1 + Pick(25), col = 1 + Pick(80), button = 1 + (Chance(85) ? 0 : 1 + Pick(2));
      if (Chance(30)) {  // near the status bar, where the buttons are
        row = 24 + Pick(2);
      }
      int what = Pick(10);
      std::string where = std::to_string(row) + "," + std::to_string(col) + " b" + std::to_string(button);
      // Six in ten a click, three in ten a press held for 1 to 6 polls, one in ten a bare release.
      if (what < 6) {
        Send("click " + where, [=, this] { console_.Click(row, col, button); });
      } else if (what < 9) {
        Send("press " + where, [=, this] { console_.Press(row, col, button); });
        held_ = true;
        hold_polls_ = 1 + Pick(6);
      } else {
        Send("release", [this] { console_.Release(); });
      }
    }
  }

  // Every input is counted and its label recorded in the order sent, which is what a failure
  // prints for replay.
  void Send(std::string what, const std::function<void()>& push) {
    push();
    ++result_.inputs;
    result_.inputs_sent.push_back(std::move(what));
  }
  void SendKey(int code) {
    // Keys are counted apart from inputs; SendText sends each character as its own key.
    ++result_.keys;
    Send("key " + std::to_string(code), [=, this] { console_.Key(code); });
  }
  void SendText(const std::string& text) {
    for (unsigned char c : text) SendKey(c);
  }

  HeadlessConsole& console_;
  std::mt19937_64 rng_;
  Invariants& invariants_;
  RandomRunResult& result_;
  std::uint64_t max_inputs_;
  double max_seconds_;
  std::vector<int> all_keys_;
  std::string alphabet_;
  std::chrono::steady_clock::time_point start_;
  std::string signature_;
  bool held_ = false;
  int hold_polls_ = 0;
  bool stopped_ = false;
};

}  // namespace

std::string RandomRunResult::Summary() const {
  std::ostringstream out;
  out << "inputs " << inputs << ", keys " << keys << ", data changes checked " << checks << ", main loop restarts "
      << restarts << ", screens reached " << screens.size();
  out << ", records written per table (live and deleted):";
  // One count per table, read from the record count in each file header, so deleted records are
  // included.
  for (std::uint64_t n : records_on_file) out << ' ' << n;
  if (!failure.empty()) out << "\nFAILED: " << failure;
  return out.str();
}

std::uint64_t SeedFromEnvironment(std::uint64_t fallback) {
  const char* text = std::getenv("KELVO_RANDOM_SEED");
  // An unset or empty variable gives the fallback; text that is not a number parses as 0.
  return text && *text ? std::strtoull(text, nullptr, 10) : fallback;
}

std::uint64_t InputsFromEnvironment(std::uint64_t fallback_inputs) {
  const char* text = std::getenv("KELVO_RANDOM_INPUTS");
  // Same rule as SeedFromEnvironment: unset or empty gives the fallback.
  return text && *text ? std::strtoull(text, nullptr, 10) : fallback_inputs;
}

RandomRunResult RunRandomSession(const RandomRunOptions& options) {
  RandomRunResult result;
  const fs::path data = options.scratch / "data";
  fs::create_directories(data);
  // The support files are copied over any old copies so that each run starts from the same files.
  for (const char* name : {"KELVO.QSL", "KELVO.QFL", "KELVO.HLP"})
    fs::copy_file(options.support_dir / name, data / name, fs::copy_options::overwrite_existing);
  // The printer ports write to files of the scratch directory, never to a
  // spooler.
  std::set<fs::path> printer_files;
  // Each of ports 1 to 9 gets an empty file in the scratch directory; the Invariants listing skips
  // exactly these files.
  for (int port = 1; port <= 9; ++port) {
    fs::path file = options.scratch / ("LPT" + std::to_string(port) + ".OUT");
    std::ofstream(file).flush();
    printer_files.insert(file);
    setenv(("KELVO_LPT" + std::to_string(port)).c_str(), file.c_str(), 1);
  }
  const fs::path old_dir = fs::current_path();
  // The program opens its tables by name relative to the working directory, which is why this must
  // come before any table is read.
  fs::current_path(data);

  HeadlessConsole console;
  SetActiveConsole(&console);
  ResetToolboxState();
  MouseReset();
  SetSupportDirectory(options.support_dir.string());

  // The invariants are built after the scratch files exist, so their outside listing already holds
  // the printer files' folder and the support files' copies are inside the data directory.
  Invariants invariants(options.scratch, data, printer_files);
  Driver driver(console, options.seed, invariants, result, options.max_inputs, options.max_seconds);
  try {
    // The first run's configuration, then the main menu.
    console.Type("Random Refrigeration").Key(key::kF10);
    StartupOutcome outcome = RunStartup([](const std::string&) {});
    if (!outcome.go_on) {
      result.failure = "start-up did not reach the main menu";
    } else {
      int choice = outcome.choice;
      // Armed once; every Step arms the next, through each restart of the main loop.
      driver.Arm();
      while (!driver.Stopped()) {
        RunMainLoop(choice);
        // The exit was confirmed, or a module ended the program: check and
        // go on from the main menu.
        driver.CheckNow("after the main loop ended");
        ++result.restarts;
        if (ErrorCode() != 0) SetError(0);
        // After a restart the main loop starts again from the main menu with no item chosen.
        choice = 0;
      }
    }
  } catch (const RunStopped&) {
  } catch (const HeadlessScriptEnded&) {
    if (result.failure.empty()) result.failure = "the program waited for input outside the random driver";
  } catch (const std::exception& e) {
    result.failure = std::string("the program threw: ") + e.what();
  }
  SetError(0);
  // The files are closed before the last check so that it reads what was finally written.
  CloseDataFilesOnExit();
  if (result.failure.empty()) {
    // Fail throws RunStopped here too, which only ends the check once the failure is recorded.
    try {
      driver.CheckNow("at the end");
    } catch (const RunStopped&) {
    }
  }
  for (int table = 1; table <= kTableCount; ++table) {
    int handle = 0;
    double count = 0;
    // A table that is missing or cannot be opened is counted as 0.
    if (fs::exists(TableFileName(table)) && DbOpen(handle, TableFileName(table), kDbReadOnly) == 0) {
      DbRecordCount(handle, count);
      DbClose(handle);
    }
    result.records_on_file.push_back(static_cast<std::uint64_t>(count));
  }
  SetActiveConsole(nullptr);
  // The working directory is restored; the KELVO_LPT variables stay set for the rest of the
  // process.
  fs::current_path(old_dir);
  return result;
}

}  // namespace kelvo::robust
