// Calculated fields: name lookup, translation at load, recomputation.
#include "forms/calc_fields.h"

#include <gtest/gtest.h>

#include "core/calendar.h"
#include "core/text.h"
#include "formdata/field_types.h"
#include "formdata/stored_values.h"
#include "forms_test_util.h"
#include "screen/sound_time.h"
#include "screen/toolbox_state.h"

namespace kelvo {
namespace {

using test::FieldSpec;
using test::MakeForm;

// FindName returns the 1-based position of the first whole-word match, or 0 if there is none.
// Letters, digits and underscore count as part of a word, while brackets, dots, commas and quotes
// end one. Matching is case-sensitive, and an empty formula or empty name gives 0.
TEST(FindName, MatchesWholeWordsOnly) {
  struct Case {
    const char* formula;
    const char* name;
    int position;
  };
  const Case cases[] = {
      {"QTY*PRICE", "PRICE", 5}, {"PRICEX*2", "PRICE", 0},  {"XPRICE", "PRICE", 0},   {"PRICE2", "PRICE", 0},
      {"PRICE_A", "PRICE", 0},   {"(PRICE)", "PRICE", 2},   {"A.PRICE,", "PRICE", 3}, {"PRICEX+PRICE", "PRICE", 8},
      {"price", "PRICE", 0},     {"\"PRICE\"", "PRICE", 2}, {"", "PRICE", 0},         {"PRICE", "", 0},
  };
  // In "PRICEX+PRICE" the first match is skipped because X continues the word, so the result is 8.
  for (const auto& c : cases) EXPECT_EQ(FindName(c.formula, c.name), c.position) << c.formula;
}

TEST(TranslateFormula, ReplacesColumnNamesByReferences) {
  Form form = MakeForm({FieldSpec{"QTY", ftype::kWhole, 6, 2}, FieldSpec{"PRICE", ftype::kDouble, 10, 8},
                        FieldSpec{"F", ftype::kWhole, 3, 2}});
  std::string f = "QTY*PRICE+PRICEX+F";
  TranslateFormula(f, form.fields);
  // Only whole names are replaced: PRICEX stays as it is, while the one-letter F becomes field 3's
  // reference.
  EXPECT_EQ(f, FieldReference(1) + "*" + FieldReference(2) + "+PRICEX+" + FieldReference(3));
  // A reference is "F", a space and the field number, padded with spaces to 23 characters.
  EXPECT_EQ(FieldReference(7), "F 7                    ");
  EXPECT_EQ(FieldReference(7).size(), 23u);
}

class Recalc : public ::testing::Test {
 protected:
  // Each test starts from a reset toolbox state, so an earlier test's state cannot affect it.
  void SetUp() override { ResetToolboxState(); }
  // Types `text` into field i and runs the check and the recomputation, as
  // the editor does when the cursor leaves a changed field.
  void Enter(Form& form, int i, const std::string& text) {
    form.texts[static_cast<std::size_t>(i)][kShownText] = text;
    // CheckField returns 0 when the text is accepted, and Recalculate is only reached after that.
    ASSERT_EQ(CheckField(i, form.texts, form.fields), 0) << text;
    Recalculate(form.fields, form.texts, i, state_);
  }
  // Stores every field's text as the editor does when it prepares a form.
  Form Prepared(Form form) {
    // Field numbers start at 1, so slot 0 is never checked.
    for (int i = 1; i < static_cast<int>(form.fields.size()); ++i) CheckField(i, form.texts, form.fields);
    return form;
  }
  std::string Shown(const Form& form, int i) { return form.texts[static_cast<std::size_t>(i)][kShownText]; }
  EditState state_;
};

TEST_F(Recalc, ProductFollowsBothInputsAndBlankCountsAsZero) {
  Form form = Prepared(MakeForm({FieldSpec{"QTY", ftype::kWhole, 6, 2}.Bounds(0, 1000),
                                 FieldSpec{"PRICE", ftype::kDouble, 10, 8}.Decimals(2).Bounds(0, 1e6),
                                 FieldSpec{"TOTAL", ftype::kCalculated, 12, 8}
                                     .Extra(ftype::kDouble)
                                     .Decimals(2)
                                     .Bounds(0, 1e9)
                                     .Skip()
                                     .Formula("QTY*PRICE")}));
  // PRICE is entered first, so TOTAL is computed with QTY blank, in a 12-wide field with 2
  // decimals.
  Enter(form, 2, "2.5");
  EXPECT_EQ(Shown(form, 3), "        0.00");  // QTY still blank: counts as 0
  Enter(form, 1, "3");
  // 3 * 2.5 = 7.5, shown right-aligned as 7.50.
  EXPECT_EQ(Shown(form, 3), "        7.50");
  Enter(form, 2, "10");
  EXPECT_EQ(Shown(form, 3), "       30.00");
  // The stored buffer holds the value as well as the shown text: 3 * 10 = 30.
  EXPECT_EQ(StoredNumber(FormBuffer(form.texts), form.fields[3], ftype::kDouble).value_or(-1), 30);
}

TEST_F(Recalc, OutOfBoundsAndErrorsGiveZero) {
  Form form = Prepared(MakeForm({FieldSpec{"A", ftype::kWhole, 6, 2}.Bounds(-1000, 1000),
                                 FieldSpec{"HALF", ftype::kCalculated, 8, 8}
                                     .Extra(ftype::kDouble)
                                     .Decimals(2)
                                     .Bounds(0, 100)
                                     .Skip()
                                     .Formula("A/2"),
                                 FieldSpec{"INV", ftype::kCalculated, 8, 8}
                                     .Extra(ftype::kDouble)
                                     .Decimals(2)
                                     .Bounds(-1e6, 1e6)
                                     .Skip()
                                     .Formula("1/A")}));
  Enter(form, 1, "50");
  // 50 / 2 = 25 and 1 / 50 = 0.02, each within its field's bounds.
  EXPECT_EQ(Shown(form, 2), "   25.00");
  EXPECT_EQ(Shown(form, 3), "    0.02");
  Enter(form, 1, "500");
  EXPECT_EQ(Shown(form, 2), "    0.00");  // 250 is above the field's maximum
  Enter(form, 1, "0");
  EXPECT_EQ(Shown(form, 3), "    0.00");  // division by 0
}

TEST_F(Recalc, ChainsSpreadAndCirclesStop) {
  Form form = Prepared(MakeForm(
      {FieldSpec{"A", ftype::kWhole, 6, 2}.Bounds(-1000, 1000),
       FieldSpec{"B", ftype::kCalculated, 6, 2}.Extra(ftype::kWhole).Bounds(-1e4, 1e4).Skip().Formula("A*2"),
       FieldSpec{"C", ftype::kCalculated, 6, 2}.Extra(ftype::kWhole).Bounds(-1e4, 1e4).Skip().Formula("B+1"),
       FieldSpec{"X", ftype::kCalculated, 6, 2}.Extra(ftype::kWhole).Bounds(-1e4, 1e4).Skip().Formula("Y+1"),
       FieldSpec{"Y", ftype::kCalculated, 6, 2}.Extra(ftype::kWhole).Bounds(-1e4, 1e4).Skip().Formula("X+A")}));
  // Entering A recomputes the chain in turn: B = 5 * 2 = 10, then C = 10 + 1 = 11.
  Enter(form, 1, "5");
  EXPECT_EQ(TrimLeft(Shown(form, 2)), "10");
  EXPECT_EQ(TrimLeft(Shown(form, 3)), "11");
  // X and Y refer to each other: the recomputation ends anyway.
  EXPECT_FALSE(TrimLeft(Shown(form, 5)).empty());
}

TEST_F(Recalc, DatesAndTodayGiveDayCounts) {
  Form form = Prepared(MakeForm(
      {FieldSpec{"INVDATE", ftype::kDate, 10, 2}.Bounds(kFirstDay, kLastDay),
       FieldSpec{"AGE", ftype::kCalculated, 6, 2}
           .Extra(ftype::kWhole)
           .Bounds(-32000, 32000)
           .Skip()
           .Formula("@TODAY-INVDATE"),
       FieldSpec{"NOTHING", ftype::kCalculated, 6, 2}.Extra(ftype::kWhole).Bounds(0, 10).Skip().Formula("2+2")}));
  std::string ten_days_ago = DayToText(Today() - 10);
  Enter(form, 1, ten_days_ago);
  // @TODAY minus a date ten days back gives a day count of 10.
  EXPECT_EQ(TrimLeft(Shown(form, 2)), "10");
  EXPECT_TRUE(IsBlank(Shown(form, 3)));  // refers to no field: never computed
}

TEST_F(Recalc, TextFormulasJoinFieldTexts) {
  Form form = Prepared(
      MakeForm({FieldSpec{"FIRST", ftype::kText, 10, 10}, FieldSpec{"LAST", ftype::kText, 10, 10},
                FieldSpec{"FULL", ftype::kCalculated, 21, 21}.Extra(ftype::kText).Skip().Formula("FIRST \" \" LAST"),
                FieldSpec{"COPY", ftype::kCalculated, 10, 10}.Extra(ftype::kText).Formula("LAST")}));
  Enter(form, 1, "John");
  // FULL joins FIRST, a space and the still-blank LAST, and the result is padded to the field's
  // width of 21.
  EXPECT_EQ(Shown(form, 3), "John                 ");
  Enter(form, 2, "Smith");
  EXPECT_EQ(Shown(form, 3), "John Smith           ");
  EXPECT_EQ(Shown(form, 4), "Smith     ");  // copied into the empty field
  Enter(form, 2, "Jones");
  EXPECT_EQ(Shown(form, 3), "John Jones           ");
  EXPECT_EQ(Shown(form, 4), "Smith     ");  // a single-field copy never overwrites
}

TEST_F(Recalc, ComparisonsWithTextFieldsQuoteThem) {
  Form form =
      Prepared(MakeForm({FieldSpec{"STATUS", ftype::kUpperText, 6, 6}, FieldSpec{"ISOPEN", ftype::kCalculated, 4, 2}
                                                                           .Extra(ftype::kWhole)
                                                                           .Bounds(-1, 0)
                                                                           .Skip()
                                                                           .Formula("STATUS=\"OPEN\"")}));
  // STATUS is an uppercase text field, so "open" is compared as OPEN. The true comparison gives -1
  // and a false one gives 0, which is why the bounds are -1 to 0.
  Enter(form, 1, "open");
  EXPECT_EQ(TrimLeft(Shown(form, 2)), "-1");
  Enter(form, 1, "shut");
  EXPECT_EQ(TrimLeft(Shown(form, 2)), "0");
}

}  // namespace
}  // namespace kelvo
