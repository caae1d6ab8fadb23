// The form editor driven through the headless console: keys and clicks in,
// field texts, stored values, screen cells and the edit state out.
#include "forms/form_editor.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "core/calendar.h"
#include "core/error_cell.h"
#include "formdata/date_text.h"
#include "formdata/field_types.h"
#include "formdata/form_library.h"
#include "formdata/stored_values.h"
#include "forms_test_util.h"
#include "screen/input.h"
#include "screen/video.h"
#include "support/dbase_reference.h"
#include "support/headless_fixture.h"

namespace kelvo {
namespace {

using test::FieldSpec;
using test::MakeForm;

// Field numbers of the test form.
enum { kQty = 1, kPrice, kTotal, kInvDate, kPhone, kTaxable, kName, kOk };

Form TestForm() {
  return MakeForm({
      FieldSpec{"QTY", ftype::kWhole, 6, 2}.At(5, 10).Bounds(0, 1000),
      FieldSpec{"PRICE", ftype::kDouble, 10, 8}.At(5, 30).Decimals(2).Bounds(0, 99999),
      FieldSpec{"TOTAL", ftype::kCalculated, 12, 8}
          .At(7, 10)
          .Extra(ftype::kDouble)
          .Decimals(2)
          .Bounds(0, 1e9)
          .Skip()
          .Formula("QTY*PRICE"),
      FieldSpec{"INVDATE", ftype::kDate, 10, 2}.At(9, 10).Bounds(kFirstDay, kLastDay),
      FieldSpec{"PHONE", ftype::kPhone, 14, 10}.At(11, 10),
      FieldSpec{"TAXABLE", ftype::kLogical, 1, 1}.At(13, 10).Letters("Y N"),
      FieldSpec{"NAME", ftype::kNameText, 20, 20}.At(15, 10).Help("The customer's name"),
      FieldSpec{"", ftype::kPushButton, 8, 0}.At(20, 30).Extra(key::kF10),
  });
}

class FormEditorTest : public test::HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    ResetFormEditor();
    form_ = TestForm();
    state_.current_field = kQty;
  }
  // Steps the editor until the script has been used up.
  void Run() {
    while (!console_.ScriptDone()) EditForm(form_.texts, form_.fields, state_, 0, phase_);
  }
  void Start(int field) {
    state_.current_field = static_cast<std::int16_t>(field);
    console_.Idle(1);
    Run();
  }
  std::string& TextOf(int i) { return form_.texts[static_cast<std::size_t>(i)][kShownText]; }
  double Stored(int i, int type) {
    return StoredNumber(FormBuffer(form_.texts), form_.fields[static_cast<std::size_t>(i)], type).value_or(-999);
  }

  Form form_;
  EditState state_;
  int phase_ = edit_phase::kNew;
};

TEST_F(FormEditorTest, AStepWithoutInputPreparesAndChangesNothing) {
  Start(kQty);
  EXPECT_EQ(state_.key, 0);
  EXPECT_EQ(state_.current_field, kQty);
  EXPECT_EQ(state_.previous_field, kQty);
  EXPECT_EQ(state_.form_changed, 0);
  EXPECT_EQ(phase_, edit_phase::kEditing);
  EXPECT_EQ(Text(9, 10, 10), BlankDateText());
  EXPECT_EQ(Text(11, 10, 14), "(   )    -    ");
  EXPECT_EQ(Stored(kQty, ftype::kWhole), -999);  // blank marker
  console_.Idle(1);
  Run();
  EXPECT_EQ(state_.key, 0);
  EXPECT_EQ(state_.current_field, kQty);
  EXPECT_EQ(state_.field_changed, 0);
}

TEST_F(FormEditorTest, TypingIntoANumberReplacesItUnlessTheCursorMovedFirst) {
  TextOf(kQty) = "12";
  Start(kQty);
  EXPECT_EQ(TextOf(kQty), "    12");
  console_.Type("5").Key(key::kTab);
  Run();
  EXPECT_EQ(TextOf(kQty), "     5");
  EXPECT_EQ(Stored(kQty, ftype::kWhole), 5);
  EXPECT_EQ(state_.current_field, kPrice);
  EXPECT_EQ(state_.form_changed, -1);

  console_.Key(key::kShiftTab);
  Run();
  console_.Key(key::kRight).Key(key::kRight).Key(key::kRight).Key(key::kRight).Type("7").Key(key::kTab);
  Run();
  EXPECT_EQ(TextOf(kQty), "    75");
  EXPECT_EQ(Text(5, 10, 6), "    75");
}

