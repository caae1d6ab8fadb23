// A random month-after-month of refrigerant movements entered through the
// four transaction screens, checked after every step against a simple
// model: each level equals the newest count of its refrigerant plus the
// signed amounts of the transactions dated after it (the opening level
// plus all of them where there is no count); every record on file is the
// model's (closed ones unchanged); every index lists exactly the live
// records, each under its key, in key order.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <set>

#include "core/error_cell.h"
#include "core/text.h"
#include "datastore/catalogue.h"
#include "datastore/db/dbase.h"
#include "datastore/record_fields.h"
#include "datastore/record_ops.h"
#include "inventory/transaction_fixture.h"
#include "reports/audit_probe.h"
#include "screen/input.h"

namespace kelvo {
namespace {

using test::TransactionTest;

// The order of the kinds matters: each value indexes kTableOf, and AddTx draws only the first
// three with Pick(3), so a physical count is never entered as a Tx.
enum Kind { kAcq, kDisp, kUse, kCount };
constexpr int kTableOf[] = {kAcquisitions, kDisposals, kJobUsage, kPhysicalInventories};

// One transaction as the model holds it, kept only once the screen has accepted it; the amounts
// are whole cents so the model never rounds.
struct Tx {
  Kind kind;
  std::string invoice, date, type;  // date YYYYMMDD
  std::int64_t amount = 0;          // cents; job usage: reclaimed
  std::int64_t expended = 0;        // job usage only
  // The signed effect on the level: an acquisition adds, a disposal subtracts, job usage adds the
  // reclaimed amount less the expended one. Example: use with amount 500 and expended 200 gives
  // +300.
  std::int64_t Signed() const { return kind == kAcq ? amount : kind == kDisp ? -amount : amount - expended; }
};

// One physical inventory in the model. The newest one of a type sets that type's level and closes
// every transaction of the type dated on or before it.
struct Count {
  std::string date, type;
  std::int64_t actual = 0;
};

// Formats cents as text with two decimals, working on the magnitude so a small negative keeps its
// sign. Example: -5 gives "-0.05"; 12345 gives "123.45".
std::string Cents(std::int64_t c) {
  std::string sign = c < 0 ? "-" : "";
  std::int64_t m = c < 0 ? -c : c;
  std::string frac = std::to_string(m % 100);
  return sign + std::to_string(m / 100) + "." + (frac.size() < 2 ? "0" : "") + frac;
}

// Day 1..365 of 1993 as YYYYMMDD.
std::string DateOf(int day) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // Subtracts month lengths until the day fits its month. Example: day 60 becomes 29 after
  // January, then 1 after February, so m is 2 and the result is "19930301". February has 28 days
  // because 1993 is not a leap year.
  int m = 0;
  while (day > kDays[m]) day -= kDays[m++];
  char buf[32];
  std::snprintf(buf, sizeof buf, "1993%02d%02d", m + 1, day);
  return buf;
}
// Turns YYYYMMDD into the MM-DD-YYYY text that TypeDate expects. Example: "19930301" becomes
// "03-01-1993".
std::string Shown(const std::string& d) { return d.substr(4, 2) + "-" + d.substr(6, 2) + "-" + d.substr(0, 4); }

// The refrigerant table holds exactly these four types; CheckAll asserts the count.
const std::vector<std::string> kTypes = {"R-12", "R-22", "R-410A", "R-502"};

class TransactionModelTest : public TransactionTest {
 protected:
  std::map<std::string, std::int64_t> opening_;
  std::vector<Tx> txs_;
  std::vector<Count> counts_;
  // A fixed seed, so a failing run repeats step for step.
  std::mt19937 rng_{20260613};
  // Gives every added transaction a distinct invoice, "I00001" onwards, which Find later searches
  // by.
  int next_invoice_ = 1;
  std::string seen_;                     // the message a step met, if any
  std::map<std::string, int> outcomes_;  // how often each kind of step ended each way

