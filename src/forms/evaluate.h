// The formula evaluator: the value of a numeric expression text with
// numbers, quoted texts, the operators + - * / \ MOD ^ ! = > < AND OR,
// parentheses, 29 functions and the constants PI, e and @TODAY.
//
// Precedence, highest first, each level taken from the left: parentheses;
// functions (applied to the operand written directly after the name);
// factorial "!"; the sign of a number (so -2^2 is 4); "^" (so 2^3^2 is
// 64); "*", "/", "\", MOD; "+", "-"; "=", ">", "<" (texts in quotes compare
// as texts); AND; OR. Runs of signs fold pairwise: "++" and "--" become
// "+", "-+" becomes "-". Comparisons give -1 for true and 0 for false.
#pragma once

#include <string>
#include <string_view>

namespace kelvo {

struct Evaluation {
  double value = 0;
  bool ok = true;
};

// The value of an expression; on an error (unbalanced parentheses, an
// operator at the start, division by 0, an argument outside a function's
// domain, a factorial outside 0..170, a result beyond the range of 8-byte
// reals, or text that is no expression) value 0 and ok false.
Evaluation EvaluateText(std::string_view expression);

// The same with the error rule of the calculated fields: on an error the
// result is 0 and the expression text gets a "%" put in front.
double Evaluate(std::string& expression);

// The names of the 29 functions, in the order in which they are looked for.
inline constexpr const char* kFunctionNames[29] = {
    "ARCSINH", "ARCCOSH", "ARCTANH", "ARCSECH", "ARCCSCH", "ARCCOTH", "ARCSIN", "ARCCOS", "ARCSEC", "ARCCSC",
    "ARCCOT",  "SINH",    "TANH",    "SECH",    "CSCH",    "COTH",    "SEC",    "CSC",    "COT",    "SIN",
    "COS",     "TAN",     "ATN",     "LOG",     "EXP",     "SQR",     "CLG",    "ABS",    "NOT"};

}  // namespace kelvo
