/*
 * Turns a formula text into a number in three stages. Prepare rewrites the raw text; Tokenize
 * splits it into tokens ending with an end token; Parser reads them by recursive descent, with one
 * method per precedence level from Or down to Atom. Each level passes on a Value that is either a
 * number or a quoted text. Any error inside the parser is thrown as EvalError and turned by
 * EvaluateText into a failed Evaluation, on which Evaluate also marks the caller's text with '%'.
 */
#include "forms/evaluate.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "core/text.h"
#include "formdata/number_text.h"
#include "screen/sound_time.h"

namespace kelvo {
namespace {

// Kept as text so that the constant is tokenized and read exactly like a typed number.
constexpr std::string_view kPiText = "3.14159265358979323846";
constexpr std::string_view kEText = "2.71828182845904523536";
// The 4-byte real nearest to pi/2, as the inverse functions use it.
constexpr double kHalfPi = 1.57079637050629;
// Deeper nesting than this is refused rather than risking the stack.
constexpr int kMaxDepth = 200;

// Blanks outside quoted texts removed, constants replaced outside quoted
// texts, then everything upper-cased.
std::string Prepare(std::string_view expression) {
  std::string out;
  bool quoted = false;
  for (std::size_t i = 0; i < expression.size(); ++i) {
    char c = expression[i];
    if (c == '"') {
      quoted = !quoted;
      out += c;
      continue;
    }
    if (quoted) {
      out += c;
      continue;
    }
    if (c == ' ') continue;
    std::string_view rest = expression.substr(i);
    // Only the upper-case "PI" is matched here, because upper-casing happens afterwards; ++i plus
    // the loop's own step skips both letters.
    if (rest.starts_with("PI")) {
      out += kPiText;
      ++i;
    } else if (rest.starts_with("@TODAY")) {
      out += std::to_string(Today());
      // Together with the loop's increment this skips all six characters of "@TODAY".
      i += 5;
    } else if (c == 'e') {
      out += kEText;
    } else {
      out += c;
    }
  }
  // Quoted texts are upper-cased too, so text comparisons in Compare ignore letter case.
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return out;
}

enum class Tok {
  kNumber,
  kText,
  kPlus,
  kMinus,
  kTimes,
  kDivide,
  kIntDivide,
  kMod,
  kPower,
  kFactorial,
  kEqual,
  kGreater,
  kLess,
  kAnd,
  kOr,
  kOpen,
  kClose,
  kFunction,
  kEnd
};

struct Token {
  Tok kind = Tok::kEnd;
  double number = 0;
  std::string text;
  // Index into kFunctionNames plus one, and the case number in ApplyFunction.
  int function = 0;  // 1..29
};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Splits the prepared text into tokens; false on anything that is no part
// of an expression.
bool Tokenize(const std::string& s, std::vector<Token>& out) {
  std::size_t i = 0;
  while (i < s.size()) {
    char c = s[i];
    Token t;
    if (IsDigit(c) || c == '.') {
      std::size_t j = i;
      int digits = 0;
      while (j < s.size() && IsDigit(s[j])) ++j, ++digits;
      if (j < s.size() && s[j] == '.') {
        ++j;
        while (j < s.size() && IsDigit(s[j])) ++j, ++digits;
      }
      // Rejects a lone "." but accepts ".5" and "5.".
      if (digits == 0) return false;
      // An exponent is taken only when digits follow the letter (and an optional sign). For "1E"
      // the E is left over, and the next pass finds no token for it and fails.
      if (j < s.size() && (s[j] == 'E' || s[j] == 'D')) {
        std::size_t k = j + 1;
        if (k < s.size() && (s[k] == '+' || s[k] == '-')) ++k;
        if (k < s.size() && IsDigit(s[k])) {
          while (k < s.size() && IsDigit(s[k])) ++k;
          j = k;
        }
      }
      t.kind = Tok::kNumber;
      if (!ReadLeadingNumber(std::string_view(s).substr(i, j - i), t.number)) return false;
      i = j;
    } else if (c == '"') {
      // A text ends at the next quote, so a quote can't appear inside a text.
      std::size_t end = s.find('"', i + 1);
      if (end == std::string::npos) return false;
      t.kind = Tok::kText;
      t.text = s.substr(i + 1, end - i - 1);
      i = end + 1;
    } else {
      static const std::pair<char, Tok> kSingle[] = {
          {'+', Tok::kPlus},       {'-', Tok::kMinus}, {'*', Tok::kTimes},     {'/', Tok::kDivide},
          {'\\', Tok::kIntDivide}, {'^', Tok::kPower}, {'!', Tok::kFactorial}, {'=', Tok::kEqual},
          {'>', Tok::kGreater},    {'<', Tok::kLess},  {'(', Tok::kOpen},      {')', Tok::kClose}};
      bool found = false;
      for (auto [ch, kind] : kSingle)
        if (c == ch) {
          t.kind = kind;
          ++i;
          found = true;
          break;
        }
      if (!found) {
        std::string_view rest = std::string_view(s).substr(i);
        // The first name that matches wins, so the list order puts "ARCSINH" before "ARCSIN" and
        // "SINH" before "SIN".
        for (int f = 0; f < 29 && !found; ++f)
          if (rest.starts_with(kFunctionNames[f])) {
            t.kind = Tok::kFunction;
            t.function = f + 1;
            i += std::string_view(kFunctionNames[f]).size();
            found = true;
          }
        // These words are tried only when no function name matched.
        static const std::pair<std::string_view, Tok> kWords[] = {
            {"MOD", Tok::kMod}, {"AND", Tok::kAnd}, {"OR", Tok::kOr}};
        for (auto [word, kind] : kWords)
          if (!found && rest.starts_with(word)) {
            t.kind = kind;
            i += word.size();
            found = true;
          }
      }
      if (!found) return false;
    }
    out.push_back(std::move(t));
  }
  // The closing kEnd token lets Peek look one token ahead without any bounds check, and Run uses
  // it to detect leftover input.
  out.push_back(Token{});
  return true;
}

// Thrown inside the parser on any error; caught at the top.
struct EvalError {};

using Value = std::variant<double, std::string>;

double Checked(double v) {
  // This turns overflow and NaN, from any operator or function, into an evaluation error.
  if (!std::isfinite(v)) throw EvalError{};
  return v;
}

double Num(const Value& v) {
  if (const double* d = std::get_if<double>(&v)) return *d;
  throw EvalError{};  // a quoted text where a number belongs
}

std::int32_t Whole32(double v) {
  // std::round rounds halves away from zero, so 2.5 gives 3. NaN fails the range test below.
  double r = std::round(v);
  if (!(r >= -2147483648.0 && r <= 2147483647.0)) throw EvalError{};
  return static_cast<std::int32_t>(r);
}

double Divide(double a, double b) {
  if (b == 0) throw EvalError{};
  return Checked(a / b);
}

double Sgn(double x) { return x > 0 ? 1 : (x < 0 ? -1 : 0); }
double Sqr(double x) {
  if (x < 0) throw EvalError{};
  return std::sqrt(x);
}
double Log(double x) {
  if (!(x > 0)) throw EvalError{};
  return std::log(x);
}
double Exp(double x) { return Checked(std::exp(x)); }
double InUnitRange(double x) {
  if (!(x >= -1 && x <= 1)) throw EvalError{};
  return x;
}

double ApplyFunction(int f, double x) {
  switch (f) {
    case 1:
      return Log(x + Sqr(1 + x * x));  // ARCSINH
    case 2:
      return Log(x + Sqr(x * x - 1));  // ARCCOSH
    case 3:
      return Log(Divide(1 + x, 1 - x)) / 2;  // ARCTANH
    case 4:
      return Log(Divide(1 + Sqr(1 - x * x), x));  // ARCSECH
    case 5:
      return Log(Divide(1 + Sgn(x) * Sqr(1 + x * x), x));  // ARCCSCH
    case 6:
      return Log(Divide(x + 1, x - 1)) / 2;  // ARCCOTH
    // The inverse sine and cosine also take -1 and 1, where the arc-tangent
    // form would divide by 0.
    case 7:
      return std::asin(InUnitRange(x));  // ARCSIN
    case 8:
      // Uses the 4-byte pi/2, so ARCCOS 0 returns that value rather than the exact double.
      return kHalfPi - std::asin(InUnitRange(x));  // ARCCOS
    // Inverse secant, cosecant and cotangent by their definitions
    // (acos(1/x), asin(1/x), pi/2 - atan(x)); the arc-tangent forms of the
    // old function tables give wrong values for these three.
    case 9:
      return std::acos(InUnitRange(Divide(1, x)));  // ARCSEC
    case 10:
      return std::asin(InUnitRange(Divide(1, x)));  // ARCCSC
    case 11:
      // 2*atan(1) is pi/2 at double precision.
      return 2 * std::atan(1.0) - std::atan(x);  // ARCCOT
    case 12:
      return Checked((Exp(x) - Exp(-x)) / 2);  // SINH
    case 13:
      return Divide(Exp(x) - Exp(-x), Exp(x) + Exp(-x));  // TANH
    case 14:
      return Divide(2, Exp(x) + Exp(-x));  // SECH
    case 15:
      return Divide(2, Exp(x) - Exp(-x));  // CSCH
    case 16:
      return Divide(Exp(x) + Exp(-x), Exp(x) - Exp(-x));  // COTH
    case 17:
      return Divide(1, std::cos(x));  // SEC
    case 18:
      return Divide(1, std::sin(x));  // CSC
    case 19:
      return Divide(1, std::tan(x));  // COT
    case 20:
      return std::sin(x);
    case 21:
      return std::cos(x);
    case 22:
      return std::tan(x);
    case 23:
      return std::atan(x);  // ATN
    case 24:
      return Log(x);
    case 25:
      return Exp(x);
    case 26:
      return Sqr(x);
    case 27:
      // The base-10 logarithm, computed from the natural one.
      return Log(x) / std::log(10.0);  // CLG
    case 28:
      return std::fabs(x);
    case 29:
      // A bitwise complement, so NOT 0 is -1 and NOT -1 is 0, matching the truth values that
      // comparisons give.
      return ~Whole32(x);  // NOT
    default:
      throw EvalError{};
  }
}

double Factorial(double x) {
  // 171! is beyond the range of a double, hence the upper limit of 170.
  if (x != std::floor(x) || x < 0 || x > 170) throw EvalError{};
  double r = 1;
  for (int k = 2; k <= static_cast<int>(x); ++k) r *= k;
  return r;
}

// Folds a run of signs pairwise ("++" and "--" to "+", "-+" to "-"), from
// the left, until only "+", "-" or "+-" is left. The number of minus signs
// keeps its parity, so the value's sign never depends on the order.
std::string FoldSigns(std::string_view run) {
  // Trace of "--+-": '-', then "--" becomes "+", then "++" becomes "+", then "+-" stays. Three
  // minus signs fold to one, so the parity is kept.
  std::string out;
  for (char c : run) {
    out += c;
    while (out.size() >= 2) {
      std::string_view tail = std::string_view(out).substr(out.size() - 2);
      if (tail == "++" || tail == "--") {
        out.resize(out.size() - 2);
        out += '+';
      } else if (tail == "-+") {
        out.resize(out.size() - 2);
        out += '-';
      } else {
        break;
      }
    }
  }
  return out;
}

class Parser {
 public:
  // Holds only a reference, so the token vector must outlive the Parser.
  explicit Parser(const std::vector<Token>& tokens) : t_(tokens) {}