TEST_F(FormEditorTest, DateCursorSkipsFixedCharactersOntoTheCentury) {
  Start(kInvDate);
  std::vector<int> positions;
  auto note = [&] { positions.push_back(state_.cursor_position); };
  console_.Type("1").Then(note).Type("2").Then(note).Type("3").Then(note).Type("1").Then(note);
  console_.Type("2").Then(note).Type("0").Then(note).Type("2").Then(note).Type("6");
  Run();
  EXPECT_EQ(positions, (std::vector<int>{2, 4, 5, 7, 8, 9, 10}));
  EXPECT_EQ(TextOf(kInvDate), "12-31-2026");
  EXPECT_EQ(state_.current_field, kPhone);  // the last character moved on
  EXPECT_EQ(Stored(kInvDate, ftype::kDate), TextToDay("12-31-2026"));
}

// Dates as clerks type them: four-digit years straight through, two-digit
// years read around the current year, the range's ends, blank.
TEST_F(FormEditorTest, TypedDatesAreStoredAsMeant) {
  const int year = CurrentYear();
  auto yy = [](int y) { return std::string(y % 100 < 10 ? "0" : "") + std::to_string(y % 100); };
  struct Case {
    std::string keys;  // typed from position 1 of a blank date, then Tab
    std::string text;  // the field afterwards; empty: refused
  };
  const std::vector<Case> cases = {
      {"12132026", "12-13-2026"},
      {"1213" + yy(year), "12-13-" + std::to_string(year)},
      {"0101" + yy(year + 20), "01-01-" + std::to_string(year + 20)},
      {"0101" + yy(year + 21), "01-01-" + std::to_string(year + 21 - 100)},
      {"0704" + yy(year - 1), "07-04-" + std::to_string(year - 1)},
      {"01011900", "01-01-1900"},
      {"11172065", "11-17-2065"},
      {"11182065", ""},  // past the calendar
      {"1213", ""},      // the year not typed
      {"", BlankDateText()},
  };
  for (const Case& c : cases) {
    TextOf(kInvDate) = BlankDateText();
    state_ = EditState{};
    phase_ = edit_phase::kNew;
    Start(kInvDate);
    console_.Type(c.keys);
    if (c.keys.size() < 8) console_.Key(key::kTab);
    Run();
    if (c.text.empty()) {
      EXPECT_EQ(ErrorCode(), err::kFieldCheck) << c.keys;
      EXPECT_EQ(state_.current_field, kInvDate) << c.keys;
      SetError(0);
      continue;
    }
    EXPECT_EQ(ErrorCode(), 0) << c.keys;
    EXPECT_EQ(TextOf(kInvDate), c.text) << c.keys;
    EXPECT_EQ(state_.current_field, kPhone) << c.keys;
    const int day = c.text == BlankDateText() ? -999 : TextToDay(c.text);  // -999: the blank marker
    EXPECT_EQ(Stored(kInvDate, ftype::kDate), day) << c.keys;
  }
}

TEST_F(FormEditorTest, InsertModeShiftsOnlyUpToTheNextFixedCharacter) {
  TextOf(kPhone) = "(555) 123-4567";
  Start(kPhone);
  EXPECT_EQ(state_.cursor_position, 2);
  console_.Key(key::kIns).Type("9");
  Run();
  EXPECT_EQ(state_.insert_mode, -1);
  EXPECT_TRUE(console_.Cursor().block);
  EXPECT_EQ(TextOf(kPhone), "(955) 123-4567");
  EXPECT_EQ(Text(11, 10, 14), "(955) 123-4567");
  console_.Key(key::kDel).Key(key::kTab);
  Run();
  EXPECT_EQ(TextOf(kPhone), "(95 ) 123-4567");
  EXPECT_EQ(StoredBytes(FormBuffer(form_.texts), form_.fields[kPhone]), "95 1234567");
  console_.Key(key::kIns);
  Run();
  FlushScreen();
  EXPECT_FALSE(console_.Cursor().block);
}

