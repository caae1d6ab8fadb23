// The refrigerant audit trail: from a physical inventory of one
// refrigerant, every later acquisition, disposal, job usage and physical
// inventory of it in date order, with a running balance.
#include <algorithm>
#include <array>
#include <cmath>

#include "core/error_cell.h"
#include "data_screens/report/report_text.h"
#include "data_screens/report/table_cursor.h"
#include "datastore/catalogue.h"
#include "domain/transaction_rules.h"
#include "fields/form_fields.h"
#include "reports/refrigerant_completion.h"
#include "reports/stock_reports.h"

namespace kelvo {
namespace {

// The report's options.
namespace opt = fields::REPORT2;

constexpr std::string_view kNoDate = "00000000";
constexpr std::string_view kExhausted = "99999999";

// Where the dates, types, amounts and their signs are, and the index by
// type and date, come from the rules of the books; the columns below are
// the report's own.
constexpr int kInvDate = kInventoryKind.date_field, kInvType = kInventoryKind.type_field;
// Acquisitions and disposals share one layout.
namespace move = fields::AQUISIT;
static_assert(move::VENDOR == fields::DISPOSAL::VENDOR);

enum class Kind { kInventory, kAcquisition, kDisposal, kJobUsage };

// One of the four merged tables, standing on its next record of the
// refrigerant (or exhausted).
struct Source {
  Source(Kind kind, const TransactionKind& rules)
      : kind(kind), rules(rules), cursor(rules.table, rules.type_date_index) {}
  Kind kind;
  const TransactionKind& rules;
  TableCursor cursor;
  std::string next{kExhausted};

  // The date of the record the cursor stands on when it is of the type.
  void Take(const std::string& type) {
    if (cursor.Valid() && cursor.View(rules.type_field) == type)
      next.assign(cursor.View(rules.date_field));
    else
      next.assign(kExhausted);
  }
  // The signed amount by which the record moves the level.
  double Amount() const { return rules.sign * ColumnNumber(cursor.View(rules.amount_field)); }
  void Advance(const std::string& type) {
    cursor.Next();
    Take(type);
  }
  bool Exhausted() const { return next == kExhausted; }
};

std::string Heading() {
  return "   DATE   " + std::string("  ") + " TRANSACTION  " + "  " + "INVOICE #   " + "  " +
         Column("VENDOR OR CUSTOMER", 25) + "  " + "    LOSS    " + "  " + "    GAIN    " + "  " + "   BALANCE  " +
         "  " + Column(" TECHNICIAN", 20);
}

// The line record; the balance column carries the running balance from
// line to line (and page to page).
struct TrailLine {
  std::string date, kind, invoice, party, loss, gain, balance, technician;

