#include "data_screens/pick_list.h"

#include <optional>
#include <string>
#include <vector>

#include "core/error_cell.h"
#include "core/text.h"
#include "datastore/catalogue.h"
#include "datastore/record_ops.h"
#include "screen/input.h"
#include "screen/video.h"
#include "shell/ui/messages.h"

namespace kelvo {
namespace {

constexpr int kListAttr = 112;
constexpr int kHighlightAttr = 15;

// One list for the whole program: reopening it for the same table and
// field starts on the page last shown.
struct ListMemory {
  int table = 0;
  int field = 0;
  std::vector<std::string> page;  // entry texts, blank-padded
  std::vector<double> numbers;    // the record of each entry (0: blank line)
  int count = 0;                  // entries on the page
  int highlighted = 1;
};
ListMemory g_list;

class PickList {
 public:
  PickList(int table, int field, int width, int height, int top, int left)
      : table_(table), field_(field), width_(width), rows_(height - 2), top_(top), left_(left) {}

  int Run();

 private:
  std::string EntryText() {
    std::string text = FieldText(table_, field_);
    return PadRight(text, static_cast<std::size_t>(width_ - 3));
  }
  bool Failed() const { return IsError(); }
  // Fills the page from the current record on; false on a data error.
  bool FillFromCurrent();
  // Positions the table on a page entry: on the first record listing its
  // text, or (exact) on the entry's own record.
  bool SeekEntry(int entry, bool exact = true);
  // The text of the record just after (forward) or before a page entry;
  // none at the end of the table or on a data error (left in the error cell).
  std::optional<std::string> Beyond(int entry, bool forward);
  void Draw();
  void Highlight(int entry, int attr);
  void MoveHighlight(int entry);
  bool Down();
  bool Up();
  bool PageDown();
  bool PageUp();
  bool Home();
  bool End();
  int EntryRow(int entry) const { return top_ + entry; }