  // Raised by the main loop from 1 to 365 over the run, so dates drift forward as counts close
  // earlier ones.
  int today_ = 1;  // the day of 1993 the shop has reached
  // A day within the last six weeks before today.
  std::string Recent() { return DateOf(std::max(1, today_ - Pick(42))); }
  // Mostly one of the transactions entered lately, now and then any.
  std::size_t RecentIndex() {
    int n = static_cast<int>(txs_.size());
    // Three picks in four come from the newest 25 (all of them when there are fewer); otherwise
    // any. Example: with 30 entries the recent branch yields 5 to 29. The callers return early on
    // an empty list, so n is never zero here.
    return static_cast<std::size_t>(Pick(4) == 0 ? Pick(n) : n - 1 - Pick(std::min(n, 25)));
  }
  // Uniform in 0 to n-1; n must be positive.
  int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
  // Up to 999.99 in cents.
  std::int64_t Amount() { return std::uniform_int_distribution<std::int64_t>(0, 99999)(rng_); }

  // YYYYMMDD text compares in date order; with equal dates the first count found is kept, because
  // the comparison is strict.
  const Count* Newest(const std::string& type) const {
    const Count* best = nullptr;
    for (const Count& c : counts_)
      if (c.type == type && (!best || c.date > best->date)) best = &c;
    return best;
  }
  bool Closed(const std::string& type, const std::string& date) const {
    const Count* c = Newest(type);
    // A count on the same day closes the date too.
    return c && c->date >= date;
  }
  // Starts from the newest count's actual amount (or the opening level when there is none) and
  // adds each transaction dated strictly after it. Example: count 3000 on 19930210, acquisition
  // +500 on 19930215, disposal -200 on 19930201 gives 3500; the disposal is ignored.
  std::int64_t ModelLevel(const std::string& type) const {
    const Count* c = Newest(type);
    std::int64_t level = c ? c->actual : opening_.at(type);
    for (const Tx& t : txs_)
      if (t.type == type && (!c || t.date > c->date)) level += t.Signed();
    return level;
  }

  int Run(Kind kind) {
    switch (kind) {
      case kAcq:
        return RunAcquisitions();
      case kDisp:
        return RunDisposals();
      case kUse:
        return RunJobUsage();
      default:
        return RunPhysicalInventory();
    }
  }

  // After F10 or F4: answers what the screen asks, notes any message and
  // leaves the screen.
  void Finish() {
    // When several of these texts are on screen, the last match in this list is the one kept.
    static const char* kMessages[] = {"Cannot modify a closed record",
                                      "Cannot delete a closed record",
                                      "Date specified is prior to last inventory",
                                      "Newer inventory on file for this refrigerant",
                                      "This refrigerant is already listed",
                                      "Error accessing data files",
                                      "Refrigerant level would be out of range",
                                      "Invalid"};
    // Queued to run once the screen has handled the save or delete key. The delete question is
    // answered 'y' and counts as no message; any other message is dismissed with a space before
    // Esc leaves the screen.
    console_.Then([this] {
      seen_.clear();
      if (Shows("Really want to delete this record?")) {
        seen_ = "asked";
        console_.Key('y').Key(key::kEsc);
        return;
      }
      for (const char* m : kMessages)
        if (Shows(m)) seen_ = m;
      if (!seen_.empty()) console_.Key(' ');
      console_.Key(key::kEsc);
    });
  }

  // Asserts that the screen returned 0, used every queued key and showed exactly the expected
  // message, then tallies the outcome under the first word of what. Example: "add I00001" with no
  // message adds to "add done".
  void RunStep(Kind kind, const std::string& expected, const std::string& what) {
    Finish();
    ASSERT_EQ(Run(kind), 0) << what;
    ASSERT_TRUE(console_.ScriptDone()) << what;
    std::string got = seen_ == "asked" ? "" : seen_;
    ASSERT_EQ(got, expected) << what;
    ++outcomes_[what.substr(0, what.find(' ')) + (expected.empty() ? " done" : " refused: " + expected)];
  }

  void TypeAmount(std::int64_t cents) { console_.Type(Cents(cents)); }

  // Keys from field 1 of a Browse record to the field of the change.
  void Find(const Tx& t) {
    // From field 1: F3 opens the search, counts are found by date and type (the type padded to
    // 30), the others by invoice, and F10 runs it.
    console_.Key(key::kF3);
    if (t.kind == kCount) {
      TypeDate(Shown(t.date));
      TypeOver(t.type, 30);
    } else {
      console_.Type(t.invoice);
    }
    console_.Key(key::kF10);
  }