  double Run() {
    Value v = Or();
    // Tokens left after a complete expression, such as "2 3", are an error. Num then refuses a
    // bare text as the final result.
    if (Peek() != Tok::kEnd) throw EvalError{};
    return Checked(Num(v));
  }

 private:
  Tok Peek() const { return t_[pos_].kind; }
  const Token& Take() { return t_[pos_++]; }

  // Counts nesting while a Signed or Atom call is active. The destructor also runs while an
  // EvalError unwinds the stack, so the count stays balanced.
  struct Depth {
    explicit Depth(int& d) : d_(d) {
      if (++d_ > kMaxDepth) throw EvalError{};
    }
    ~Depth() { --d_; }
    int& d_;
  };

  std::string SignRun() {
    std::string run;
    while (Peek() == Tok::kPlus || Peek() == Tok::kMinus) run += Take().kind == Tok::kPlus ? '+' : '-';
    // The run is never empty after FoldSigns, whose result is "+", "-" or "+-".
    return run.empty() ? run : FoldSigns(run);
  }

  Value Or() {
    Value l = And();
    while (Peek() == Tok::kOr) {
      Take();
      Value r = And();
      // Bitwise on 32-bit whole numbers, for example 5 OR 2 is 7. On the truth values -1 and 0 it
      // works as a logical OR.
      l = static_cast<double>(Whole32(Num(l)) | Whole32(Num(r)));
    }
    return l;
  }