TEST_F(FormEditorTest, InsertModeStaysForTheNextFormAndScreen) {
  TextOf(kPhone) = "(555) 123-4567";
  Start(kPhone);
  console_.Key(key::kIns).Key(key::kEsc);
  Run();
  // The screen is left and opened again: a fresh edit state, the same form.
  state_ = EditState{};
  phase_ = edit_phase::kNew;
  Start(kPhone);
  EXPECT_EQ(state_.insert_mode, -1);
  FlushScreen();
  EXPECT_TRUE(console_.Cursor().block);
  console_.Type("9");
  Run();
  EXPECT_EQ(TextOf(kPhone), "(955) 123-4567");
  // Ins again: overwrite from then on, in a new session too.
  console_.Key(key::kIns);
  Run();
  state_ = EditState{};
  phase_ = edit_phase::kNew;
  Start(kPhone);
  EXPECT_EQ(state_.insert_mode, 0);
}

TEST_F(FormEditorTest, LogicalFieldsTakeTheirLettersAndToggleWithSpace) {
  Start(kTaxable);
  console_.Type("x");
  Run();
  EXPECT_EQ(TextOf(kTaxable), " ");
  EXPECT_EQ(state_.current_field, kTaxable);
  console_.Type("y");
  Run();
  EXPECT_EQ(TextOf(kTaxable), "Y");
  EXPECT_EQ(state_.current_field, kName);
  console_.Key(key::kShiftTab).Type(" ");
  Run();
  EXPECT_EQ(TextOf(kTaxable), "N");
  EXPECT_EQ(state_.current_field, kTaxable);  // a toggle keeps the cursor
  console_.Type(" ");
  Run();
  EXPECT_EQ(TextOf(kTaxable), "Y");
}

TEST_F(FormEditorTest, TabAndShiftTabStopAtTheEnds) {
  Start(kOk);
  console_.Key(key::kTab);
  Run();
  console_.Idle(1);
  Run();
  EXPECT_EQ(state_.current_field, kOk);
  console_.Key(key::kHome);  // any key: the step runs with the field entered again
  Run();
  Start(kQty);
  console_.Key(key::kShiftTab);
  Run();
  console_.Idle(1);
  Run();
  EXPECT_EQ(state_.current_field, kQty);
  console_.Key(key::kLeft);  // left of position 1: the previous field, which is none
  Run();
  console_.Idle(1);
  Run();
  EXPECT_EQ(state_.current_field, kQty);
}

TEST_F(FormEditorTest, AFailedCheckReturnsKeyZeroAndError255) {
  Start(kInvDate);
  console_.Type("02309").Key(key::kF10);
  Run();
  EXPECT_EQ(state_.key, 0);
  EXPECT_EQ(ErrorCode(), err::kFieldCheck);
  EXPECT_EQ(state_.current_field, kInvDate);
  EXPECT_EQ(state_.previous_field, kInvDate);
  EXPECT_EQ(TextOf(kInvDate), BlankDateText());
  EXPECT_EQ(Text(9, 10, 10), BlankDateText());
  SetError(0);

  console_.Type("0230").Type("1993");  // the last digit leaves the field
  Run();
  EXPECT_EQ(ErrorCode(), err::kFieldCheck);
  EXPECT_EQ(state_.current_field, kInvDate);
  SetError(0);

  state_.current_field = kQty;  // callers may jump to a field
  console_.Type("42").Key(key::kF10);
  Run();
  EXPECT_EQ(state_.key, key::kF10);  // a passed check lets the command key through
  EXPECT_EQ(ErrorCode(), 0);
  EXPECT_EQ(TextOf(kQty), "    42");
}