  void AddTx() {
    // Amount() is drawn even for a disposal or acquisition; expended stays zero except for job
    // usage.
    Tx t{static_cast<Kind>(Pick(3)), "", Recent(), kTypes[static_cast<std::size_t>(Pick(4))], Amount(), 0};
    if (t.kind == kUse) t.expended = Amount();
    char inv[8];
    std::snprintf(inv, sizeof inv, "I%05d", next_invoice_++);
    t.invoice = inv;
    console_.Key(key::kF1).Type(t.invoice).Key(key::kTab);
    TypeDate(Shown(t.date));
    // Job usage keeps its type in field 11, so eight Tabs move on from field 3, where the cursor
    // lands after the date.
    if (t.kind == kUse) Tabs(8);
    TypeOver(t.type, 30);
    TypeAmount(t.amount);
    if (t.kind == kUse) {
      console_.Key(key::kTab);
      TypeAmount(t.expended);
    }
    console_.Key(key::kF10);
    // The screen refuses a date on or before the type's newest count; only accepted entries join
    // the model.
    bool closed = Closed(t.type, t.date);
    RunStep(t.kind, closed ? "Date specified is prior to last inventory" : "", "add " + t.invoice);
    if (!closed) txs_.push_back(t);
  }

  void ChangeTx() {
    if (txs_.empty()) return AddTx();
    Tx& t = txs_[RecentIndex()];
    Tx changed = t;
    Find(t);
    int what = Pick(3);
    // Tab counts from field 1: the type is field 3 (11 for job usage), the amount field 4 (12),
    // the date field 2.
    int type_tabs = t.kind == kUse ? 10 : 2;
    if (what == 0) {  // amount
      changed.amount = Amount();
      Tabs(t.kind == kUse ? 11 : 3);
      TypeAmount(changed.amount);
      if (t.kind == kUse) {
        changed.expended = Amount();
        console_.Key(key::kTab);
        TypeAmount(changed.expended);
      }
    } else if (what == 1) {  // type
      changed.type = kTypes[static_cast<std::size_t>(Pick(4))];
      Tabs(type_tabs);
      TypeOver(changed.type, 30);
    } else {  // date
      changed.date = Recent();
      Tabs(1);
      TypeDate(Shown(changed.date));
    }
    console_.Key(key::kF10);
    // The old record being closed is checked before the new date or type, so that refusal wins
    // when both apply.
    std::string expected = Closed(t.type, t.date)               ? "Cannot modify a closed record"
                           : Closed(changed.type, changed.date) ? "Date specified is prior to last inventory"
                                                                : "";
    RunStep(t.kind, expected, "change " + t.invoice);
    // t refers into txs_, so the model changes only when the screen accepted.
    if (expected.empty()) t = changed;
  }

  void DeleteTx() {
    if (txs_.empty()) return AddTx();
    std::size_t i = RecentIndex();
    // Copied, since the entry may be erased below.
    Tx t = txs_[i];
    Find(t);
    console_.Key(key::kF4);
    bool closed = Closed(t.type, t.date);
    RunStep(t.kind, closed ? "Cannot delete a closed record" : "", "delete " + t.invoice);
    if (!closed) txs_.erase(txs_.begin() + static_cast<long>(i));
  }

  void AddCount() {
    // The actual amount goes up to 2999.91, tripled so counts stand apart from single movements.
    Count c{Recent(), kTypes[static_cast<std::size_t>(Pick(4))], Amount() * 3};
    console_.Key(key::kF1);
    TypeDate(Shown(c.date));
    TypeOver(c.type, 30);
    // From the type in field 2, two Tabs skip field 3 to the actual amount in field 5.
    Tabs(2);
    TypeAmount(c.actual);
    console_.Key(key::kF10);
    const Count* newest = Newest(c.type);
    // A count dated on or before the newest of its type is refused, the same day included.
    bool refused = newest && newest->date >= c.date;
    RunStep(kCount, refused ? "Newer inventory on file for this refrigerant" : "", "count " + c.type);
    if (!refused) counts_.push_back(c);
  }