  Value And() {
    Value l = Compare();
    while (Peek() == Tok::kAnd) {
      Take();
      Value r = Compare();
      l = static_cast<double>(Whole32(Num(l)) & Whole32(Num(r)));
    }
    return l;
  }

  Value Compare() {
    Value l = Sum();
    while (Peek() == Tok::kEqual || Peek() == Tok::kGreater || Peek() == Tok::kLess) {
      Tok op = Take().kind;
      Value r = Sum();
      int order = 0;
      // A number compared with a text is an error.
      if (l.index() != r.index()) throw EvalError{};
      if (const auto* ls = std::get_if<std::string>(&l)) {
        // Texts compare without their trailing blanks.
        std::string a = TrimRight(*ls), b = TrimRight(std::get<std::string>(r));
        order = a < b ? -1 : (a > b ? 1 : 0);
      } else {
        double a = std::get<double>(l), b = std::get<double>(r);
        order = a < b ? -1 : (a > b ? 1 : 0);
      }
      bool truth = op == Tok::kEqual ? order == 0 : (op == Tok::kGreater ? order > 0 : order < 0);
      // Comparisons chain from the left: 1<2=-1 is first (1<2), which gives -1, and then -1=-1,
      // which gives -1.
      l = truth ? -1.0 : 0.0;
    }
    return l;
  }

