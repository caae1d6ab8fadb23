/*
 * Tests of the toolbox layer, run on the headless console: how DOS and POSIX errors map into the
 * error cell, the file services on files in the working directory, writing screen cells and saving
 * and restoring regions, scripted keys, mouse clicks and stuffed keys, tones and tick timing, and
 * the monitor type. The HeadlessTest fixture supplies console_, whose script feeds each call that
 * reads input or time one step at a time. After each fault a test expects, it calls SetError(0),
 * so that the next check sees only the error from its own step.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>

#include "core/error_cell.h"
#include "core/file_services.h"
#include "screen/input.h"
#include "screen/sound_time.h"
#include "screen/toolbox_state.h"
#include "screen/video.h"
#include "support/headless_fixture.h"

namespace kelvo {
namespace {

// Adds nothing of its own; each test gets console_ and its setup from HeadlessTest.
class ToolboxTest : public test::HeadlessTest {};

TEST(ErrorMapping, DosErrorTable) {
  // Each pair is a DOS error number and the error-cell value it should give. Numbers with no entry
  // of their own here (1, 7, 14, 34, 80) fall to 127, and 0 stays 0, so a success never sets the
  // cell.
  const std::pair<int, int> cases[] = {
      {0, 0},    {1, 127},  {2, 53},  {3, 76},  {4, 78},  {5, 75},  {6, 52},  {7, 127}, {14, 127}, {15, 77},
      {16, 75},  {17, 74},  {18, 53}, {19, 64}, {20, 58}, {21, 61}, {22, 67}, {23, 62}, {24, 80},  {25, 81},
      {26, 82},  {27, 83},  {28, 84}, {29, 73}, {30, 85}, {31, 86}, {32, 86},  // sharing violation is read as 31
      {33, 85},                                                                // lock violation is read as 30
      {34, 127}, {80, 127},
  };
  for (auto [dos, cell] : cases) EXPECT_EQ(ErrorCodeForDosError(dos), cell) << dos;
}

TEST(ErrorMapping, PosixErrorsMeanTheSameDosError) {
  // Each errno should give the same cell value as the DOS error with the same meaning. ENOENT
  // gives 53, as DOS 2 does, and EACCES gives 75, as DOS 5 does. EEXIST has no such match and
  // gives 127.
  const std::pair<int, int> cases[] = {
      {ENOENT, 53}, {ENOTDIR, 76}, {EMFILE, 78},  {EACCES, 75}, {EBADF, 52},  {EXDEV, 74}, {EROFS, 64},
      {EBUSY, 86},  {EAGAIN, 85},  {EEXIST, 127}, {ENOSPC, 61}, {EDQUOT, 61}, {0, 0},
  };
  for (auto [e, cell] : cases) EXPECT_EQ(ErrorCodeForErrno(e), cell) << e;
}

TEST_F(ToolboxTest, FileServices) {
  // The content is 13 bytes, counting CR, LF and the final 0x1A. That is the size expected below,
  // so the trailing byte is counted, not stripped.
  std::ofstream("ONE.DBF") << "hello\r\nworld\x1a";
  std::ofstream("TWO.DBF") << "x";
  SetError(0);
  EXPECT_TRUE(FileExists("ONE.DBF"));
  EXPECT_TRUE(FileExists("*.DBF"));
  EXPECT_TRUE(FileExists("T?O.DBF"));
  EXPECT_FALSE(FileExists("MISSING.DBF"));
  EXPECT_EQ(ErrorCode(), 0);  // "not found" is no error here
  EXPECT_EQ(FileSize("ONE.DBF"), 13);
  // Unlike FileExists, FileSize counts a missing file as a fault: it returns -1 and sets the cell
  // to 53.
  EXPECT_EQ(FileSize("NONE.DBF"), -1);
  EXPECT_EQ(ErrorCode(), 53);
  SetError(0);

  int h = OpenHandle("ONE.DBF");
  ASSERT_GE(h, 0);
  SeekHandle(h, 0);
  std::string buffer(20, ' ');
  // The buffer asks for 20 bytes but the file holds 13, so the read comes up short and sets the
  // cell to 62.
  ReadHandle(h, buffer);
  EXPECT_EQ(ErrorCode(), 62);  // short read
  SetError(0);
  CloseHandle(h);

  std::rename("TWO.DBF", "THREE.DBF");
  EXPECT_TRUE(FileExists("THREE.DBF"));
  DeleteFile("THREE.DBF");
  EXPECT_FALSE(FileExists("THREE.DBF"));
  DeleteFile("THREE.DBF");
  EXPECT_EQ(ErrorCode(), 53);
  SetError(0);
  // A 65-character name is refused with -1, and the cell is set to 64.
  EXPECT_EQ(OpenHandle(std::string(65, 'A')), -1);
  EXPECT_EQ(ErrorCode(), 64);
  SetError(0);
  EXPECT_GT(DiskFree(0), 0);
  EXPECT_GE(DosVersion(), 310);
  EXPECT_EQ(ExtendHandles(50), 0);
}

TEST_F(ToolboxTest, ScreenWritesAndRegions) {
  PrintAt("AB", 3, 79, 0x1E);  // runs on into the next row
  EXPECT_EQ(CellAt(3, 80), MakeCell('B', 0x1E));
  PrintAt("xyz", 4, 1, 0x4F);
  PrintAt("Q", 4, 2, 255);  // keeps the attribute
  EXPECT_EQ(CellAt(4, 2), MakeCell('Q', 0x4F));
  // The saved buffer must have one entry for each cell that RegionCells counts for the same
  // corners. That is what lets RestoreRegion put back everything that ClearBox and the frames
  // overwrite.
  RegionBuffer saved = SaveRegion(3, 1, 5, 80);
  EXPECT_EQ(static_cast<int>(saved.size()), RegionCells(3, 1, 5, 80));
  ClearBox(3, 1, 5, 80, 0x70);
  // Frame style 2 gives the corner codes 201 and 188. Passing a printable character such as '*'
  // instead draws the sides with that character.
  DrawFrame(3, 1, 5, 10, 2, 0x70);
  EXPECT_EQ(CellChar(CellAt(3, 1)), 201);
  EXPECT_EQ(CellChar(CellAt(5, 10)), 188);
  DrawFrame(3, 1, 5, 10, '*', 0x70);
  EXPECT_EQ(CellChar(CellAt(4, 10)), '*');
  // The restore brings back the 'Q' with attribute 0x4F written before the save.
  RestoreRegion(3, 1, 5, 80, saved);
  EXPECT_EQ(CellAt(4, 2), MakeCell('Q', 0x4F));
}

TEST_F(ToolboxTest, KeysClicksAndStuffing) {
  int row = 0, col = 0;
  // Each GetKeyOrClick uses one script step. The calls below therefore see: nothing during the
  // idle step, the click at row 7 col 9, the button still held, 0 after the release, then 'a'.
  console_.Idle(1).Press(7, 9).Idle(1).Release().Key('a');
  EXPECT_EQ(GetKeyOrClick(row, col), 0);  // nothing waiting
  EXPECT_EQ(GetKeyOrClick(row, col), key::kLeftButton);
  EXPECT_EQ(row, 7);
  EXPECT_EQ(col, 9);
  EXPECT_EQ(GetKeyOrClick(row, col), key::kLeftButton);  // still held
  EXPECT_EQ(GetKeyOrClick(row, col), 0);                 // released
  EXPECT_EQ(GetKeyOrClick(row, col), 'a');

  // The stuffed string is 4 bytes long because it holds a NUL. NUL followed by 'D' is read as the
  // one key F10, so three keys come out.
  StuffKeys(std::string("x\0D\t", 4));
  EXPECT_EQ(GetKeyOrClick(), 'x');
  EXPECT_EQ(GetKeyOrClick(), key::kF10);
  EXPECT_EQ(GetKeyOrClick(), key::kTab);
  // Twenty 'k's are stuffed, but only 15 are read before the console's 'z'. So the stuffed keys
  // beyond fifteen never reach GetKeyOrClick.
  StuffKeys(std::string(20, 'k'));
  int stuffed = 0;
  console_.Key('z');
  while (GetKeyOrClick() == 'k') ++stuffed;
  EXPECT_EQ(stuffed, 15);
}

// A mouse button held down is a wait for input: the copy's turn to read is
// given up while the button is down (other copies' saves go on) and taken
// again when it is let go.
namespace {
// Whether this copy holds its turn to read. SetWaitWork installs LeaveTurn and TakeTurn to clear
// and set this flag.
bool g_turn_held = true;
void LeaveTurn() { g_turn_held = false; }
void TakeTurn() { g_turn_held = true; }
}  // namespace

TEST_F(ToolboxTest, AHeldMouseButtonHoldsNoTurnToRead) {
  ASSERT_TRUE(MouseReset());
  SetWaitWork(LeaveTurn, TakeTurn);
  g_turn_held = true;
  int held_while_down = -1;
  // The probe runs between the idle steps while the button is down, recording 1 if the turn is
  // held and 0 if it is not. It stays -1 if the script never gets that far.
  console_.Press(4, 4).Idle(2).Then([&] { held_while_down = g_turn_held ? 1 : 0; }).Idle(2).Release();
  EXPECT_EQ(GetKeyOrClick(), key::kLeftButton);
  WaitMouseRelease();
  // Removes the hooks, so later waits no longer change the global.
  SetWaitWork(nullptr, nullptr);
  EXPECT_EQ(held_while_down, 0) << "the turn to read was kept while the button was down (-1: never asked)";
  EXPECT_TRUE(g_turn_held) << "the turn to read was not taken again";
}

TEST_F(ToolboxTest, NoMouseMeansNoClicks) {
  // With the mouse off, MouseReset fails, and presses from the script are never reported as
  // clicks.
  console_.SetMouse(false);
  EXPECT_FALSE(MouseReset());
  console_.Press(3, 3).Release();
  EXPECT_EQ(GetKeyOrClick(), 0);
  WaitMouseRelease();  // returns at once
  EXPECT_EQ(MousePresses(1).count, 0);
}

TEST_F(ToolboxTest, TonesAndTicks) {
  auto start = console_.NowMs();
  Tone(20, 18);  // below 37 Hz: no sound and no wait
  EXPECT_TRUE(console_.Tones().empty());
  EXPECT_EQ(console_.NowMs(), start);
  Tone(1500, 4);
  EXPECT_EQ(console_.Tones(), std::vector<int>{1500});
  auto waited = console_.NowMs() - start;
  // At about 18 ticks a second, four tick changes span at least three and at most five ticks: 166
  // to 278 ms with the integer division here.
  EXPECT_GE(waited, 3 * 1000 / 18);  // four tick changes take at least three full ticks
  EXPECT_LE(waited, 5 * 1000 / 18 + 1);
  std::uint32_t t = TickCount();
  WaitTicks(0);
  EXPECT_EQ(TickCount(), t);
  console_.AdvanceMs(10000);
  // 10000 ms at the DOS rate of about 18.2 ticks a second gives 182 ticks.
  EXPECT_EQ(TickCount() - t, 182u);
}

TEST_F(ToolboxTest, MonitorTypeFollowsTheConsole) {
  // The colour console reports 7. ResetToolboxState is called after switching to monochrome, so
  // that the next query reports 6.
  EXPECT_EQ(MonitorType(), 7);
  console_.SetColour(false);
  ResetToolboxState();
  EXPECT_EQ(MonitorType(), 6);
  EXPECT_TRUE(IsMonochrome());
}

}  // namespace
}  // namespace kelvo