  void ChangeOrDeleteCount(bool remove) {
    if (counts_.empty()) return AddCount();
    std::size_t i = static_cast<std::size_t>(Pick(static_cast<int>(counts_.size())));
    Count& c = counts_[i];
    // Only the newest count of its type may change or be deleted; Newest returns a pointer into
    // counts_, so identity decides.
    bool closed = Newest(c.type) != &c;
    Tx probe{kCount, "", c.date, c.type};
    Find(probe);
    std::int64_t actual = Amount() * 3;
    if (remove) {
      console_.Key(key::kF4);
    } else {
      // Four Tabs from field 1 reach the actual amount in field 5.
      Tabs(4);
      TypeAmount(actual);
      console_.Key(key::kF10);
    }
    std::string expected = !closed ? "" : remove ? "Cannot delete a closed record" : "Cannot modify a closed record";
    RunStep(kCount, expected, (remove ? "count-delete " : "count-change ") + c.type + " " + c.date);
    if (closed) return;
    if (remove)
      counts_.erase(counts_.begin() + static_cast<long>(i));
    else
      c.actual = actual;
  }

  // ---- Checks ------------------------------------------------------------

  // The live records of a table by record number, and every index walked.
  void CheckTable(int table, std::vector<std::string>& live) {
    // Records are numbered from 1; a '*' in the first byte marks a deleted record, which is
    // skipped.
    double count = 0;
    ASSERT_EQ(DbRecordCount(TableHandle(table), count), 0);
    std::set<double> numbers;
    for (double n = 1; n <= count; ++n) {
      SetRecordNumber(table, n);
      std::string r = ReadCurrent(table);
      ASSERT_EQ(ErrorCode(), 0);
      if (r[0] == '*') continue;
      numbers.insert(n);
      live.push_back(r);
    }
    // Each index walked from its top must list every live record exactly once, no deleted one,
    // with keys never decreasing.
    for (int index = 1; index <= IndexCount(table); ++index) {
      SetIndex(table, index);
      std::set<double> seen;
      std::string previous;
      GoTop(table);
      while (ErrorCode() == 0) {
        std::string r = ReadCurrent(table);
        ASSERT_EQ(ErrorCode(), 0);
        ASSERT_NE(r[0], '*') << "table " << table << " index " << index << " lists a deleted record";
        std::string key = BuildKey(table, index, r);
        ASSERT_LE(previous, key) << "table " << table << " index " << index << " out of order";
        previous = key;
        ASSERT_TRUE(seen.insert(RecordNumber(table)).second) << "table " << table << " index " << index;
        NextRecord(table);
      }
      ASSERT_EQ(ErrorCode(), err::kIndexEnd);
      // Clears the end-of-index code so the next walk starts with ErrorCode at 0.
      SetError(0);
      ASSERT_EQ(seen, numbers) << "table " << table << " index " << index;
    }
    // Puts the table back on its first index.
    SetIndex(table, 1);
  }

  std::string F(int table, const std::string& r, int field) { return TrimRight(RecordField(table, r, field)); }
  static std::string Trim(std::string s) {
    // Levels are stored right-aligned (AddRefrigerant pads them), so leading spaces are removed
    // before comparing.
    s.erase(0, s.find_first_not_of(' ') == std::string::npos ? s.size() : s.find_first_not_of(' '));
    return s;
  }