  std::string_view Text(ReportLine& out) const {
    return out.Clear()
        .Col(date, 10)
        .Blanks(2)
        .Col(kind, 14)
        .Blanks(2)
        .Col(invoice, 12)
        .Blanks(2)
        .Col(party, 25)
        .Blanks(2)
        .Col(loss, 12)
        .Blanks(2)
        .Col(gain, 12)
        .Blanks(2)
        .Col(balance, 12)
        .Blanks(2)
        .Col(technician, 20)
        .Text();
  }
  // The line's CSV values, in the order of the report's CSV columns.
  std::vector<std::string> Cells() const {
    return {date, TrimLeft(kind), invoice, party, loss, gain, balance, technician};
  }
  // A signed movement: a gain adds to the printed balance, a loss takes
  // from it; both are taken back from their printed columns.
  void Move(double amount) {
    const std::string blank(12, ' ');
    double before = ColumnNumber(balance);
    if (amount >= 0) {
      loss = blank;
      gain = AmountColumn(amount);
      balance = AmountColumn(before + ColumnNumber(gain));
    } else {
      gain = blank;
      loss = AmountColumn(std::fabs(amount));
      balance = AmountColumn(before - ColumnNumber(loss));
    }
  }
};

std::string KindName(Kind kind) {
  switch (kind) {
    case Kind::kInventory:
      return " INVENTORY    ";
    case Kind::kAcquisition:
      return " ACQUISITION  ";
    case Kind::kDisposal:
      return " DISPOSAL     ";
    default:
      return " JOB USAGE    ";
  }
}

void WriteMovement(Source& s, TrailLine& line) {
  const TableCursor& r = s.cursor;
  line.kind = KindName(s.kind);
  line.date = RecordDateText(s.next);
  switch (s.kind) {
    case Kind::kAcquisition:
    case Kind::kDisposal:
      line.invoice.assign(r.View(move::INVOICE));
      line.party.assign(r.View(move::VENDOR));
      line.technician.clear();
      break;
    case Kind::kJobUsage:
      line.invoice.assign(r.View(fields::USAGE::INVOICE));
      line.party.assign(r.View(fields::USAGE::CUSTOMER));
      line.technician.assign(r.View(fields::USAGE::TECH));
      break;
    case Kind::kInventory:
      line.invoice.clear();
      line.party.clear();
      line.technician.assign(r.View(fields::PHYSINVE::TECH));
      break;
  }
  line.Move(s.Amount());
}

void WriteTrail(ReportForm& form, ReportRun& run) {
  const std::string type = form.Text(opt::TYPE);
  const std::string from = form.RecordDate(opt::FROMDATE, kNoDate);
  const std::string to = form.RecordDate(opt::TODATE, kExhausted);

  // The starting inventory: the first of the type, or with a from date the
  // first on or after it (the last one when all lie before it).
  Source inventories{Kind::kInventory, kInventoryKind};
  TableCursor& start = inventories.cursor;
  start.SeekWith({{kInvType, type}, {kInvDate, kNoDate}});
  if (from != kNoDate) {
    start.SeekWith({{kInvType, type}, {kInvDate, from}});
    while (start.Valid() && start.Field(kInvType) != type && start.Previous()) {
    }
  }
  if (!start.Valid()) return;
  const std::string start_date = start.Field(kInvDate);

  // The transaction sources stand on their first record after the start
  // date: the starting count already holds every transaction dated on or
  // before it (they are closed by that inventory).
  std::array<Source, 3> movements = {
      Source{Kind::kAcquisition, kAcquisitionKind},
      Source{Kind::kDisposal, kDisposalKind},
      Source{Kind::kJobUsage, kJobUsageKind},
  };
  for (Source& s : movements) {
    if (!s.cursor.Top()) continue;
    s.cursor.SeekWith({{s.rules.type_field, type}, {s.rules.date_field, start_date}});
    s.Take(type);
    while (!s.Exhausted() && s.next <= start_date) s.Advance(type);
    if (s.cursor.Failed()) return;
  }

  TrailLine line;
  line.date = RecordDateText(start_date);
  line.kind = KindName(Kind::kInventory);
  line.loss = line.gain = std::string(12, ' ');
  line.balance = AmountColumn(ColumnNumber(start.Field(fields::PHYSINVE::ACTUAL)));
  line.technician = start.Field(fields::PHYSINVE::TECH);
  ReportLine text;
  run.Line(line.Text(text));
  run.Row(line.Cells());
  run.CountItem();
  inventories.Advance(type);
  run.Poll();

  // The fixed cycle: acquisitions, disposals, job usage, inventories. A
  // source writes while its next date is not later than every other's.
  std::array<Source*, 4> cycle = {&movements[0], &movements[1], &movements[2], &inventories};
  auto clip = [&](Source& s) {
    if (s.next > to) s.next = std::string(kExhausted);
  };
  auto first_of_others = [&](const Source* self) {
    std::string earliest(kExhausted);
    for (Source* other : cycle) {
      clip(*other);
      if (other != self) earliest = std::min(earliest, other->next);
    }
    return earliest;
  };
  while (run.Active()) {
    for (Source* s : cycle) {
      while (run.Active()) {
        clip(*s);
        if (s->Exhausted() || s->next > first_of_others(s)) break;
        WriteMovement(*s, line);
        run.Line(line.Text(text));
        run.Row(line.Cells());
        run.CountItem();
        s->Advance(type);
        if (s->cursor.Failed()) return;
      }
    }
    if (std::all_of(cycle.begin(), cycle.end(), [](const Source* s) { return s->Exhausted(); })) break;
    run.Poll();
  }
}

std::string CheckSelection(ReportForm& form) {
  if (form.Blank(opt::TYPE)) return "You must specify a refrigerant";
  TableCursor inventories(kPhysicalInventories, kInventoryKind.type_date_index);
  inventories.SeekWith({{kInvType, form.Text(opt::TYPE)}, {kInvDate, kNoDate}});
  if (inventories.Failed()) return {};
  if (!inventories.Valid() || inventories.Field(kInvType) != form.Text(opt::TYPE))
    return "No inventory on record for this refrigerant";
  return {};
}

}  // namespace

ReportDefinition AuditTrailReport() {
  ReportDefinition d;
  d.form = opt::kFormName;
  d.width = 132;
  d.title_of = [](const ReportForm& form) { return "Refrigerant Audit Trail for " + form.Text(opt::TYPE); };
  d.labels = {{opt::TYPE, 13, 11, 28}};
  d.lookups = {{opt::TYPE, kRefrigerants}};
  d.destination_field = opt::OUTPUT;
  for (const TransactionKind* kind : {&kAcquisitionKind, &kDisposalKind, &kJobUsageKind, &kInventoryKind})
    d.index_orders.push_back({kind->table, kind->type_date_index});
  d.headings = Heading();
  d.csv_columns = {{"date", 0, CsvKind::kDate},
                   {"transaction"},
                   {"invoice"},
                   {"vendor_or_customer"},
                   {"loss", 0, CsvKind::kNumber},
                   {"gain", 0, CsvKind::kNumber},
                   {"balance", 0, CsvKind::kNumber},
                   {"technician"}};
  d.prepare = [](ReportForm& form) {
    NearestRefrigerantType("");
    if (IsError()) return std::string();
    form.SetText(opt::TYPE, "");
    TableCursor inventories(kPhysicalInventories, kInventoryKind.type_date_index);
    if (inventories.Top() || inventories.Failed()) return std::string();
    return std::string("No physical inventory records on file");
  };
  d.field_left = [](ReportForm& form, int field) {
    if (field != opt::TYPE || form.Blank(opt::TYPE)) return;
    std::string type = NearestRefrigerantType(form.Trimmed(opt::TYPE));
    if (!IsError()) form.SetText(opt::TYPE, type);
  };
  d.check = CheckSelection;
  d.body = WriteTrail;
  return d;
}

}  // namespace kelvo
