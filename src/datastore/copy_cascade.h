// Copies of one table's fields held by the records of other tables, and how
// a change of the original reaches them: a refrigerant type named by every
// transaction, a customer's name and address copied into job usage, a
// vendor's into refrigerants, acquisitions and disposals, a technician's
// name into job usage and physical inventories. A screen describes its
// copies as data; one walk finds and changes them.
//
// The records that hold a copy are gathered first and changed afterwards,
// so that a change of the very key the walk goes by cannot make it skip or
// revisit records, however many there are.
#pragma once

#include <string_view>
#include <vector>

namespace kelvo {

// One copied field: `field` of the copying table holds `source_field` of
// the original.
struct FieldCopy {
  int field = 0;
  int source_field = 0;
};

// How two values are compared (right-trimmed, at the copy's width).
enum class CopyMatch {
  kExact,
  kIgnoreCase,
};

// Which of the records that carry the original's leading value are reached.
enum class CopyWalk {
  kEveryMatch,      // every record whose copies equal the original
  kUntilDifferent,  // in index order, up to the first record whose copies differ
};

// The copies held by one table.
struct CopyTarget {
  int table = 0;
  // An index of `table` whose key begins with fields[0].field; 0 for a
  // table with no such index, whose records are then all examined.
  int index = 0;
  std::vector<FieldCopy> fields;        // fields[0] leads the index
  CopyMatch match = CopyMatch::kExact;  // how a copy is compared with the original
  CopyWalk walk = CopyWalk::kEveryMatch;
};

// Every table that copies fields of `source_table`.
struct CopyCascade {
  int source_table = 0;
  // How old and new values of the original are compared to tell a change:
  // with kIgnoreCase a change of letter case alone reaches no copy.
  CopyMatch change = CopyMatch::kExact;
  // true: a failure ends the work on that table only and is not reported
  // (the error cell is clear afterwards). false: the first failure ends
  // all work and stays in the error cell.
  bool quiet_failures = false;
  std::vector<CopyTarget> targets;
};

// Carries a changed original (two record texts of the source table) into
// every table one of whose copied fields changed: the records whose copies
// equal the old values get the new ones. The tables must be open; each
// table's current index is kept.
void CarryChanges(const CopyCascade& cascade, std::string_view old_record, std::string_view new_record);

// Deletes every record whose copies equal the values of a deleted original.
void DeleteCopies(const CopyCascade& cascade, std::string_view record);

// The record numbers of the target's records whose copies equal the given
// original (a record text of the source table), in the order the walk
// meets them. Leaves the target table's current index on target.index.
std::vector<double> FindCopies(const CopyCascade& cascade, const CopyTarget& target, std::string_view original);

}  // namespace kelvo