  void CheckAll(int step) {
    SCOPED_TRACE("step " + std::to_string(step));
    // Opens every table for the checks and closes them again at the end, so the next step starts
    // with them closed.
    OpenDataFiles();
    ASSERT_EQ(ErrorCode(), 0);
    std::vector<std::string> refrigerants;
    CheckTable(kRefrigerants, refrigerants);
    ASSERT_EQ(refrigerants.size(), kTypes.size());
    for (const std::string& r : refrigerants)
      ASSERT_EQ(Trim(F(kRefrigerants, r, 10)), Cents(ModelLevel(F(kRefrigerants, r, 1)))) << F(kRefrigerants, r, 1);
    // Multisets, so record order and duplicates are compared but not position.
    std::multiset<std::string> on_file, model;
    for (Kind kind : {kAcq, kDisp, kUse}) {
      int table = kTableOf[kind];
      std::vector<std::string> live;
      CheckTable(table, live);
      int type_field = kind == kUse ? 11 : 3;
      for (const std::string& r : live) {
        // Job usage is compared as reclaimed/expended/net, with the net from the model as amount
        // minus expended.
        std::string amount = kind == kUse
                                 ? Trim(F(table, r, 12)) + "/" + Trim(F(table, r, 13)) + "/" + Trim(F(table, r, 14))
                                 : Trim(F(table, r, 4));
        on_file.insert(F(table, r, 1) + "|" + F(table, r, 2) + "|" + F(table, r, type_field) + "|" + amount);
      }
    }
    for (const Tx& t : txs_) {
      std::string amount = t.kind == kUse
                               ? Cents(t.amount) + "/" + Cents(t.expended) + "/" + Cents(t.amount - t.expended)
                               : Cents(t.amount);
      model.insert(t.invoice + "|" + t.date + "|" + t.type + "|" + amount);
    }
    ASSERT_EQ(on_file, model);
    std::vector<std::string> live;
    CheckTable(kPhysicalInventories, live);
    std::multiset<std::string> counts_on_file, counts_model;
    for (const std::string& r : live) {
      // Rounded to the nearest cent, so a value such as 0.29 read as 28.999... still gives 29.
      std::int64_t book = std::llround(std::stod(F(kPhysicalInventories, r, 4)) * 100);
      std::int64_t actual = std::llround(std::stod(F(kPhysicalInventories, r, 5)) * 100);
      std::int64_t diff = std::llround(std::stod(F(kPhysicalInventories, r, 6)) * 100);
      // The book level is not modelled, but the stored difference must equal actual minus book.
      ASSERT_EQ(actual - book, diff) << F(kPhysicalInventories, r, 1);
      counts_on_file.insert(F(kPhysicalInventories, r, 1) + "|" + F(kPhysicalInventories, r, 2) + "|" + Cents(actual));
    }
    for (const Count& c : counts_) counts_model.insert(c.date + "|" + c.type + "|" + Cents(c.actual));
    ASSERT_EQ(counts_on_file, counts_model);
    CloseAllTables();
  }
};

TEST_F(TransactionModelTest, RandomMovementsKeepEveryLevelExact) {
  int steps = 1200;
  // KELVO_MODEL_STEPS overrides the step count, never below 1.
  if (const char* env = std::getenv("KELVO_MODEL_STEPS")) steps = std::max(1, std::atoi(env));
  for (std::size_t i = 0; i < kTypes.size(); ++i) {
    // Opening levels 100.00, 125.50, 151.00 and 176.50.
    std::int64_t level = static_cast<std::int64_t>(i) * 2550 + 10000;
    opening_[kTypes[i]] = level;
    AddRefrigerant(kTypes[i], Cents(level));
  }
  for (int step = 1; step <= steps; ++step) {
    // Example: step 600 of 1200 gives day 183.
    today_ = 1 + static_cast<int>(static_cast<long>(step) * 364 / steps);
    // Shares: 35% add, 30% change, 13% delete, 10% count, 6% count-change (88 to 93) and 6%
    // count-delete (94 to 99).
    int op = Pick(100);
    if (op < 35)
      AddTx();
    else if (op < 65)
      ChangeTx();
    else if (op < 78)
      DeleteTx();
    else if (op < 88)
      AddCount();
    else
      ChangeOrDeleteCount(op >= 94);
    // An ASSERT in a helper returns only from that helper, so the loop stops here after the first
    // fatal failure.
    if (HasFatalFailure()) return;
    CheckAll(step);
    if (HasFatalFailure()) return;
  }
  // Every path was taken: saves, changes and deletes, and each refusal.
  for (const char* outcome :
       {"add done", "add refused: Date specified is prior to last inventory", "change done",
        "change refused: Cannot modify a closed record", "change refused: Date specified is prior to last inventory",
        "delete done", "delete refused: Cannot delete a closed record", "count done",
        "count refused: Newer inventory on file for this refrigerant", "count-change done",
        "count-change refused: Cannot modify a closed record", "count-delete done",
        "count-delete refused: Cannot delete a closed record"})
    EXPECT_GT(outcomes_[outcome], 0) << outcome;
  for (const auto& [outcome, n] : outcomes_) std::printf("%6d  %s\n", n, outcome.c_str());
  // The audit trail of every counted refrigerant proves its stored level.
  console_.ClearKeys();
  for (const std::string& type : kTypes) {
    bool counted = std::any_of(counts_.begin(), counts_.end(), [&](const Count& c) { return c.type == type; });
    if (!counted) continue;
    // Only counted types are checked, since the audit closing balance is compared with the model's
    // level.
    EXPECT_EQ(test::AuditClosingBalance(console_, type), ModelLevel(type)) << "audit trail of " << type;
  }
}

}  // namespace
}  // namespace kelvo
