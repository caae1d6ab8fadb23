#include "forms/form_editor.h"

#include <algorithm>
#include <string>

#include "core/error_cell.h"
#include "core/text.h"
#include "formdata/field_types.h"
#include "formdata/form_library.h"
#include "forms/calc_fields.h"
#include "screen/input.h"
#include "screen/video.h"

namespace kelvo {

void ResetHelpPopup();  // help_popup.cpp

namespace {

// Working values kept between steps; one form is edited at a time.
struct Working {
  std::string entry_text;  // the current field's text when it was entered
  InputRules rules;        // the current field's input class, mask and letters
  int start_column = 1;
  int previous_cursor = 1;
  bool first_key = true;       // the next typed character replaces a number
  bool command_ended = false;  // the previous step ended with a command key
};
Working g;

std::size_t Ix(int i) { return static_cast<std::size_t>(i); }

int PageLast(const FieldTable& fields, const EditState& st) {
  if (st.first < 0 || Ix(st.first) >= fields.size()) return 0;
  int last = st.first + std::max<int>(0, fields[Ix(st.first)].position);
  return std::min(last, static_cast<int>(fields.size()) - 1);
}

bool Skips(const FieldTable& fields, int i) {
  const FieldDescriptor& d = fields[Ix(i)];
  return d.skip_flag != 0 || d.type_code == ftype::kHeader;
}

int EntryCursor(int type) { return type == ftype::kPhone ? 2 : 1; }

bool HasTextWidth(int type) { return type != ftype::kBox && type != ftype::kPushButton; }

// Moves over skip fields in the direction given, turning back at either
// end of the page: past the last field to the last one moving backward,
// before the first to the first one moving forward.
int SettleOnField(const FieldTable& fields, const EditState& st, int current, int dir) {
  const int first = st.first + 1;
  const int last = PageLast(fields, st);
  if (last < first) return first;
  for (int guard = 0; guard < 2 * (last - first + 2); ++guard) {
    if (current > last) {
      current = last;
      dir = -1;
    }
    if (current < first) {
      current = first;
      dir = 1;
    }
    if (!Skips(fields, current)) return current;
    current += dir;
  }
  return std::clamp(current, first, last);  // every field skips
}

void FitToWidth(std::string& text, const FieldDescriptor& d) {
  std::size_t width = static_cast<std::size_t>(std::max(0, d.DisplayWidth()));
  if (text.size() != width) text = PadRight(text, width);
}

void Redraw(const FieldTextTable& texts, const FieldTable& fields, int i) { ShowFields(i, i, texts, fields); }

// The last position of the run of entry positions that starts at pos.
int RunEnd(const std::string& mask, int pos, int length) {
  int end = pos;
  while (end + 1 <= length && !IsFixedPosition(mask, end + 1)) ++end;
  return end;
}

void EnterField(FieldTextTable& texts, const FieldTable& fields, EditState& st) {
  const int i = st.current_field;
  const FieldDescriptor& d = fields[Ix(i)];
  st.previous_field = static_cast<std::int16_t>(i);
  st.field_changed = 0;
  g.start_column = d.start_column;
  g.rules = InputRulesFor(d);
  std::string& text = texts[Ix(i)][kShownText];
  if (HasTextWidth(g.rules.type)) FitToWidth(text, d);
  g.entry_text = text;
  st.cursor_position = static_cast<std::int16_t>(EntryCursor(g.rules.type));
  g.first_key = true;
  g.command_ended = false;
  if (g.rules.type == ftype::kBox) BoxHook(texts, fields, st);
}

// A typed character (32..254) in field i.
void TypeCharacter(FieldTextTable& texts, const FieldTable& fields, EditState& st, int i, int key, int context) {
  std::string& text = texts[Ix(i)][kShownText];
  int c = FilterTypedChar(g.rules, key, text, st.cursor_position);
  if (c < 0) return;  // refused: dropped without a sound
  if (g.rules.type == ftype::kHook) {
    // The hook does nothing in this program; putting the character back
    // into the keyboard queue would only bring it here again forever.
    KeyHook(texts, fields, st, context);
    return;
  }
  if (g.rules.type == ftype::kPushButton || g.rules.type == ftype::kBox) return;
  const FieldDescriptor& d = fields[Ix(i)];
  FitToWidth(text, d);
  if (g.first_key && IsNumberType(g.rules.type)) {
    text.assign(text.size(), ' ');
    st.cursor_position = 1;
  }
  g.first_key = false;
  const int length = static_cast<int>(text.size());
  const int pos = st.cursor_position;
  if (pos < 1 || pos > length) return;
  if (st.insert_mode != 0) {
    int end = RunEnd(g.rules.mask, pos, length);
    for (int k = end; k > pos; --k) text[Ix(k - 1)] = text[Ix(k - 2)];
  }
  text[Ix(pos - 1)] = static_cast<char>(c);
  Redraw(texts, fields, i);
  st.field_changed = -1;
  if (g.rules.type == ftype::kLogical) {
    Recalculate(fields, texts, i, st);
    if (key == ' ') return;  // a toggle leaves the cursor where it was
  }
  st.cursor_position = static_cast<std::int16_t>(pos + 1);
}

void Backspace(FieldTextTable& texts, const FieldTable& fields, EditState& st, int i) {
  std::string& text = texts[Ix(i)][kShownText];
  const int pos = st.cursor_position - 1;
  const int length = static_cast<int>(text.size());
  if (pos >= 1 && pos <= length && !IsFixedPosition(g.rules.mask, pos)) {
    if (st.insert_mode != 0) {
      int end = RunEnd(g.rules.mask, pos, length);
      for (int k = pos; k < end; ++k) text[Ix(k - 1)] = text[Ix(k)];
      text[Ix(end - 1)] = ' ';
    } else {
      text[Ix(pos - 1)] = ' ';
    }
    Redraw(texts, fields, i);
    st.field_changed = -1;
  }
  st.cursor_position = static_cast<std::int16_t>(pos);
}

void DeleteAtCursor(FieldTextTable& texts, const FieldTable& fields, EditState& st, int i) {
  std::string& text = texts[Ix(i)][kShownText];
  const int pos = st.cursor_position;
  const int length = static_cast<int>(text.size());
  if (pos < 1 || pos > length || IsFixedPosition(g.rules.mask, pos)) return;
  int end = RunEnd(g.rules.mask, pos, length);
  for (int k = pos; k < end; ++k) text[Ix(k - 1)] = text[Ix(k)];
  text[Ix(end - 1)] = ' ';
  Redraw(texts, fields, i);
  st.field_changed = -1;
}

// The field under a click, 0 for none: the first field without skip flag
// whose rows (a box field: its rows down to its last row) and columns hold
// the click.
int FieldAt(const FieldTable& fields, const EditState& st, int row, int col) {
  const int last = PageLast(fields, st);
  for (int f = st.first + 1; f <= last; ++f) {
    const FieldDescriptor& d = fields[Ix(f)];
    if (Skips(fields, f)) continue;
    int bottom = EffectiveType(d) == ftype::kBox ? std::max<int>(d.row, d.extra_code) : d.row;
    if (row >= d.row && row <= bottom && col >= d.start_column && col <= d.end_column) return f;
  }
  return 0;
}

// Chooses, among the fields on `row` without skip flag, the last whose
// start column is not right of `col`, or the first when all lie right of
// it; 0 when the row has none.
int ChooseOnRow(const FieldTable& fields, const EditState& st, int row, int col) {
  const int last = PageLast(fields, st);
  int first_on_row = 0, chosen = 0;
  for (int f = st.first + 1; f <= last; ++f) {
    const FieldDescriptor& d = fields[Ix(f)];
    if (Skips(fields, f) || d.row != row) continue;
    if (!first_on_row) first_on_row = f;
    if (d.start_column <= col) chosen = f;
  }
  return chosen ? chosen : first_on_row;
}

std::pair<int, int> RowRange(const FieldTable& fields, const EditState& st) {
  int top = 60, bottom = 0;
  const int last = PageLast(fields, st);
  for (int f = st.first + 1; f <= last; ++f) {
    if (fields[Ix(f)].type_code == ftype::kHeader) continue;
    top = std::min<int>(top, fields[Ix(f)].row);
    bottom = std::max<int>(bottom, fields[Ix(f)].row);
  }
  return {top, bottom};
}

int CursorColumn(const FieldTable& fields, const EditState& st) {
  return fields[Ix(st.current_field)].start_column + st.cursor_position - 1;
}

bool CurrentInPage(const FieldTable& fields, const EditState& st) {
  return st.current_field > st.first && st.current_field <= PageLast(fields, st);
}

}  // namespace

void KeyHook(FieldTextTable&, const FieldTable&, EditState&, int) {}
void BoxHook(FieldTextTable&, const FieldTable&, EditState&) {}

void ResetFormEditor() {
  g = Working{};
  ResetHelpPopup();
}

void ShowFields(int first, int last, const FieldTextTable& texts, const FieldTable& fields) {
  if (first < 1) first = 1;
  if (last == 0) last = LastFieldIndex(fields);
  last = std::min<int>(last, static_cast<int>(std::min(fields.size(), texts.size())) - 1);
  for (int i = first; i <= last; ++i) {
    const FieldDescriptor& d = fields[Ix(i)];
    if (d.type_code == ftype::kHeader) continue;
    if (!HasTextWidth(EffectiveType(d))) continue;
    int width = d.DisplayWidth();
    if (width <= 0) continue;
    PrintAt(PadRight(texts[Ix(i)][kShownText], Ix(width)), d.row, d.start_column, 255);
  }
}

void PrepareForm(FieldTextTable& texts, const FieldTable& fields, EditState& st) {
  st.form_changed = 0;
  SetMouseWindow(1, 1, VideoState().rows, kScreenCols);
  st.previous_field = 0;
  if (fields.empty() || st.first < 0 || Ix(st.first) >= fields.size()) return;
  if (texts.size() < fields.size()) texts.resize(fields.size());
  if (st.current_field <= st.first) st.current_field = static_cast<std::int16_t>(st.first + 1);
  const int page_last = PageLast(fields, st);
  if (st.current_field > page_last && page_last > st.first) st.current_field = static_cast<std::int16_t>(page_last);

  std::string& buffer = FormBuffer(texts);
  if (buffer.empty()) {
    int total = fields[Ix(st.first)].row;
    const int last_all = LastFieldIndex(fields);
    for (int i = 1; i <= last_all; ++i)
      if (fields[Ix(i)].type_code != ftype::kHeader)
        total = std::max(total, fields[Ix(i)].position + fields[Ix(i)].length - 1);
    buffer.assign(Ix(std::max(0, total)), ' ');
  }
  const int last = std::min<int>(LastFieldIndex(fields), static_cast<int>(texts.size()) - 1);
  for (int i = 1; i <= last; ++i) {
    const FieldDescriptor& d = fields[Ix(i)];
    if (d.type_code == ftype::kHeader) continue;
    int type = EffectiveType(d);
    if (!HasTextWidth(type)) continue;
    std::string& text = texts[Ix(i)][kShownText];
    FitToWidth(text, d);
    PutFixedCharacters(type, text);
    CheckField(i, texts, fields);  // normalises and stores; the verdict is not used here
  }
  ShowFields(st.first + 1, page_last, texts, fields);
}

void FieldBelow(const FieldTable& fields, EditState& st) {
  const int last = PageLast(fields, st);
  if (st.current_field >= last) {
    st.current_field = static_cast<std::int16_t>(last + 1);
    return;
  }
  if (!CurrentInPage(fields, st)) return;
  const int row = fields[Ix(st.current_field)].row;
  const int bottom = RowRange(fields, st).second;
  if (row >= bottom) {
    st.current_field = static_cast<std::int16_t>(last);
    return;
  }
  int target = 0;
  for (int f = st.first + 1; f <= last; ++f)
    if (!Skips(fields, f) && fields[Ix(f)].row > row && (target == 0 || fields[Ix(f)].row < target))
      target = fields[Ix(f)].row;
  if (target == 0) target = bottom;
  int chosen = ChooseOnRow(fields, st, target, CursorColumn(fields, st));
  // No field to stop at on that row: the last field is the nearest below.
  st.current_field = static_cast<std::int16_t>(chosen ? chosen : last);
}

void FieldAbove(const FieldTable& fields, EditState& st) {
  const int first = st.first + 1;
  if (st.current_field <= first) {
    st.current_field = st.first;
    return;
  }
  if (!CurrentInPage(fields, st)) return;
  const int row = fields[Ix(st.current_field)].row;
  const int top = RowRange(fields, st).first;
  if (row <= top) {
    st.current_field = static_cast<std::int16_t>(first);
    return;
  }
  const int last = PageLast(fields, st);
  int target = 0;
  for (int f = first; f <= last; ++f)
    if (!Skips(fields, f) && fields[Ix(f)].row < row && fields[Ix(f)].row > target) target = fields[Ix(f)].row;
  if (target == 0) target = top;
  int chosen = ChooseOnRow(fields, st, target, CursorColumn(fields, st));
  st.current_field = static_cast<std::int16_t>(chosen ? chosen : first);
}

namespace {

// The field under edit and what the input did with it, passed between the
// steps of one EditForm call.
struct Step {
  int i = 0;  // the field
  const FieldDescriptor* d = nullptr;
  int type = 0;
  bool button = false, hook = false, box = false;
  int key = 0;
  bool command = false;  // the key goes back to the caller
  int cursor_dir = 0;    // direction for stepping over fixed positions; 0: by the move
};

// 5. A click: on the field under edit it places the cursor (or acts as
// Enter or Space); on another field it moves there (a push button delivers
// its key); off every field it goes back to the caller.
void TakeClick(const FieldTable& fields, EditState& st, const MousePressInfo& press, Step& s) {
  const FieldDescriptor& d = *s.d;
  const int i = s.i;
  const int type = s.type;
  const bool button = s.button, hook = s.hook;
  int& key = s.key;
  bool& command = s.command;
  if (press.count > 0) {
    st.clicks = static_cast<std::int16_t>(press.count);
    st.click_row = static_cast<std::int16_t>(press.row);
    st.click_column = static_cast<std::int16_t>(press.col);
    int hit = FieldAt(fields, st, press.row, press.col);
    if (hit == 0) {
      key = 0;
      command = true;
    } else {
      if (hit == i) {
        if (hook) {
          key = key::kEnter;
        } else if (type == ftype::kLogical) {
          key = ' ';
        } else if (!button) {
          key = 0;
          st.cursor_position = static_cast<std::int16_t>(press.col - d.start_column + 1);
          g.first_key = false;
        }
      } else {
        st.current_field = static_cast<std::int16_t>(hit);
        key = 0;
      }
      if (EffectiveType(fields[Ix(hit)]) == ftype::kPushButton) {
        key = fields[Ix(hit)].extra_code;
        PressButton(fields[Ix(hit)]);
      }
    }
  }
}

// 7. A key: typing, editing and moving within the field, moving between
// fields; any other key goes back to the caller.
void TakeKey(FieldTextTable& texts, const FieldTable& fields, EditState& st, int context, Step& s) {
  const int i = s.i;
  const bool button = s.button, hook = s.hook, box = s.box;
  int& key = s.key;
  bool& command = s.command;
  int& cursor_dir = s.cursor_dir;
  if (key != 0 && !command) {
    if (key >= 32 && key <= 254) {
      if (!box) TypeCharacter(texts, fields, st, i, key, context);
    } else {
      switch (key) {
        case key::kBackspace:
          if (!hook && !button && !box) {
            Backspace(texts, fields, st, i);
            g.first_key = false;
          }
          break;
        case key::kDel:
          if (!hook && !button && !box) {
            DeleteAtCursor(texts, fields, st, i);
            g.first_key = false;
          }
          break;
        case key::kLeft:
          st.cursor_position = static_cast<std::int16_t>(st.cursor_position - 1);
          g.first_key = false;
          break;
        case key::kRight:
          if (button) {
            st.current_field = static_cast<std::int16_t>(i + 1);
          } else {
            st.cursor_position = static_cast<std::int16_t>(st.cursor_position + 1);
            g.first_key = false;
          }
          break;
        case key::kHome:
          st.cursor_position = 1;
          cursor_dir = 1;
          g.first_key = false;
          break;
        case key::kEnd: {
          const std::string& text = texts[Ix(i)][kShownText];
          int after = static_cast<int>(TrimRight(text).size()) + 1;
          st.cursor_position =
              static_cast<std::int16_t>(std::clamp(after, 1, std::max(1, static_cast<int>(text.size()))));
          cursor_dir = -1;
          g.first_key = false;
          break;
        }
        case key::kIns:
          st.insert_mode = st.insert_mode ? 0 : -1;
          SetInsertLock(st.insert_mode != 0);
          SetCursorShapeInsert(st.insert_mode != 0);
          break;
        case key::kUp:
          FieldAbove(fields, st);
          break;
        case key::kDown:
          FieldBelow(fields, st);
          break;
        case key::kEnter:
          if (hook)
            KeyHook(texts, fields, st, context);
          else
            st.current_field = static_cast<std::int16_t>(i + 1);
          break;
        case key::kTab:
          st.current_field = static_cast<std::int16_t>(i + 1);
          break;
        case key::kShiftTab:
          st.current_field = static_cast<std::int16_t>(i - 1);
          break;
        case key::kF1:
          if (box) {
            ShowHelpLine(texts[Ix(i)][kHelpLine]);
            break;
          }
          command = true;
          break;
        default:
          command = true;
          break;
      }
    }
  }
}

// 8. The cursor moved within the field: over fixed positions, and off
// either end into the next or previous field.
void AdjustCursor(const FieldTextTable& texts, EditState& st, Step& s) {
  const FieldDescriptor& d = *s.d;
  const int i = s.i;
  const bool button = s.button;
  const int cursor_dir = s.cursor_dir;
  if (st.current_field == i && st.cursor_position != g.previous_cursor) {
    const int length = button ? std::max(1, d.DisplayWidth()) : static_cast<int>(texts[Ix(i)][kShownText].size());
    int dir = cursor_dir ? cursor_dir : (st.cursor_position > g.previous_cursor ? 1 : -1);
    int pos = st.cursor_position;
    // A date's cursor crossing the second "-" lands on the century, so that
    // a four-digit year can be typed straight through (and a two-digit one
    // typed over it is read around the current year).
    while (pos >= 1 && pos <= length && IsFixedPosition(g.rules.mask, pos)) pos += dir;
    if (pos > length) {
      st.current_field = static_cast<std::int16_t>(i + 1);
      pos = 1;
    } else if (pos < 1) {
      st.current_field = static_cast<std::int16_t>(i - 1);
      pos = 1;
    }
    st.cursor_position = static_cast<std::int16_t>(pos);
  }
}

// 9. Leaving the field (or ending the edit): a changed value is checked,
// shown and recalculated from; a refused one is put back and the cursor
// stays. False when the field's check refused the value.
bool LeaveField(FieldTextTable& texts, const FieldTable& fields, EditState& st, int first, int last, Step& s) {
  const int i = s.i;
  const int type = s.type;
  const bool command = s.command;
  if (st.current_field != st.previous_field || command) {
    ShowHelpLine("");
    const int left = st.previous_field;
    if (left > first && left <= last) {
      std::string& text = texts[Ix(left)][kShownText];
      // A text the caller put in (a pick list, say) counts as a change too.
      bool changed = st.field_changed != 0 || (left == i && text != g.entry_text);
      if (changed) {
        st.form_changed = -1;
        int verdict = CheckField(left, texts, fields);
        if (verdict != check::kPassed) text = g.entry_text;
        ShowFields(left, left, texts, fields);
        if (verdict != check::kPassed) {
          SetError(err::kFieldCheck);
          st.cursor_position = static_cast<std::int16_t>(EntryCursor(type));
          g.first_key = true;
          st.current_field = st.previous_field;
          st.field_changed = 0;
          st.key = 0;
          g.command_ended = false;
          return false;
        }
        st.field_changed = 0;
        g.entry_text = text;
        Recalculate(fields, texts, left, st);
      }
    }
    if (st.current_field > last) {
      st.current_field = static_cast<std::int16_t>(SettleOnField(fields, st, last, -1));
      st.previous_field = 0;
    } else if (st.current_field <= first) {
      st.current_field = static_cast<std::int16_t>(SettleOnField(fields, st, first + 1, 1));
      st.previous_field = 0;
    } else if (st.current_field != left && Skips(fields, st.current_field)) {
      // Pass over skip fields now, so that the caller sees the field the
      // cursor is going to; turning back onto the field just left enters
      // it again.
      int dir = st.current_field > left ? 1 : -1;
      st.current_field = static_cast<std::int16_t>(SettleOnField(fields, st, st.current_field, dir));
      if (st.current_field == left) st.previous_field = 0;
    }
  }
  return true;
}

}  // namespace

void EditForm(FieldTextTable& texts, const FieldTable& fields, EditState& st, int context, int& phase) {
  st.key = 0;
  st.clicks = 0;
  st.unused = 0;
  if (fields.size() < 2 || st.first < 0 || Ix(st.first) >= fields.size()) return;
  if (texts.size() < fields.size()) texts.resize(fields.size());

  // 1-2. Preparation.
  if (phase < edit_phase::kPrepare) PrepareForm(texts, fields, st);
  if (phase < edit_phase::kEditing) {
    st.previous_field = 0;
    phase = edit_phase::kEditing;
    // Editing goes on in the insert mode last chosen, in this form or
    // another, even when the caller's edit state was made afresh.
    st.insert_mode = InsertLock() ? -1 : 0;
    SetCursorShapeInsert(st.insert_mode != 0);
  }
  const int first = st.first;
  const int last = PageLast(fields, st);
  if (last <= first) return;

  // 3. Field entry.
  if (st.current_field != st.previous_field || g.command_ended) {
    int dir = st.current_field > st.previous_field ? 1 : -1;
    st.current_field = static_cast<std::int16_t>(SettleOnField(fields, st, st.current_field, dir));
    EnterField(texts, fields, st);
  }
  if (!CurrentInPage(fields, st)) {  // the caller set a field off the page
    st.current_field = static_cast<std::int16_t>(SettleOnField(fields, st, st.current_field, 1));
    EnterField(texts, fields, st);
  }

  // 4. Input.
  Step s;
  s.i = st.current_field;
  s.d = &fields[Ix(s.i)];
  s.type = g.rules.type;
  s.button = s.type == ftype::kPushButton;
  s.hook = s.type == ftype::kHook;
  s.box = s.type == ftype::kBox;
  const FieldDescriptor& d = *s.d;
  int cursor_col =
      s.button ? d.start_column + (d.end_column - d.start_column) / 2 : d.start_column + st.cursor_position - 1;
  LocateCursor(d.row, std::clamp(cursor_col, 1, kScreenCols));
  ShowCursor();
  int key_row = 0, key_col = 0;
  s.key = GetKeyOrClick(key_row, key_col);
  if (s.key >= key::kLeftButton) s.key = 0;  // a held button is read as a press below
  MousePressInfo press = MousePresses(1);
  g.previous_cursor = st.cursor_position;

  if (press.count > 0) TakeClick(fields, st, press, s);

  // 6. Enter on a push button delivers the button's key.
  if (!s.command && s.button && s.key == key::kEnter && st.current_field == s.i) {
    s.key = d.extra_code;
    PressButton(d);
  }

  if (s.key != 0 && !s.command) TakeKey(texts, fields, st, context, s);
  if (st.current_field == s.i && st.cursor_position != g.previous_cursor) AdjustCursor(texts, st, s);
  if ((st.current_field != st.previous_field || s.command) && !LeaveField(texts, fields, st, first, last, s)) return;
  st.key = static_cast<std::int16_t>(s.command ? s.key : 0);
  g.command_ended = s.command;
}

}  // namespace kelvo
