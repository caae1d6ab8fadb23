// The printer devices LPT1..LPT9 of the file services: mapped to a device
// path or to a real (private) CUPS scheduler, bytes arrive unchanged, and
// faults land in the error cell as a DOS printer reports them.
#include "platform/printer_port.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/error_cell.h"
#include "core/file_services.h"
#include "support/headless_fixture.h"
#include "support/private_cups.h"

namespace kelvo {
namespace {

// Bytes a printer string may hold: ESC sequences, NUL, and codes above 127.
const std::string kPrinterBytes =
    std::string("\x1b@\x1b!\x00\x0f", 6) + "Line one\r\n\f" + std::string("\x00\xff\x80\x12", 4);

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// Sets (or, with nullptr, removes) an environment variable for one test.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) {
      had_ = true;
      old_ = old;
    }
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  ~ScopedEnv() {
    if (had_)
      setenv(name_.c_str(), old_.c_str(), 1);
    else
      unsetenv(name_.c_str());
  }

 private:
  std::string name_, old_;
  bool had_ = false;
};

// Opens a port, writes the bytes, closes it; the error cell after each step.
struct PrintOutcome {
  int open_error = 0, write_error = 0, close_error = 0;
};
PrintOutcome Print(std::string_view device, std::string_view bytes) {
  PrintOutcome outcome;
  SetError(0);
  int handle = OpenHandle(device);
  outcome.open_error = ErrorCode();
  if (handle < 0) return outcome;
  WriteHandle(handle, bytes);
  outcome.write_error = ErrorCode();
  SetError(0);
  CloseHandle(handle);
  outcome.close_error = ErrorCode();
  return outcome;
}

TEST(PrinterPort, DeviceNames) {
  struct Case {
    const char* name;
    int port;
  } cases[] = {{"LPT1", 1}, {"lpt2", 2},     {"Lpt9:", 9},  {"LPT0", 0},    {"LPT10", 0},
               {"LPT", 0},  {"LPT1.TXT", 0}, {"SCREEN", 0}, {"PRINTER", 0}, {"", 0}};
  for (const Case& c : cases) EXPECT_EQ(PrinterPortNumber(c.name), c.port) << c.name;
  EXPECT_EQ(PrinterPortVariable(3), "KELVO_LPT3");
}

class PrinterDeviceTest : public test::HeadlessTest {};

TEST_F(PrinterDeviceTest, BytesGoToTheDevicePathUnchanged) {
  std::filesystem::path out = data_dir_ / "printer.out";
  std::ofstream(out).close();
  ScopedEnv lpt("KELVO_LPT1", out.c_str());

  CreateEmptyFile("LPT1");  // as a file report to "LPT1" would: no file appears
  PrintOutcome first = Print("LPT1", kPrinterBytes);
  EXPECT_EQ(first.open_error, 0);
  EXPECT_EQ(first.write_error, 0);
  EXPECT_EQ(first.close_error, 0);
  EXPECT_EQ(ReadFile(out), kPrinterBytes);

  // A second report follows the first, as on a printer.
  Print("lpt1", "second");
  EXPECT_EQ(ReadFile(out), kPrinterBytes + "second");
  DeleteFile("LPT1");
  EXPECT_FALSE(std::filesystem::exists(data_dir_ / "LPT1"));
  EXPECT_FALSE(std::filesystem::exists(data_dir_ / "lpt1"));
}

TEST_F(PrinterDeviceTest, DeviceFaultsGiveDosPrinterErrors) {
  std::filesystem::create_directories(data_dir_ / "a-directory");
  std::string directory = (data_dir_ / "a-directory").string();
  std::string missing = (data_dir_ / "no-such-device").string();
  struct Case {
    std::string path;
    int open_error, write_error;
  } cases[] = {
      {"/dev/full", 0, err::kPrinterOutOfPaper},  // the device refuses every byte
      {directory, 75, 0},                         // access denied
      {missing, err::kFileNotFound, 0},           // like an unplugged printer
  };
  for (const Case& c : cases) {
    ScopedEnv lpt("KELVO_LPT1", c.path.c_str());
    PrintOutcome outcome = Print("LPT1", "text");
    EXPECT_EQ(outcome.open_error, c.open_error) << c.path;
    EXPECT_EQ(outcome.write_error, c.write_error) << c.path;
  }
  EXPECT_FALSE(std::filesystem::exists(missing));
}

