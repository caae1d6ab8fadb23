#include "platform/key_decoder.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "core/cp437.h"

namespace kelvo {
namespace {

constexpr char kEscByte = '\x1b';
// A sequence longer than this is not one a keyboard sends; it is dropped.
constexpr std::size_t kMaxSequence = 40;

// The keys that take modifiers, and their PC codes plain / with Shift /
// Ctrl / Alt.
enum Base {
  kUpKey,
  kDownKey,
  kLeftKey,
  kRightKey,
  kHomeKey,
  kEndKey,
  kPgUpKey,
  kPgDnKey,
  kInsKey,
  kDelKey,
  kF1Key,
  kF2Key,
  kF3Key,
  kF4Key,
  kF5Key,
  kF6Key,
  kF7Key,
  kF8Key,
  kF9Key,
  kF10Key,
  kF11Key,
  kF12Key,
  kNoKey
};

struct Variants {
  int plain, shift, ctrl, alt;
};

constexpr std::array<Variants, kNoKey> kVariants = {{
    {key::kUp, key::kUp, key::kCtrlUp, key::kAltUp},
    {key::kDown, key::kDown, key::kCtrlDown, key::kAltDown},
    {key::kLeft, key::kLeft, key::kCtrlLeft, key::kAltLeft},
    {key::kRight, key::kRight, key::kCtrlRight, key::kAltRight},
    {key::kHome, key::kHome, key::kCtrlHome, key::kAltHome},
    {key::kEnd, key::kEnd, key::kCtrlEnd, key::kAltEnd},
    {key::kPgUp, key::kPgUp, key::kCtrlPgUp, key::kAltPgUp},
    {key::kPgDn, key::kPgDn, key::kCtrlPgDn, key::kAltPgDn},
    {key::kIns, key::kIns, key::kCtrlIns, key::kAltIns},
    {key::kDel, key::kDel, key::kCtrlDel, key::kAltDel},
    {-59, -84, -94, -104},
    {-60, -85, -95, -105},
    {-61, -86, -96, -106},
    {-62, -87, -97, -107},
    {-63, -88, -98, -108},
    {-64, -89, -99, -109},
    {-65, -90, -100, -110},
    {-66, -91, -101, -111},
    {-67, -92, -102, -112},
    {-68, -93, -103, -113},
    {-133, -135, -137, -139},
    {-134, -136, -138, -140},
}};

// xterm modifier parameter: 1 + (1 shift, 2 alt, 4 ctrl, 8 meta).
constexpr int kShiftBit = 1, kAltBit = 2, kCtrlBit = 4;

int WithModifiers(Base base, int modifiers) {
  const Variants& v = kVariants[base];
  if (modifiers & kCtrlBit) return v.ctrl;
  if (modifiers & (kAltBit | 8)) return v.alt;
  if (modifiers & kShiftBit) return v.shift;
  return v.plain;
}

// Number of a "CSI n ~" sequence -> key. rxvt and the Linux console send
// Shift-F3..F10 as 25..34.
struct TildeKey {
  int number;
  Base base;
  int modifiers;
};
constexpr std::array<TildeKey, 28> kTildeKeys = {{
    {1, kHomeKey, 0},        {2, kInsKey, 0},         {3, kDelKey, 0},         {4, kEndKey, 0},
    {5, kPgUpKey, 0},        {6, kPgDnKey, 0},        {7, kHomeKey, 0},        {8, kEndKey, 0},
    {11, kF1Key, 0},         {12, kF2Key, 0},         {13, kF3Key, 0},         {14, kF4Key, 0},
    {15, kF5Key, 0},         {17, kF6Key, 0},         {18, kF7Key, 0},         {19, kF8Key, 0},
    {20, kF9Key, 0},         {21, kF10Key, 0},        {23, kF11Key, 0},        {24, kF12Key, 0},
    {25, kF3Key, kShiftBit}, {26, kF4Key, kShiftBit}, {28, kF5Key, kShiftBit}, {29, kF6Key, kShiftBit},
    {31, kF7Key, kShiftBit}, {32, kF8Key, kShiftBit}, {33, kF9Key, kShiftBit}, {34, kF10Key, kShiftBit},
}};

// Final byte of a CSI or SS3 sequence -> key (A..D arrows, H/F Home/End,
// P..S F1..F4).
Base LetterKey(char final) {
  switch (final) {
    case 'A':
      return kUpKey;
    case 'B':
      return kDownKey;
    case 'C':
      return kRightKey;
    case 'D':
      return kLeftKey;
    case 'H':
      return kHomeKey;
    case 'F':
      return kEndKey;
    case 'P':
      return kF1Key;
    case 'Q':
      return kF2Key;
    case 'R':
      return kF3Key;
    case 'S':
      return kF4Key;
    default:
      return kNoKey;
  }
}

// Splits "1;5" into numbers; missing ones are 0. Sub-parameters after ':'
// are ignored.
std::vector<int> SplitParams(std::string_view params) {
  std::vector<int> values;
  int value = 0;
  bool in_sub = false;
  for (char c : params) {
    if (c == ';') {
      values.push_back(value);
      value = 0;
      in_sub = false;
    } else if (c == ':') {
      in_sub = true;
    } else if (c >= '0' && c <= '9' && !in_sub) {
      value = std::min(value * 10 + (c - '0'), 100000);
    }
  }
  values.push_back(value);
  return values;
}

int ModifierBits(const std::vector<int>& params) {
  if (params.size() < 2 || params[1] < 2) return 0;
  return params[1] - 1;
}

// The PC code of Alt with a printable character, or the character itself
// when the PC keyboard has no Alt code for it.
int AltCharacter(char c) {
  const int scan = key::AltScanCode(c);
  return scan ? -scan : static_cast<unsigned char>(c);
}

MouseReport MouseFromButtonByte(int cb, bool release, int row, int col) {
  MouseReport report;
  report.row = std::max(row, 1);
  report.col = std::max(col, 1);
  const int low = cb & 3;
  static constexpr std::array<int, 4> kButtons = {1, 3, 2, 0};  // left, middle, right
  report.button = kButtons[low];
  if (cb & 64) {
    report.action = MouseReport::Action::kWheel;
    report.button = 0;
  } else if (cb & 32) {
    report.action = MouseReport::Action::kMotion;
  } else if (release || low == 3) {
    report.action = MouseReport::Action::kRelease;
  } else {
    report.action = MouseReport::Action::kPress;
  }
  return report;
}

}  // namespace

void KeyDecoder::Feed(std::string_view bytes) { buffer_.append(bytes); }

void KeyDecoder::FlushPending() {
  if (!buffer_.empty()) flushing_ = true;
}

void KeyDecoder::AddSequence(std::string sequence, int key) {
  if (sequence.size() < 2 || sequence[0] != kEscByte) return;
  for (auto& s : sequences_) {
    if (s.bytes == sequence) {
      s.key = key;
      return;
    }
  }
  sequences_.push_back({std::move(sequence), key});
}

void KeyDecoder::Clear() {
  buffer_.clear();
  flushing_ = false;
}

std::optional<InputEvent> KeyDecoder::Next() {
  while (!buffer_.empty()) {
    InputEvent event;
    std::size_t used = 0;
    Parse result = ParseOne(event, used);
    if (result == Parse::kNeedMore) {
      if (!flushing_) return std::nullopt;
      // Nothing more is coming: the first byte stands alone. An Esc is
      // the Esc key; a byte of a cut-off UTF-8 character is Latin-1.
      const auto first = static_cast<unsigned char>(buffer_[0]);
      buffer_.erase(0, 1);
      if (first == 0x1b) return InputEvent::Key(key::kEsc);
      const int code = UnicodeToCp437(first);
      if (code >= 0) return InputEvent::Key(code);
      continue;
    }
    buffer_.erase(0, std::max<std::size_t>(used, 1));
    if (result == Parse::kEvent) return event;
  }
  flushing_ = false;
  return std::nullopt;
}

KeyDecoder::Parse KeyDecoder::ParseOne(InputEvent& event, std::size_t& used) const {
  if (buffer_[0] == kEscByte) return ParseEscape(event, used);
  return ParseText(event, used);
}

KeyDecoder::Parse KeyDecoder::ParseText(InputEvent& event, std::size_t& used) const {
  const auto b = static_cast<unsigned char>(buffer_[0]);
  used = 1;
  if (b == 0x7f || b == 0x08) {
    event = InputEvent::Key(key::kBackspace);
    return Parse::kEvent;
  }
  if (b == '\r' || b == '\n') {
    event = InputEvent::Key(key::kEnter);
    return Parse::kEvent;
  }
  if (b == 0) return Parse::kConsumed;
  if (b < 0x80) {
    event = InputEvent::Key(b);
    return Parse::kEvent;
  }
  Utf8Step step = DecodeUtf8(buffer_);
  char32_t ch = b;  // Latin-1 when not UTF-8
  if (step.status == Utf8Step::Status::kIncomplete) return Parse::kNeedMore;
  if (step.status == Utf8Step::Status::kOk) {
    ch = step.ch;
    used = step.length;
  }
  const int code = UnicodeToCp437(ch);
  if (code < 0) return Parse::kConsumed;
  event = InputEvent::Key(code);
  return Parse::kEvent;
}

KeyDecoder::Parse KeyDecoder::ParseEscape(InputEvent& event, std::size_t& used) const {
  if (buffer_.size() == 1) return Parse::kNeedMore;

  // Sequences from the terminal description come first.
  const Sequence* best = nullptr;
  bool longer_possible = false;
  for (const auto& s : sequences_) {
    if (buffer_.size() >= s.bytes.size()) {
      if (buffer_.compare(0, s.bytes.size(), s.bytes) == 0 && (!best || s.bytes.size() > best->bytes.size())) {
        best = &s;
      }
    } else if (s.bytes.compare(0, buffer_.size(), buffer_) == 0) {
      longer_possible = true;
    }
  }
  if (longer_possible && !flushing_) return Parse::kNeedMore;
  if (best) {
    used = best->bytes.size();
    event = InputEvent::Key(best->key);
    return Parse::kEvent;
  }

  const auto second = static_cast<unsigned char>(buffer_[1]);
  // Esc followed by one more byte and nothing else in time: Alt with
  // that key, even for the bytes that usually open a sequence.
  if (flushing_ && buffer_.size() == 2 && second >= 0x20 && second < 0x7f) {
    used = 2;
    event = InputEvent::Key(AltCharacter(static_cast<char>(second)));
    return Parse::kEvent;
  }
  if (second == '[') return ParseCsi(event, used);
  if (second == 'O') return ParseSs3(event, used);

  if (second >= 0x20 && second < 0x7f) {
    used = 2;
    event = InputEvent::Key(AltCharacter(static_cast<char>(second)));
    return Parse::kEvent;
  }
  switch (second) {
    case 0x7f:
    case 0x08:
      used = 2;
      event = InputEvent::Key(-14);  // Alt-Backspace
      return Parse::kEvent;
    case '\t':
      used = 2;
      event = InputEvent::Key(-165);  // Alt-Tab
      return Parse::kEvent;
    case '\r':
    case '\n':
      used = 2;
      event = InputEvent::Key(-28);  // Alt-Enter
      return Parse::kEvent;
    default:
      break;
  }
  if (second >= 0x80) {
    // Alt with a non-ASCII character: the character alone.
    used = 1;
    return Parse::kConsumed;
  }
  // Esc before another control character (Esc Esc ...): the Esc key.
  used = 1;
  event = InputEvent::Key(key::kEsc);
  return Parse::kEvent;
}

KeyDecoder::Parse KeyDecoder::ParseCsi(InputEvent& event, std::size_t& used) const {
  const std::string_view buf = buffer_;
  if (buf.size() < 3) return Parse::kNeedMore;

  // Linux console F1..F5: Esc [ [ A..E.
  if (buf[2] == '[') {
    if (buf.size() < 4) return Parse::kNeedMore;
    used = 4;
    if (buf[3] >= 'A' && buf[3] <= 'E') {
      event = InputEvent::Key(kVariants[kF1Key + (buf[3] - 'A')].plain);
      return Parse::kEvent;
    }
    return Parse::kConsumed;
  }

  // X10 mouse report: Esc [ M, then button, column and row bytes + 32.
  if (buf[2] == 'M') {
    if (buf.size() < 6) return Parse::kNeedMore;
    used = 6;
    const int cb = static_cast<unsigned char>(buf[3]) - 32;
    const int col = static_cast<unsigned char>(buf[4]) - 32;
    const int row = static_cast<unsigned char>(buf[5]) - 32;
    event = InputEvent::Mouse(MouseFromButtonByte(cb, false, row, col));
    return Parse::kEvent;
  }

  // Parameter bytes, then intermediates, then one final byte.
  std::size_t i = 2;
  while (i < buf.size() && buf[i] >= 0x30 && buf[i] <= 0x3f) ++i;
  while (i < buf.size() && buf[i] >= 0x20 && buf[i] <= 0x2f && buf[i] != '$') ++i;
  if (i >= buf.size()) {
    if (i >= kMaxSequence) {
      used = i;
      return Parse::kConsumed;
    }
    return Parse::kNeedMore;
  }
  const char final = buf[i];
  if (final < 0x24 || final > 0x7e) {
    // Broken sequence: drop what was read, keep the stray byte.
    used = i;
    return Parse::kConsumed;
  }
  used = i + 1;
  std::string_view params = buf.substr(2, i - 2);

  // SGR mouse report: Esc [ < button ; column ; row M (press) or m (release).
  if (!params.empty() && params[0] == '<') {
    if (final != 'M' && final != 'm') return Parse::kConsumed;
    const auto values = SplitParams(params.substr(1));
    if (values.size() < 3) return Parse::kConsumed;
    event = InputEvent::Mouse(MouseFromButtonByte(values[0], final == 'm', values[2], values[1]));
    return Parse::kEvent;
  }
  if (!params.empty() && params[0] >= 0x3c) return Parse::kConsumed;  // private replies

  const auto values = SplitParams(params);
  const int modifiers = ModifierBits(values);

  if (final == 'Z') {
    event = InputEvent::Key(key::kShiftTab);
    return Parse::kEvent;
  }
  if (final == '~' || final == '^' || final == '$' || final == '@') {
    const int number = values[0];
    int extra = 0;
    if (final == '^') extra = kCtrlBit;   // rxvt Ctrl
    if (final == '$') extra = kShiftBit;  // rxvt Shift
    if (final == '@') extra = kCtrlBit | kShiftBit;
    for (const auto& t : kTildeKeys) {
      if (t.number == number) {
        event = InputEvent::Key(WithModifiers(t.base, modifiers | extra | t.modifiers));
        return Parse::kEvent;
      }
    }
    return Parse::kConsumed;
  }
  if (final >= 'a' && final <= 'd') {  // rxvt Shift + arrow
    event = InputEvent::Key(WithModifiers(LetterKey(static_cast<char>(final - 'a' + 'A')), kShiftBit));
    return Parse::kEvent;
  }
  const Base base = LetterKey(final);
  if (base != kNoKey) {
    event = InputEvent::Key(WithModifiers(base, modifiers));
    return Parse::kEvent;
  }
  return Parse::kConsumed;
}

KeyDecoder::Parse KeyDecoder::ParseSs3(InputEvent& event, std::size_t& used) const {
  const std::string_view buf = buffer_;
  if (buf.size() < 3) return Parse::kNeedMore;
  // Old xterm put a modifier between O and the final byte (Esc O 5 P).
  std::size_t i = 2;
  while (i < buf.size() && ((buf[i] >= '0' && buf[i] <= '9') || buf[i] == ';')) ++i;
  if (i >= buf.size()) return i >= kMaxSequence ? (used = i, Parse::kConsumed) : Parse::kNeedMore;
  const char final = buf[i];
  if (final < 0x20 || final > 0x7e) {
    // Not a sequence after all: Alt-O, then the rest as typed.
    used = 2;
    event = InputEvent::Key(AltCharacter('O'));
    return Parse::kEvent;
  }
  used = i + 1;
  const auto values = SplitParams(buf.substr(2, i - 2));
  int modifiers = values.size() >= 2 ? ModifierBits(values) : (values[0] >= 2 ? values[0] - 1 : 0);

  if (final == 'M') {
    event = InputEvent::Key(key::kEnter);
    return Parse::kEvent;
  }
  if (final >= 'j' && final <= 'y') {  // keypad in application mode
    static constexpr std::string_view kKeypad = "*+,-./0123456789";
    event = InputEvent::Key(kKeypad[final - 'j']);
    return Parse::kEvent;
  }
  if (final == 'X') {
    event = InputEvent::Key('=');
    return Parse::kEvent;
  }
  if (final >= 'a' && final <= 'd') {  // rxvt Ctrl + arrow
    event = InputEvent::Key(WithModifiers(LetterKey(static_cast<char>(final - 'a' + 'A')), kCtrlBit));
    return Parse::kEvent;
  }
  const Base base = LetterKey(final);
  if (base != kNoKey) {
    event = InputEvent::Key(WithModifiers(base, modifiers));
    return Parse::kEvent;
  }
  return Parse::kConsumed;
}

}  // namespace kelvo