  Value Sum() {
    Value l = Product(false);
    while (Peek() == Tok::kPlus || Peek() == Tok::kMinus) {
      std::string run = SignRun();
      // The signs between operands are all consumed here, and "+-" adds a negated operand. The
      // negation travels down to Signed so that it binds before "^": 3+-2^2 is 3+(-2)^2 = 7.
      bool negate = run.size() == 2;  // "+-": a plus and a negative operand
      double r = Num(Product(negate));
      double a = Num(l);
      l = Checked(run[0] == '+' ? a + r : a - r);
    }
    return l;
  }

  Value Product(bool negate) {
    Value l = Power(negate);
    while (Peek() == Tok::kTimes || Peek() == Tok::kDivide || Peek() == Tok::kIntDivide || Peek() == Tok::kMod) {
      Tok op = Take().kind;
      double r = Num(Power(false));
      double a = Num(l);
      switch (op) {
        case Tok::kTimes:
          l = Checked(a * r);
          break;
        case Tok::kDivide:
          l = Divide(a, r);
          break;
        default: {
          std::int64_t x = Whole32(a), y = Whole32(r);
          if (y == 0) throw EvalError{};
          l = op == Tok::kIntDivide ? Checked(static_cast<double>(x / y)) : static_cast<double>(x % y);
          break;
        }
      }
    }
    return l;
  }

  Value Power(bool negate) {
    Value l = Signed(negate);
    // Taken from the left: 2^3^2 is (2^3)^2 = 64. The right operand may carry its own sign, so
    // 2^-1 is 0.5.
    while (Peek() == Tok::kPower) {
      Take();
      double r = Num(Signed(false));
      // A negative base with a fractional exponent gives NaN, which Checked refuses.
      l = Checked(std::pow(Num(l), r));
    }
    return l;
  }

  // A signed operand: the sign belongs to the number, so it binds tighter
  // than "^".
  Value Signed(bool negate) {
    Depth depth(depth_);
    std::string run = SignRun();
    // Any minus in the folded run flips the sign. In -2^2 the minus negates the 2 before "^" is
    // applied, which gives 4.
    if (run.find('-') != std::string::npos) negate = !negate;
    Value v = Postfix();
    // The sign is applied only when one is present, so a signed text fails in Num while an
    // unsigned text passes through.
    if (!run.empty() || negate) {
      double d = Num(v);
      v = negate ? -d : d;
    }
    return v;
  }

  Value Postfix() {
    Value v = Atom();
    // Repeated factorials apply in turn: 3!! is 6! = 720.
    while (Peek() == Tok::kFactorial) {
      Take();
      v = Factorial(Num(v));
    }
    return v;
  }

  Value Atom() {
    Depth depth(depth_);
    const Token& t = Take();
    switch (t.kind) {
      case Tok::kNumber:
        return t.number;
      case Tok::kText:
        return t.text;
      case Tok::kOpen: {
        Value v = Or();
        if (Take().kind != Tok::kClose) throw EvalError{};
        return v;
      }
      case Tok::kFunction: {
        int f = t.function;
        // The argument is one signed operand with its own factorials: SIN2+1 is SIN(2)+1, while
        // SQR4! is the square root of 24.
        double x = Num(Signed(false));
        return Checked(ApplyFunction(f, x));
      }
      default:
        throw EvalError{};  // an operator where an operand belongs, or the end
    }
  }

  const std::vector<Token>& t_;
  std::size_t pos_ = 0;
  int depth_ = 0;
};

}  // namespace

Evaluation EvaluateText(std::string_view expression) {
  Evaluation fail{0, false};
  std::string s = Prepare(expression);
  // A text already marked with Evaluate's '%' is refused as it stands.
  if (!s.empty() && s[0] == '%') return fail;
  // An empty or all-blank expression is valid and gives 0.
  if (s.empty()) return {0, true};
  std::vector<Token> tokens;
  if (!Tokenize(s, tokens)) return fail;
  try {
    double v = Parser(tokens).Run();
    // Turns a negative zero into 0.
    return {v == 0 ? 0.0 : v, true};
  } catch (const EvalError&) {
    return fail;
  }
}

double Evaluate(std::string& expression) {
  Evaluation e = EvaluateText(expression);
  if (!e.ok) {
    // The marker goes into the caller's text, which later EvaluateText calls refuse while it is
    // there.
    expression.insert(expression.begin(), '%');
    return 0;
  }
  return e.value;
}

}  // namespace kelvo