// One private scheduler for the spooler tests, with the raw queue "kelvoq".
class SpoolerTest : public test::HeadlessTest {
 protected:
  static void SetUpTestSuite() {
    cups_ = new test::PrivateCups();
    if (cups_->Running()) queue_ready_ = cups_->AddRawQueue("kelvoq");
  }
  static void TearDownTestSuite() {
    delete cups_;
    cups_ = nullptr;
  }
  void SetUp() override {
    test::HeadlessTest::SetUp();
    ASSERT_TRUE(cups_->Running()) << cups_->Error();
    ASSERT_TRUE(queue_ready_);
  }

  static test::PrivateCups* cups_;
  static bool queue_ready_;
};
test::PrivateCups* SpoolerTest::cups_ = nullptr;
bool SpoolerTest::queue_ready_ = false;

TEST_F(SpoolerTest, ReportIsOneRawJobWithTheBytesUnchanged) {
  ScopedEnv lpt("KELVO_LPT2", "kelvoq");
  std::size_t jobs_before = cups_->JobFiles().size();
  SetError(0);
  int handle = OpenHandle("LPT2");
  ASSERT_GE(handle, 0);
  EXPECT_EQ(ErrorCode(), 0);
  // Written in pieces, as a report writes its lines; sent only at the close.
  WriteHandle(handle, kPrinterBytes.substr(0, 5));
  WriteHandle(handle, kPrinterBytes.substr(5));
  EXPECT_EQ(ErrorCode(), 0);
  EXPECT_EQ(cups_->JobFiles().size(), jobs_before);
  CloseHandle(handle);
  EXPECT_EQ(ErrorCode(), 0);
  EXPECT_EQ(cups_->JobFiles().size(), jobs_before + 1);
  EXPECT_EQ(cups_->NewestJobData(), kPrinterBytes);
}

TEST_F(SpoolerTest, UnsetPortGoesToTheDefaultDestination) {
  ScopedEnv lpt("KELVO_LPT1", nullptr);
  // No default destination yet: like a missing device.
  EXPECT_EQ(Print("LPT1", "x").open_error, err::kFileNotFound);

  ASSERT_EQ(test::RunCommand("lpadmin", {"-h", cups_->Socket(), "-d", "kelvoq"}), 0);
  std::size_t jobs_before = cups_->JobFiles().size();
  PrintOutcome outcome = Print("LPT1", "to the default");
  EXPECT_EQ(outcome.open_error, 0);
  EXPECT_EQ(outcome.close_error, 0);
  ASSERT_EQ(cups_->JobFiles().size(), jobs_before + 1);
  EXPECT_EQ(cups_->NewestJobData(), "to the default");
}

TEST_F(SpoolerTest, StoppedOrRejectingQueueIsOffLineAndNothingIsSent) {
  ScopedEnv lpt("KELVO_LPT1", "kelvoq");
  std::size_t jobs_before = cups_->JobFiles().size();

  ASSERT_TRUE(cups_->Stop("kelvoq"));
  PrintOutcome stopped = Print("LPT1", "never printed");
  ASSERT_TRUE(cups_->Start("kelvoq"));
  EXPECT_EQ(stopped.open_error, 0);
  EXPECT_EQ(stopped.write_error, err::kPrinterWriteFault);

  ASSERT_TRUE(cups_->Reject("kelvoq"));
  PrintOutcome rejecting = Print("LPT1", "never printed");
  ASSERT_TRUE(cups_->Accept("kelvoq"));
  EXPECT_EQ(rejecting.write_error, err::kPrinterWriteFault);

  EXPECT_EQ(cups_->JobFiles().size(), jobs_before);
  // Running again, the same port prints.
  EXPECT_EQ(Print("LPT1", "now").write_error, 0);
  EXPECT_EQ(cups_->NewestJobData(), "now");
}

TEST_F(SpoolerTest, UnknownDestinationOrNoSpoolerIsAMissingDevice) {
  {
    ScopedEnv lpt("KELVO_LPT1", "no-such-queue");
    EXPECT_EQ(Print("LPT1", "x").open_error, err::kFileNotFound);
  }
  {
    ScopedEnv lpt("KELVO_LPT1", "kelvoq");
    std::string nowhere = (data_dir_ / "no-scheduler.sock").string();
    ScopedEnv server("CUPS_SERVER", nowhere.c_str());
    EXPECT_EQ(Print("LPT1", "x").open_error, err::kFileNotFound);
  }
}

}  // namespace
}  // namespace kelvo