TEST_F(FormEditorTest, ClicksMoveToFieldsOrReportWhereTheyFell) {
  Start(kQty);
  console_.Click(22, 70);
  Run();
  EXPECT_EQ(state_.key, 0);
  EXPECT_EQ(state_.current_field, kQty);
  console_.Press(22, 70).Release();
  EditForm(form_.texts, form_.fields, state_, 0, phase_);  // the step that sees the press reports it
  EXPECT_EQ(state_.clicks, 1);
  EXPECT_EQ(state_.click_row, 22);
  EXPECT_EQ(state_.click_column, 70);
  EXPECT_EQ(state_.key, 0);
  Run();
  console_.Click(11, 15);
  Run();
  EXPECT_EQ(state_.current_field, kPhone);
  console_.Click(7, 12);  // the calculated field is skipped: no field there
  Run();
  EXPECT_EQ(state_.current_field, kPhone);
  console_.Click(11, 18).Type("7");  // a click inside the field places the cursor
  Run();
  EXPECT_EQ(TextOf(kPhone), "(   )   7-    ");
}

TEST_F(FormEditorTest, PushButtonsDeliverTheirKey) {
  Start(kQty);
  console_.Press(20, 32).Release();
  EditForm(form_.texts, form_.fields, state_, 0, phase_);
  EXPECT_EQ(state_.key, key::kF10);
  EXPECT_TRUE(console_.ScriptDone());  // the button waited for the release
  Start(kOk);
  console_.Key(key::kEnter);
  Run();
  EXPECT_EQ(state_.key, key::kF10);
}

TEST_F(FormEditorTest, CalculatedFieldFollowsItsInputs) {
  Start(kQty);
  console_.Type("3").Key(key::kTab).Type("2.5").Key(key::kTab);
  Run();
  EXPECT_EQ(Text(7, 10, 12), "        7.50");
  EXPECT_EQ(state_.current_field, kInvDate);  // the calculated field is passed over
  console_.Key(key::kShiftTab).Type("4").Key(key::kEnter);
  Run();
  EXPECT_EQ(Text(7, 10, 12), "       12.00");
}

TEST_F(FormEditorTest, UpAndDownMoveByRows) {
  Start(kQty);
  console_.Key(key::kDown);
  Run();
  EXPECT_EQ(state_.current_field, kInvDate);  // row 7 holds only a skip field
  console_.Key(key::kUp);
  Run();
  EXPECT_EQ(state_.current_field, kQty);
  Start(kPrice);
  console_.Key(key::kUp);
  Run();
  EXPECT_EQ(state_.current_field, kQty);  // on the top row: the first field

  Form row = MakeForm({FieldSpec{"A", ftype::kText, 5, 5}.At(3, 10), FieldSpec{"B", ftype::kText, 5, 5}.At(3, 40)});
  form_ = row;
  phase_ = edit_phase::kNew;
  Start(1);
  console_.Key(key::kDown);
  Run();
  EXPECT_EQ(state_.current_field, 2);  // nothing below: the last field
}

TEST_F(FormEditorTest, EditingKeysWorkOnTheText) {
  TextOf(kName) = "abc def";
  Start(kName);
  EXPECT_EQ(TextOf(kName), "Abc Def             ");
  console_.Key(key::kEnd).Type("x");
  Run();
  EXPECT_EQ(TextOf(kName), "Abc Defx            ");
  console_.Key(key::kBackspace).Key(key::kHome).Key(key::kDel).Key(key::kIns).Type("Q");
  Run();
  EXPECT_EQ(TextOf(kName), "Qbc Def             ");
  console_.Key(key::kEnter);
  Run();
  EXPECT_EQ(StoredBytes(FormBuffer(form_.texts), form_.fields[kName]), "Qbc Def             ");
  EXPECT_EQ(state_.current_field, kOk);
}

TEST_F(FormEditorTest, HelpPopupOpensAndCloses) {
  Start(kName);
  LocateCursor(15, 10);
  ShowHelpLine("The customer's name");
  EXPECT_EQ(Find("The customer's name"), std::make_pair(17, 31));
  EXPECT_EQ(Attr(17, 31), 0x30);
  EXPECT_EQ(Attr(16, 30), 0x31);
  ShowHelpLine("");
  EXPECT_EQ(Find("The customer's name"), std::make_pair(0, 0));
}