  int table_, field_, width_, rows_, top_, left_;
};

bool PickList::FillFromCurrent() {
  g_list.page.assign(static_cast<std::size_t>(rows_), std::string(static_cast<std::size_t>(width_ - 3), ' '));
  g_list.numbers.assign(static_cast<std::size_t>(rows_), 0);
  g_list.count = 0;
  bool at_end = false;
  for (int i = 0; i < rows_; ++i) {
    if (at_end) break;
    std::string text = EntryText();
    if (Failed()) return false;
    g_list.page[static_cast<std::size_t>(i)] = text;
    g_list.numbers[static_cast<std::size_t>(i)] = RecordNumber(table_);
    g_list.count = i + 1;
    NextRecord(table_);
    if (ErrorCode() == err::kIndexEnd) {
      SetError(0);
      at_end = true;
    } else if (Failed()) {
      return false;
    }
  }
  // The entry count is the last non-blank entry.
  while (g_list.count > 0 && IsBlank(g_list.page[static_cast<std::size_t>(g_list.count - 1)])) --g_list.count;
  if (g_list.highlighted > std::max(1, g_list.count)) g_list.highlighted = std::max(1, g_list.count);
  return true;
}

bool PickList::SeekEntry(int entry, bool exact) {
  std::size_t k = static_cast<std::size_t>(entry - 1);
  std::string record = RecordWithField(table_, field_, g_list.page[k]);
  if (Failed()) return false;
  SeekRecord(table_, record);
  if (Failed() || !exact) return !Failed();
  // Entries with the same text: the seek lands on the first of them, so
  // step on to the entry's own record, or scrolling would repeat it.
  double wanted = g_list.numbers[k];
  while (wanted != 0 && RecordNumber(table_) != wanted) {
    NextRecord(table_);
    bool past = ErrorCode() == err::kIndexEnd;
    if (past) SetError(0);
    if (Failed()) return false;
    if (!past && RecordNumber(table_) == wanted) break;
    std::string text = past ? std::string() : EntryText();
    if (Failed()) return false;
    if (past || UpperCase(text) != UpperCase(g_list.page[k])) {  // keys ignore letter case
      // The entry's record is gone: settle for the first of its text.
      SeekRecord(table_, record);
      break;
    }
  }
  return !Failed();
}

void PickList::Draw() {
  for (int i = 1; i <= rows_; ++i)
    PrintAt(g_list.page[static_cast<std::size_t>(i - 1)], EntryRow(i), left_ + 2, kListAttr);
  Highlight(g_list.highlighted, kHighlightAttr);
}

void PickList::Highlight(int entry, int attr) {
  if (entry < 1 || entry > rows_) return;
  PaintAttr(EntryRow(entry), left_ + 1, EntryRow(entry), left_ + width_ - 2, attr);
  if (attr == kHighlightAttr) ParkCursor(EntryRow(entry), left_ + 1);
}

void PickList::MoveHighlight(int entry) {
  Highlight(g_list.highlighted, kListAttr);
  g_list.highlighted = entry;
  Highlight(entry, kHighlightAttr);
}

std::optional<std::string> PickList::Beyond(int entry, bool forward) {
  if (!SeekEntry(entry)) return std::nullopt;
  if (forward)
    NextRecord(table_);
  else
    PreviousRecord(table_);
  if (ErrorCode() == err::kIndexEnd) {
    SetError(0);
    return std::nullopt;
  }
  if (Failed()) return std::nullopt;
  std::string text = EntryText();
  if (Failed()) return std::nullopt;
  return text;
}

bool PickList::Down() {
  if (g_list.highlighted < g_list.count) {
    MoveHighlight(g_list.highlighted + 1);
    return true;
  }
  if (g_list.count < rows_) return true;  // the page holds the end of the table
  // Scroll by one when the table has a further record.
  std::optional<std::string> text = Beyond(g_list.count, true);
  if (!text) return !Failed();
  g_list.page.erase(g_list.page.begin());
  g_list.page.push_back(*text);
  g_list.numbers.erase(g_list.numbers.begin());
  g_list.numbers.push_back(RecordNumber(table_));
  Draw();
  return true;
}

bool PickList::Up() {
  if (g_list.highlighted > 1) {
    MoveHighlight(g_list.highlighted - 1);
    return true;
  }
  if (g_list.count == 0) return true;
  std::optional<std::string> text = Beyond(1, false);
  if (!text) return !Failed();
  g_list.page.pop_back();
  g_list.page.insert(g_list.page.begin(), *text);
  g_list.numbers.pop_back();
  g_list.numbers.insert(g_list.numbers.begin(), RecordNumber(table_));
  if (g_list.count < rows_) ++g_list.count;
  Draw();
  return true;
}

bool PickList::PageDown() {
  if (g_list.count < rows_) return true;  // not full: the end of the table is on this page
  if (!SeekEntry(g_list.count)) return false;
  NextRecord(table_);
  if (ErrorCode() == err::kIndexEnd) {
    SetError(0);
    return true;
  }
  if (Failed() || !FillFromCurrent()) return false;
  Draw();
  return true;
}

bool PickList::PageUp() {
  if (g_list.count == 0 || !SeekEntry(1)) return !Failed();
  for (int i = 0; i < rows_; ++i) {
    PreviousRecord(table_);
    if (ErrorCode() == err::kIndexEnd) {
      SetError(0);
      return Home();
    }
    if (Failed()) return false;
  }
  if (!FillFromCurrent()) return false;
  Draw();
  return true;
}

bool PickList::Home() {
  GoTop(table_);
  if (Failed()) return false;
  g_list.highlighted = 1;
  if (!FillFromCurrent()) return false;
  Draw();
  return true;
}

bool PickList::End() {
  GoBottom(table_);
  if (Failed()) return false;
  // Back up so the last page ends with the last record.
  int back = 0;
  for (; back < rows_ - 1; ++back) {
    PreviousRecord(table_);
    if (ErrorCode() == err::kIndexEnd) {
      SetError(0);
      break;
    }
    if (Failed()) return false;
  }
  if (!FillFromCurrent()) return false;
  g_list.highlighted = std::max(1, g_list.count);
  Draw();
  return true;
}

int PickList::Run() {
  bool same = g_list.table == table_ && g_list.field == field_ && !g_list.page.empty() &&
              static_cast<int>(g_list.page.size()) == rows_;
  if (same && !SeekEntry(1)) {
    // The table changed since the list was last shown: start from the top.
    if (ErrorCode() != err::kIndexEnd) {
      PressAnyKey("Error " + std::to_string(ErrorCode()) + " occurred while reading file");
      g_list = ListMemory{};
      return 0;
    }
    SetError(0);
    same = false;
  }
  if (!same) {
    GoTop(table_);
    if (ErrorCode() == err::kIndexEnd) {
      // An empty table is nothing to list, not a data error.
      SetError(0);
      PressAnyKey("No lookup records on file");
      return 0;
    }
    if (Failed()) {
      PressAnyKey("Error " + std::to_string(ErrorCode()) + " occurred while reading file");
      return 0;
    }
    g_list.highlighted = 1;
  }
  g_list.table = table_;
  g_list.field = field_;
  int code_on_error = 0;
  HideMouse();
  WindowBox(0, 1, top_, left_, top_ + rows_ + 1, left_ + width_ - 1, kListAttr, kListAttr);
  ShowMouse();
  HideCursor();
  bool ok = FillFromCurrent();
  if (ok) Draw();
  int key = 0;
  while (ok) {
    int row = 0, col = 0;
    key = GetKeyOrClick(row, col);
    ShowClock();
    if (key == key::kEnter || key == key::kEsc) break;
    switch (key) {
      case key::kDown:
        ok = Down();
        break;
      case key::kUp:
        ok = Up();
        break;
      case key::kPgDn:
        ok = PageDown();
        break;
      case key::kPgUp:
        ok = PageUp();
        break;
      case key::kHome:
        ok = Home();
        break;
      case key::kEnd:
        ok = End();
        break;
      case key::kLeftButton:
        if (col >= left_ && col <= left_ + width_ - 1) {
          if (row == top_)
            ok = PageUp();
          else if (row == top_ + rows_ + 1)
            ok = PageDown();
          else if (row > top_ && row <= top_ + rows_ && row - top_ <= g_list.count)
            MoveHighlight(row - top_);
        }
        WaitMouseRelease();
        break;
      default:
        break;
    }
  }
  if (ok && key == key::kEnter) {
    if (g_list.count == 0)
      key = key::kEsc;
    else
      ok = SeekEntry(g_list.highlighted, false);  // the first record listing that text
  }
  code_on_error = ErrorCode();
  HideMouse();
  CloseWindow();
  ShowMouse();
  if (!ok) {
    // The list is forgotten so the next call starts from the top.
    g_list = ListMemory{};
    PressAnyKey("Error " + std::to_string(code_on_error) + " occurred while reading file");
    SetError(code_on_error);
    return 0;
  }
  return key;
}

}  // namespace

int LookupList(int table, int field, int width, int height, int top, int left) {
  SetError(0);
  PickList list(table, field, width, height, top, left);
  return list.Run();
}

void ResetLookupList() { g_list = ListMemory{}; }

}  // namespace kelvo
