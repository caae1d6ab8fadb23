// PC key codes, the one definition for the program and its tools: a plain
// key is its character code, an extended key minus its BIOS scan code, and
// a mouse button held is 1000 + button.
#pragma once

#include <string_view>

namespace kelvo::key {

constexpr int kBackspace = 8, kTab = 9, kEnter = 13, kEsc = 27;
constexpr int kF1 = -59, kF2 = -60, kF3 = -61, kF4 = -62, kF5 = -63, kF6 = -64, kF7 = -65, kF8 = -66, kF9 = -67,
              kF10 = -68;
constexpr int kF11 = -133, kF12 = -134;
constexpr int kHome = -71, kUp = -72, kPgUp = -73, kLeft = -75, kRight = -77, kEnd = -79, kDown = -80, kPgDn = -81,
              kIns = -82, kDel = -83;
constexpr int kShiftTab = -15;
constexpr int kCtrlLeft = -115, kCtrlRight = -116, kCtrlEnd = -117, kCtrlPgDn = -118, kCtrlHome = -119,
              kCtrlPgUp = -132;
constexpr int kCtrlUp = -141, kCtrlDown = -145, kCtrlIns = -146, kCtrlDel = -147;
constexpr int kAltHome = -151, kAltUp = -152, kAltPgUp = -153, kAltLeft = -155, kAltRight = -157, kAltEnd = -159,
              kAltDown = -160, kAltPgDn = -161, kAltIns = -162, kAltDel = -163;
// Shift, Ctrl and Alt with F1..F10: these minus 0..9.
constexpr int kShiftF1 = -84, kCtrlF1 = -94, kAltF1 = -104;
constexpr int kAltH = -35, kAltP = -25, kAltT = -20;
constexpr int kLeftButton = 1000, kRightButton = 1001, kMiddleButton = 1002;

// The scan code of a letter, digit or punctuation key (0 for other
// characters); Alt with that key gives minus this code: Alt-H -35, Alt-P
// -25, Alt-T -20, Alt-1 -120 ... Alt-0 -129.
constexpr int AltScanCode(char ch) {
  constexpr std::string_view kRows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
  constexpr int kFirstScan[] = {16, 30, 44};
  const char lower = ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch - 'A' + 'a') : ch;
  for (int r = 0; r < 3; ++r) {
    const auto pos = kRows[r].find(lower);
    if (lower != '\0' && pos != std::string_view::npos) return kFirstScan[r] + static_cast<int>(pos);
  }
  if (ch >= '1' && ch <= '9') return 120 + (ch - '1');
  switch (ch) {
    case '0':
      return 129;
    case '-':
      return 130;
    case '=':
      return 131;
    case '[':
      return 26;
    case ']':
      return 27;
    case ';':
      return 39;
    case '\'':
      return 40;
    case '`':
      return 41;
    case '\\':
      return 43;
    case ',':
      return 51;
    case '.':
      return 52;
    case '/':
      return 53;
    default:
      return 0;
  }
}

// Alt plus a letter: minus the letter key's scan code.
constexpr int AltLetter(char letter) { return -AltScanCode(letter); }

static_assert(AltLetter('h') == kAltH && AltLetter('P') == kAltP && AltLetter('t') == kAltT);

}  // namespace kelvo::key
