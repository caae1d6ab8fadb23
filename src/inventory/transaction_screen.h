// The maintenance machine set up for a transaction screen: what the four
// screens share (the refrigerant check at entry, the closed flag and
// record status, completion of the type, the save checks in their order,
// the level moves on save and delete, copies from a related record and
// from an earlier record of the same invoice, F8 lists, highlighted
// labels). A screen describes its differences in a TransactionScreen.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "data_screens/maintenance/maintenance.h"
#include "domain/transaction_rules.h"

namespace kelvo {

// A field that must not be blank on save, and the message that says so.
struct RequiredField {
  int field = 0;
  std::string_view message;
};

// Copies of a related record's fields into the form (vendor or customer
// details): when the cursor leaves `name_field` with a name that is on
// file in `table` (index 1, compared without regard to case), the form's
// fields first_field.. get that record's fields 1.. (postal codes and
// telephone numbers shown through the form's masks).
struct RelatedCopy {
  int table = 0;
  int name_field = 0;
  int first_field = 0;
  int count = 0;
};

// An F8 list in Add and Browse mode: field -> a table's first field; and
// the label highlighted in Add mode while the cursor is in that field.
struct FieldList {
  int field = 0;
  int table = 0;
  Label label;
};

struct TransactionScreen {
  const TransactionKind* kind = nullptr;
  std::string form_name;
  int help_page = 1;
  ModuleMemory* memory = nullptr;
  std::string duplicate_message;

  // Save checks, in order: the invoice number (when the screen has one),
  // then the related record copied once more when F10 was pressed in its
  // name field, then the other required fields.
  int invoice_field = 0;
  std::vector<RequiredField> required;
  RelatedCopy related;
  // Add mode, leaving the invoice field: the fields copied from the first
  // record on file with the same invoice (the date shown as a date), and
  // the field the cursor then goes to (0: it stays).
  std::vector<int> invoice_copies;
  int after_invoice_copy = 0;

  std::vector<SearchOrder> orders;  // each with the label lit while it is current
  std::vector<FieldList> lists;

  // Differences of the physical inventory screen; the others leave them
  // empty. `closed` replaces the closed rule; `prepare` runs after the
  // refrigerant check and may refuse the save (it shows its own message);
  // `type_completed` runs after the type was completed on leaving its field.
  std::function<bool(MaintenanceVisit&)> closed;
  std::function<bool(MaintenanceVisit&)> prepare;
  std::function<void(MaintenanceVisit&)> type_completed;
  // After a save is stored: a follow-up step the user is offered.
  std::function<void(MaintenanceVisit&)> after_stored;
};

// Runs the screen; 0 after Esc, -1 after a data error.
int RunTransactionScreen(const TransactionScreen& screen);

// The record the form would be stored as now (the module record with the
// form's fields put in, or a blank record in Add mode).
std::string RecordFromForm(MaintenanceVisit& visit, int table);

}  // namespace kelvo
