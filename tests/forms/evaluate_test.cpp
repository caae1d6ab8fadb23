// The formula evaluator: operators, functions, constants, texts and errors.
#include "forms/evaluate.h"

#include <gtest/gtest.h>

#include <cmath>

#include "screen/sound_time.h"

namespace kelvo {
namespace {

// One expression and the value it must give; each is checked both for ok and for this exact value.
struct Case {
  const char* expression;
  double value;
};

TEST(Evaluate, ComputesExpressions) {
  // Worked cases: 2^3^2 gives 64, so powers group left to right as (2^3)^2; -2^2 gives 4, so a
  // leading sign binds before the power; 7.6\2.4 gives 4 because both sides round first to 8 and
  // 2; -7\2 gives -3, cutting toward zero; a true comparison gives -1 and a false one 0; AND, OR
  // and NOT work on the bits, so NOT 5 is -6 and NOT 2.6, rounded to 3, is -4.
  const Case cases[] = {
      {"2^3^2", 64},
      {"-2^2", 4},
      {"7\\2", 3},
      {"7 MOD 2", 1},
      {"2.5*2", 5},
      {"5!", 120},
      {"0!", 1},
      {"3!!", 720},
      {"1+2*3", 7},
      {"(1+2)*3", 9},
      {"10-4-3", 3},
      {"2*-3", -6},
      {"3--2", 5},
      {"3-+2", 1},
      {"3+-2^2", 7},
      {"3--2^2", 7},
      {"2^-1", 0.5},
      {"-7 MOD 2", -1},
      {"-7\\2", -3},
      {"7.6\\2.4", 4},
      {"1=1", -1},
      {"1>2", 0},
      {"1<2", -1},
      {"1+1=2", -1},
      {"(1=1) AND (2=2)", -1},
      {"(2>3) OR (1<2)", -1},
      {"-1 AND 0", 0},
      {"-1 OR 0", -1},
      {"6 AND 3", 2},
      {"NOT 0", -1},
      {"NOT(5)", -6},
      {"NOT 2.6", -4},
      {"ABS(-3)", 3},
      {"ABS-3", 3},
      {"SQR(16)", 4},
      {"SQR 16^2", 16},
      {"EXP(0)", 1},
      {"LOG(1)", 0},
      {"1.5E3", 1500},
      {"1.5D3+1", 1501},
      {"2E-1*10", 2},
      {"1E+2+1", 101},
      {"", 0},
      {"  4  ", 4},
      {"\"ABC\"=\"abc\"", -1},
      {"\"B\">\"A\"", -1},
      {"\"A \"=\"A\"", -1},
      {"\"(\"=\"(\"", -1},
      {"1E-400", 0},
  };
  // Quoted texts compare without regard to case or trailing spaces, an empty expression is 0, and
  // 1E-400 underflows to 0 rather than failing.
  for (const auto& c : cases) {
    Evaluation e = EvaluateText(c.expression);
    EXPECT_TRUE(e.ok) << c.expression;
    EXPECT_DOUBLE_EQ(e.value, c.value) << c.expression;
  }
}

TEST(Evaluate, KnowsTheFunctionsAndConstants) {
  // These go through trigonometric and hyperbolic library functions, so they are compared within
  // 1e-9; SEC, CSC, COT and their hyperbolic forms are checked as reciprocals of the library
  // values.
  const Case cases[] = {
      {"SIN(PI/2)", 1},
      {"COS(0)", 1},
      {"TAN(PI/4)", 1},
      {"ATN(1)*4", M_PI},
      {"CLG(1000)", 3},
      {"ARCTANH(0.5)", 0.5493061443340549},
      {"ARCSINH(1)", std::asinh(1.0)},
      {"ARCCOSH(2)", std::acosh(2.0)},
      {"ARCSECH(0.5)", std::acosh(2.0)},
      {"ARCCSCH(2)", std::asinh(0.5)},
      {"ARCCOTH(2)", std::atanh(0.5)},
      {"ARCSIN(0.5)", std::asin(0.5)},
      {"ARCCOS(0)", 1.57079637050629},
      {"ARCSIN(1)", M_PI / 2},
      {"ARCSEC(2)", M_PI / 3},
      {"ARCSEC(-2)", 2 * M_PI / 3},
      {"ARCSEC(1)", 0},
      {"ARCCSC(2)", M_PI / 6},
      {"ARCCSC(-1)", -M_PI / 2},
      {"ARCCOT(1)", M_PI / 4},
      {"ARCCOT(-1)", 3 * M_PI / 4},
      {"SINH(1)", std::sinh(1.0)},
      {"TANH(1)", std::tanh(1.0)},
      {"SECH(1)", 1 / std::cosh(1.0)},
      {"CSCH(1)", 1 / std::sinh(1.0)},
      {"COTH(1)", 1 / std::tanh(1.0)},
      {"SEC(1)", 1 / std::cos(1.0)},
      {"CSC(1)", 1 / std::sin(1.0)},
      {"COT(1)", 1 / std::tan(1.0)},
      {"e", 2.718281828459045},
      {"PI", M_PI},
      {"2*PI", 2 * M_PI},
  };
  for (const auto& c : cases) {
    Evaluation e = EvaluateText(c.expression);
    EXPECT_TRUE(e.ok) << c.expression;
    EXPECT_NEAR(e.value, c.value, 1e-9) << c.expression;
  }
  // @TODAY gives the same day number as Today() and takes arithmetic like any other value.
  EXPECT_EQ(EvaluateText("@TODAY").value, Today());
  EXPECT_EQ(EvaluateText("@TODAY-1").value, Today() - 1);
}

TEST(Evaluate, ErrorsGiveZeroAndMarkTheText) {
  // Each entry must fail: 7\0.4 fails because the divisor rounds to 0, "A"+1 and "A"=1 because
  // text and numbers do not mix, and 1E999 overflows while 1E-400 above only underflows.
  const char* errors[] = {
      "171!",       "1/0",        "((1)",         "(1))",       "*2",         "^2",        "=1",          "MOD 2",
      "7\\0.4",     "7 MOD 0",    "LOG(0)",       "CLG(-1)",    "SQR(-1)",    "ARCSIN(2)", "ARCSEC(0.5)", "ARCCSC(0)",
      "ARCCOSH(0)", "ARCTANH(1)", "ARCCOTH(0.5)", "ARCSECH(0)", "ARCCSCH(0)", "CSC(0)",    "COT(0)",      "CSCH(0)",
      "COTH(0)",    "EXP(1000)",  "SINH(1000)",   "1E308*10",   "2.5!",       "(-1)!",     "0^-1",        "(-8)^(1/3)",
      "%5",         "2+",         "ABC",          "\"A\"+1",    "\"A\"=1",    "\"ABC",     "2(3)",        "NOT 1E10",
      "1E10 AND 1", "1E999",      "()",           "1..2",
  };
  for (const char* text : errors) {
    std::string expression = text;
    // Evaluate takes the text by reference: on failure it returns 0 and puts % before the text,
    // and on success it leaves the text unchanged.
    double v = Evaluate(expression);
    EXPECT_EQ(v, 0) << text;
    EXPECT_EQ(expression, std::string("%") + text) << text;
  }
  std::string good = "1+1";
  EXPECT_EQ(Evaluate(good), 2);
  EXPECT_EQ(good, "1+1");
}

TEST(Evaluate, RefusesDeepNestingWithoutCrashing) {
  // Deep parentheses and deeply nested functions must come back with ok false instead of crashing,
  // while a 5000-long run of signs must still evaluate.
  std::string deep = std::string(5000, '(') + "1" + std::string(5000, ')');
  EXPECT_FALSE(EvaluateText(deep).ok);
  std::string signs = std::string(5000, '-') + "1";
  EXPECT_TRUE(EvaluateText(signs).ok);
  EXPECT_EQ(EvaluateText(signs).value, 1);  // an even number of minus signs
  std::string functions;
  for (int k = 0; k < 3000; ++k) functions += "ABS";
  EXPECT_FALSE(EvaluateText(functions + "1").ok);
}

// Only lowercase e is the constant; an uppercase E after digits stays an exponent, and text inside
// quotes is left alone.
TEST(Evaluate, LowerCaseEIsAlwaysTheConstant) {
  EXPECT_NEAR(EvaluateText("2e").value, 22.718281828459045, 1e-9);  // "2" followed by e's digits
  EXPECT_EQ(EvaluateText("2E2").value, 200);
  // Inside quotes neither e nor PI is replaced.
  EXPECT_EQ(EvaluateText("\"PIE\"=\"pie\"").value, -1);
}

}  // namespace
}  // namespace kelvo
