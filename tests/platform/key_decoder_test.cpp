/*
 * Checks the decoder that turns raw terminal input bytes into PC key codes and mouse events. Feed
 * appends bytes, Next hands out one event at a time or nothing while a sequence may still be
 * incomplete, HasPending tells whether bytes are held back, and FlushPending stops waiting, as
 * when the Esc delay runs out, so held bytes are decoded as they stand. Sequences added with
 * AddSequence are tried before the built-in ones.
 */
#include "platform/key_decoder.h"

#include <gtest/gtest.h>

#include <vector>

#include "screen/input.h"

namespace kelvo {
namespace {

// Feeds the bytes, then lets the Esc wait run out, and returns the keys.
std::vector<int> Decode(KeyDecoder& decoder, std::string_view bytes) {
  std::vector<int> keys;
  decoder.Feed(bytes);
  // Complete keys are drained before each flush so they come out ahead of whatever the flush
  // releases; the second round decodes any bytes still held after the first flush.
  for (int round = 0; round < 2; ++round) {
    while (auto event = decoder.Next()) {
      // Only key events are collected; mouse reports are skipped here and checked in MouseReports.
      if (event->kind == InputEvent::Kind::kKey) keys.push_back(event->key);
    }
    decoder.FlushPending();
  }
  return keys;
}

std::vector<int> Decode(std::string_view bytes) {
  KeyDecoder decoder;
  return Decode(decoder, bytes);
}

TEST(KeyDecoder, SequencesToPcKeys) {
  struct Case {
    std::string_view bytes;
    std::vector<int> keys;
  };
  // Expected values are PC key codes: printable keys as their character, Enter 13, Backspace 8,
  // special keys as negative codes, so one key gives one code whichever terminal sent it, e.g. -59
  // for F1 from xterm, the Linux console and rxvt alike.
  const Case cases[] = {
      // Plain keys.
      {"a", {'a'}},
      {"\r", {13}},
      {"\n", {13}},
      {"\t", {9}},
      {"\x7f", {8}},
      {"\b", {8}},
      {"\x1b", {27}},
      {"\x03", {3}},
      {std::string_view("\0", 1), {}},
      // Function keys: xterm (SS3 and CSI), Linux console, rxvt.
      {"\x1bOP", {-59}},
      {"\x1bOQ", {-60}},
      {"\x1bOR", {-61}},
      {"\x1bOS", {-62}},
      {"\x1b[15~", {-63}},
      {"\x1b[17~", {-64}},
      {"\x1b[18~", {-65}},
      {"\x1b[19~", {-66}},
      {"\x1b[20~", {-67}},
      {"\x1b[21~", {-68}},
      {"\x1b[11~", {-59}},
      {"\x1b[[A", {-59}},
      {"\x1b[[E", {-63}},
      {"\x1b[23~", {-133}},
      {"\x1b[1;2P", {-84}},    // Shift-F1
      {"\x1b[21;5~", {-103}},  // Ctrl-F10
      {"\x1b[1;3Q", {-105}},   // Alt-F2
      {"\x1b[25~", {-86}},     // Linux console Shift-F3
      // Cursor block, both cursor-key modes.
      {"\x1b[A", {-72}},
      {"\x1bOA", {-72}},
      {"\x1b[B", {-80}},
      {"\x1b[C", {-77}},
      {"\x1b[D", {-75}},
      {"\x1b[H", {-71}},
      {"\x1bOH", {-71}},
      {"\x1b[F", {-79}},
      {"\x1bOF", {-79}},
      {"\x1b[1~", {-71}},
      {"\x1b[4~", {-79}},
      {"\x1b[7~", {-71}},
      {"\x1b[8~", {-79}},
      {"\x1b[2~", {-82}},
      {"\x1b[3~", {-83}},
      {"\x1b[5~", {-73}},
      {"\x1b[6~", {-81}},
      {"\x1b[Z", {-15}},
      // Modifiers: xterm parameters, rxvt finals.
      {"\x1b[5;5~", {-132}},
      {"\x1b[6;5~", {-118}},
      {"\x1b[5^", {-132}},
      {"\x1b[6^", {-118}},
      {"\x1b[1;5D", {-115}},
      {"\x1b[1;5C", {-116}},
      {"\x1b[1;5H", {-119}},
      {"\x1b[1;5F", {-117}},
      {"\x1bOd", {-115}},
      {"\x1b[1;2A", {-72}},  // Shift-Up is Up
      {"\x1b[a", {-72}},
      {"\x1b[1;3B", {-160}},  // Alt-Down
      {"\x1b[3;5~", {-147}},  // Ctrl-Del
      // Alt with letters and digits.
      {"\x1bh", {-35}},
      {"\x1bH", {-35}},
      {"\x1bp", {-25}},
      {"\x1bt", {-20}},
      {"\x1bq", {-16}},
      {"\x1bm", {-50}},
      {"\x1b"
       "1",
       {-120}},
      {"\x1b"
       "0",
       {-129}},
      {"\x1bO", {-24}},  // Alt-O alone: not a sequence
      {"\x1b[", {-26}},  // Alt-[ alone
      {"\x1b\x7f", {-14}},
      {"\x1b\x1b", {27, 27}},
      {"\x1b\x1b[A", {27, -72}},
      // Keypad in application mode.
      {"\x1bOM", {13}},
      {"\x1bOp", {'0'}},
      {"\x1bOk", {'+'}},
      // UTF-8 and stray bytes.
      {"é", {130}},
      {"ü╔", {129, 201}},
      {"€x", {'x'}},
      {"\xe9", {130}},  // Latin-1
      {"\xc4", {142}},  // cut-off UTF-8: Latin-1 once nothing follows
      {"\xc3", {}},     // Latin-1 A-tilde has no PC form
      // Unknown or broken sequences are dropped, what follows survives.
      {"\x1b[99~x", {'x'}},
      {"\x1b[200~ab\x1b[201~", {'a', 'b'}},
      {"\x1b[?1;2cz", {'z'}},
      {"\x1b[I\x1b[O", {}},
      {"\x1b[1\x03", {3}},
      // Several keys in one read.
      {"ab\x1bOP\x1b[Bc\r", {'a', 'b', -59, -80, 'c', 13}},
  };
  // A failing case prints its input bytes so the sequence can be read in the test log.
  for (const auto& c : cases) {
    EXPECT_EQ(Decode(c.bytes), c.keys) << testing::PrintToString(std::string(c.bytes));
  }
}

TEST(KeyDecoder, WaitsForTheRestOfASequence) {
  KeyDecoder decoder;
  // A lone Esc is held rather than reported, since more bytes may follow to form a sequence; Next
  // gives nothing until the rest arrives or the wait is flushed.
  decoder.Feed("\x1b");
  EXPECT_FALSE(decoder.Next());
  EXPECT_TRUE(decoder.HasPending());
  decoder.Feed("[5;");
  EXPECT_FALSE(decoder.Next());
  // The bytes so far now complete Ctrl-PgUp, the -132 of the table, and nothing is left pending.
  decoder.Feed("5~");
  auto event = decoder.Next();
  ASSERT_TRUE(event);
  EXPECT_EQ(event->key, key::kCtrlPgUp);
  EXPECT_FALSE(decoder.HasPending());

  // UTF-8 split across reads is held the same way; the three bytes together decode to code 201.
  decoder.Feed("\xe2\x95");  // first two bytes of a box character
  EXPECT_FALSE(decoder.Next());
  decoder.Feed("\x94");
  event = decoder.Next();
  ASSERT_TRUE(event);
  EXPECT_EQ(event->key, 201);
}

TEST(KeyDecoder, TerminalDescriptionSequencesComeFirst) {
  KeyDecoder decoder;
  // Sequences from a terminal description are matched before the built-in table, so a terminal's
  // own sequence wins over the built-in meaning of the same bytes; here the two decode to F5 (-63)
  // and F9 (-67).
  decoder.AddSequence("\x1b[G~", key::kF5);  // made-up terminal
  decoder.AddSequence("\x1bOw", key::kF9);   // overrides keypad 7
  EXPECT_EQ(Decode(decoder, "\x1b[G~\x1bOw"), (std::vector<int>{-63, -67}));
}

TEST(KeyDecoder, MouseReports) {
  using A = MouseReport::Action;
  struct Case {
    std::string_view bytes;
    A action;
    int button, row, col;
  };
  // SGR reports give column then row, so "\x1b[<0;10;5M" is row 5, column 10; M is a press and m a
  // release, 32 marks motion, 64 the wheel, and report button 1 becomes 3. In X10 form each byte
  // is its value plus 32, in order button, column, row: "#*%" is 3, 10, 5, and 3 marks a release,
  // which names no button, hence 0.
  const Case cases[] = {
      {"\x1b[<0;10;5M", A::kPress, 1, 5, 10},   {"\x1b[<0;10;5m", A::kRelease, 1, 5, 10},
      {"\x1b[<2;80;25M", A::kPress, 2, 25, 80}, {"\x1b[<1;1;1M", A::kPress, 3, 1, 1},
      {"\x1b[<32;12;6M", A::kMotion, 1, 6, 12}, {"\x1b[<64;3;3M", A::kWheel, 0, 3, 3},
      {"\x1b[M !!", A::kPress, 1, 1, 1},  // X10: bytes + 32
      {"\x1b[M#*%", A::kRelease, 0, 5, 10},     {"\x1b[M\"p9", A::kPress, 2, 25, 80},
  };
  for (const auto& c : cases) {
    KeyDecoder decoder;
    decoder.Feed(c.bytes);
    auto event = decoder.Next();
    ASSERT_TRUE(event) << testing::PrintToString(std::string(c.bytes));
    ASSERT_EQ(event->kind, InputEvent::Kind::kMouse);
    EXPECT_EQ(event->mouse.action, c.action);
    EXPECT_EQ(event->mouse.button, c.button);
    EXPECT_EQ(event->mouse.row, c.row);
    EXPECT_EQ(event->mouse.col, c.col);
    // Each report makes exactly one event, with no leftover bytes decoded as keys.
    EXPECT_FALSE(decoder.Next());
  }
}

// AltScanCode gives the PC scan code of a letter or digit pressed with Alt, in either case, and 0
// for any other character; the Alt key codes in the decoder table are these codes negated, as the
// loop checks for every letter.
TEST(KeyDecoder, AltScanCodes) {
  EXPECT_EQ(key::AltScanCode('h'), 35);
  EXPECT_EQ(key::AltScanCode('P'), 25);
  EXPECT_EQ(key::AltScanCode('t'), 20);
  EXPECT_EQ(key::AltScanCode('a'), 30);
  EXPECT_EQ(key::AltScanCode('z'), 44);
  EXPECT_EQ(key::AltScanCode('9'), 128);
  EXPECT_EQ(key::AltScanCode('!'), 0);
  for (char c = 'a'; c <= 'z'; ++c) EXPECT_EQ(-key::AltScanCode(c), key::AltLetter(c)) << c;
}

}  // namespace
}  // namespace kelvo