// Any key or click at any moment: a long run of random input keeps every
// field's text at its width, the form buffer at its length and the cursor
// on a field of the form.
TEST_F(FormEditorTest, SurvivesRandomKeysAndClicks) {
  const int keys[] = {key::kTab,  key::kShiftTab, key::kEnter, key::kBackspace, key::kDel, key::kIns,
                      key::kLeft, key::kRight,    key::kHome,  key::kEnd,       key::kUp,  key::kDown,
                      key::kF10,  key::kEsc,      key::kPgDn,  key::kF1,        key::kAltH};
  std::uint32_t seed = 12345;
  auto next = [&seed](std::uint32_t n) {
    seed = seed * 1664525u + 1013904223u;
    return (seed >> 8) % n;
  };
  Start(kQty);
  const std::size_t buffer_length = FormBuffer(form_.texts).size();
  int changes = 0;
  for (int round = 0; round < 4000; ++round) {
    if (state_.form_changed) ++changes;
    std::uint32_t kind = next(10);
    if (kind < 5)
      console_.Key(static_cast<int>(32 + next(223)));
    else if (kind < 9)
      console_.Key(keys[next(sizeof keys / sizeof keys[0])]);
    else
      console_.Click(static_cast<int>(1 + next(25)), static_cast<int>(1 + next(80)));
    Run();
    SetError(0);
    ASSERT_GE(state_.current_field, 1);
    ASSERT_LE(state_.current_field, kOk);
    ASSERT_EQ(FormBuffer(form_.texts).size(), buffer_length);
    for (int i = kQty; i < kOk; ++i)
      ASSERT_EQ(TextOf(i).size(), static_cast<std::size_t>(form_.fields[static_cast<std::size_t>(i)].DisplayWidth()));
  }
  EXPECT_GT(changes, 0);  // the input did reach the fields
}

// The same form, written as a form source and built by the support-file
// compiler, loaded from the library and edited.
TEST_F(FormEditorTest, EditsAFormBuiltByTheSupportFileCompiler) {
  std::filesystem::path tool = test::SupportBuildDir().parent_path() / "tools" / "kelvo-assets";
  std::filesystem::path source = std::filesystem::path(KELVO_TEST_DATA_DIR) / "forms" / "edittest";
  std::string command = tool.string() + " build " + source.string() + " " + data_dir_.string() + " > /dev/null";
  int status = -1;
  test::RunCommand(command, &status);
  ASSERT_EQ(status, 0) << command;
  ClearFormLocationCache();
  Form loaded;
  ASSERT_EQ(LoadFormFields("KELVO", "EDITTEST", 0, loaded.fields, loaded.texts), form_status::kLoaded);
  ASSERT_EQ(loaded.FieldCount(), 8);
  EXPECT_EQ(loaded.texts[kQty][kHelpLine], "Quantity, 0 to 1000");
  form_ = loaded;

  Start(kQty);
  EXPECT_EQ(Text(11, 10, 14), "(   )    -    ");
  console_.Type("3").Key(key::kTab).Type("2.5").Key(key::kTab);
  Run();
  EXPECT_EQ(Text(7, 10, 12), "        7.50");
  EXPECT_EQ(state_.current_field, kInvDate);
  console_.Type("03151993").Type("5551234567").Type("n");
  Run();
  EXPECT_EQ(TextOf(kInvDate), "03-15-1993");
  EXPECT_EQ(TextOf(kPhone), "(555) 123-4567");
  EXPECT_EQ(TextOf(kTaxable), "N");
  EXPECT_EQ(state_.current_field, kName);
  console_.Type("ann lee").Click(20, 31);
  Run();
  EXPECT_EQ(state_.key, key::kF10);  // the button's key, after it waited for the release
  EXPECT_EQ(TextOf(kName), "Ann Lee             ");
  EXPECT_EQ(StoredBytes(FormBuffer(form_.texts), form_.fields[kPhone]), "5551234567");
  EXPECT_EQ(Stored(kTotal, ftype::kDouble), 7.5);

  // 1000 is the upper bound of QTY; 1001 fails and F10 does not come back.
  state_.current_field = kQty;
  console_.Type("1001").Key(key::kF10);
  Run();
  EXPECT_EQ(state_.key, 0);
  EXPECT_EQ(ErrorCode(), err::kFieldCheck);
  EXPECT_EQ(TextOf(kQty), "     3");
}

}  // namespace
}  // namespace kelvo
