/*
 * Keeps each refrigerant's stored level in step with the transactions that move it. Old and new
 * transaction records become signed moves, one per type. The moves are checked against the
 * refrigerant table and then written back. Type lookups seek index 1 of the refrigerant table and
 * compare types upper-cased with trailing blanks trimmed. PriorToInventory and MovedAfter walk
 * each table's type-then-date index and put back the index that was current before. Results pass
 * through the global error cell: end-of-index is cleared as an ordinary miss, and other codes are
 * left for the caller.
 */
#include "domain/transaction_rules.h"

#include "core/error_cell.h"
#include "core/message_texts.h"
#include "core/text.h"
#include "datastore/catalogue.h"
#include "datastore/db/dbase.h"
#include "datastore/record_fields.h"
#include "datastore/record_ops.h"

namespace kelvo {

namespace {

// Types are keys: they name the same refrigerant whatever their case.
bool SameType(std::string_view a, std::string_view b) { return UpperCase(TrimRight(a)) == UpperCase(TrimRight(b)); }

// The record of the current refrigerant, or nothing when the type is not
// on file. Index 1 of the refrigerant table becomes current.
std::optional<std::string> SeekRefrigerant(std::string_view type) {
  SetIndex(kRefrigerants, 1);
  std::string probe = RecordWithField(kRefrigerants, kRefrigerantTypeField, type);
  if (IsError()) return std::nullopt;
  SeekRecord(kRefrigerants, probe);
  // Running off the end of the index is a miss, not an error, so the cell is cleared.
  if (ErrorCode() == err::kIndexEnd) {
    SetError(0);
    return std::nullopt;
  }
  if (IsError()) return std::nullopt;
  std::string record = ReadCurrent(kRefrigerants);
  if (IsError()) return std::nullopt;
  // The seek lands on the first key not below the probe. With R404A stored but no R22, seeking R22
  // lands on R404A, and this test turns that into nothing.
  if (!SameType(RecordField(kRefrigerants, record, kRefrigerantTypeField), type)) return std::nullopt;
  return record;
}

int LevelWidth() { return RecordFieldWidth(kRefrigerants, kRefrigerantLevelField); }

// The signed amount a stored transaction adds to its level.
std::optional<Quantity> SignedAmount(const TransactionKind& kind, std::string_view record) {
  std::optional<Quantity> amount = Quantity::FromText(RecordField(kind.table, record, kind.amount_field));
  if (!amount) return std::nullopt;
  // The kind's sign turns a stored amount into a level change: a disposal of 10 gives -10.
  return kind.sign < 0 ? -*amount : *amount;
}

// Moves of the same type are merged into one. For example, editing an R22 disposal from 10 to 15
// gives +10 (given back) and -15 (taken), which merge into one move of -5.
void AddMove(std::vector<LevelMove>& moves, const std::string& type, Quantity change, bool taken) {
  for (LevelMove& move : moves)
    if (SameType(move.type, type)) {
      move.change += change;
      // Once any merged part comes from the new record, the move must find its type on file.
      move.new_type = move.new_type || taken;
      return;
    }
  moves.push_back(LevelMove{type, change, taken});
}

}  // namespace

std::optional<std::string> FindRefrigerant(std::string_view typed) {
  SetIndex(kRefrigerants, 1);
  std::string probe = RecordWithField(kRefrigerants, kRefrigerantTypeField, typed);
  if (IsError()) return std::nullopt;
  SeekRecord(kRefrigerants, probe);
  // End of index and no index match both end as nothing with the cell cleared; any other code
  // stays as a data error.
  if (ErrorCode() == err::kIndexEnd || ErrorCode() == err::kNoIndexMatch) {
    SetError(0);
    return std::nullopt;
  }
  if (IsError()) return std::nullopt;
  std::string record = ReadCurrent(kRefrigerants);
  if (IsError()) return std::nullopt;
  // There is no exact-type test here, unlike SeekRefrigerant. A typed "R4" returns whatever stored
  // type the seek reached first at or after it.
  std::string type = TrimRight(RecordField(kRefrigerants, record, kRefrigerantTypeField));
  if (IsError()) return std::nullopt;
  return type;
}

bool PriorToInventory(std::string_view type, std::string_view record_date) {
  if (IsBlank(type) || IsBlank(record_date)) return false;
  // The caller's index is restored at the end. No path returns between here and there.
  int saved_index = CurrentIndex(kPhysicalInventories);
  SetIndex(kPhysicalInventories, kInventoryKind.type_date_index);
  // The probe key is the type followed by the record date. The seek reaches the first inventory of
  // that type dated on or after the record date, if there is one.
  std::string probe = RecordWithField(kPhysicalInventories, kInventoryTypeField, type);
  if (!IsError()) SetRecordField(kPhysicalInventories, probe, kInventoryDateField, record_date);
  bool closed = false;
  if (!IsError()) SeekRecord(kPhysicalInventories, probe);
  if (ErrorCode() == err::kIndexEnd) {
    SetError(0);
  } else if (!IsError()) {
    std::string found = ReadCurrent(kPhysicalInventories);
    if (!IsError() && SameType(RecordField(kPhysicalInventories, found, kInventoryTypeField), type)) {
      std::string date = RecordField(kPhysicalInventories, found, kInventoryDateField);
      // Equal-length YYYYMMDD texts compare correctly as strings. A record dated 20240310 is
      // closed by an inventory dated 20240315, but not by one dated only 20240301.
      closed = !IsError() && std::string(record_date) <= date;
    }
  }
  SetIndex(kPhysicalInventories, saved_index);
  return closed;
}

std::optional<Quantity> RefrigerantLevel(std::string_view type) {
  std::optional<std::string> record = SeekRefrigerant(type);
  if (!record) return std::nullopt;
  return Quantity::FromText(RecordField(kRefrigerants, *record, kRefrigerantLevelField));
}

std::optional<std::vector<LevelMove>> LevelMoves(const TransactionKind& kind, std::string_view old_record,
                                                 std::string_view new_record) {
  std::vector<LevelMove> moves;
  if (!old_record.empty()) {
    std::optional<Quantity> amount = SignedAmount(kind, old_record);
    if (!amount) return std::nullopt;
    // The old record's amount is negated, because removing it gives back what it moved.
    AddMove(moves, TrimRight(RecordField(kind.table, old_record, kind.type_field)), -*amount, false);
  }
  if (!new_record.empty()) {
    std::optional<Quantity> amount = SignedAmount(kind, new_record);
    if (!amount) return std::nullopt;
    AddMove(moves, TrimRight(RecordField(kind.table, new_record, kind.type_field)), *amount, true);
  }
  // Catches errors left by the field reads above, which return text even when they fail.
  if (IsError()) return std::nullopt;
  return moves;
}

std::string CheckLevelMoves(const std::vector<LevelMove>& moves) {
  int width = LevelWidth();
  for (const LevelMove& move : moves) {
    std::optional<std::string> record = SeekRefrigerant(move.type);
    if (IsError()) return {};
    if (!record) {
      // A missing type is passed over only when no part of its move comes from the record being
      // stored.
      if (!move.new_type) continue;
      return MessageText(msg::kTypeNotOnFile);
    }
    std::optional<Quantity> level = Quantity::FromText(RecordField(kRefrigerants, *record, kRefrigerantLevelField));
    if (!level) return std::string(kLevelUnreadable);
    // Text comes back empty when the level does not fit the field at two decimals.
    if ((*level + move.change).Text(kLevelDecimals, static_cast<std::size_t>(width)).empty())
      return std::string(kLevelOutOfRange);
  }
  return {};
}

bool ApplyLevelMoves(const std::vector<LevelMove>& moves) {
  int width = LevelWidth();
  for (const LevelMove& move : moves) {
    // A zero change skips the read and write entirely. An edit that keeps the type and amount
    // therefore writes no refrigerant record.
    if (move.change.IsZero()) continue;
    std::optional<std::string> record = SeekRefrigerant(move.type);
    if (IsError()) return false;
    if (!record) continue;  // a type no longer on file has no level to move
    std::optional<Quantity> level = Quantity::FromText(RecordField(kRefrigerants, *record, kRefrigerantLevelField));
    if (!level) continue;  // refused by CheckLevelMoves before anything was stored
    std::string text = (*level + move.change).Text(kLevelDecimals, static_cast<std::size_t>(width));
    if (text.empty()) {
      // CheckLevelMoves refuses this before a save; should a level still
      // not fit here, the whole save fails rather than keep a transaction
      // whose level did not move.
      SetError(dberr::kWrongWidth);
      return false;
    }
    // SeekRefrigerant left the table on this record, so UpdateRecord rewrites that same record.
    SetRecordField(kRefrigerants, *record, kRefrigerantLevelField, text);
    if (IsError()) return false;
    UpdateRecord(kRefrigerants, *record);
    if (IsError()) return false;
  }
  return true;
}

// Sums the three kinds that move the level. Physical inventories are left out.
std::optional<Quantity> MovedAfter(std::string_view type, std::string_view record_date) {
  Quantity total;
  for (const TransactionKind* kind : {&kAcquisitionKind, &kDisposalKind, &kJobUsageKind}) {
    int saved_index = CurrentIndex(kind->table);
    SetIndex(kind->table, kind->type_date_index);
    std::string probe = RecordWithField(kind->table, kind->type_field, type);
    if (!IsError()) SetRecordField(kind->table, probe, kind->date_field, record_date);
    if (!IsError()) SeekRecord(kind->table, probe);
    bool more = true;
    if (ErrorCode() == err::kIndexEnd) {
      SetError(0);
      more = false;
    }
    while (more && !IsError()) {
      std::string record = ReadCurrent(kind->table);
      if (IsError()) break;
      if (!SameType(RecordField(kind->table, record, kind->type_field), type)) break;
      // The seek can land on records dated exactly on the record date, and this strict test skips
      // them. For example, with a record date of 20240310, acquisitions of +5 on 20240310 and +10
      // on 20240320, and a disposal of 4 on 20240312, the total is 10 - 4 = 6.
      if (RecordField(kind->table, record, kind->date_field) > record_date) {
        std::optional<Quantity> amount = SignedAmount(*kind, record);
        if (!amount) {
          // The index is put back before leaving, just as on the normal path.
          SetIndex(kind->table, saved_index);
          return std::nullopt;
        }
        total += *amount;
      }
      NextRecord(kind->table);
      if (ErrorCode() == err::kIndexEnd) {
        SetError(0);
        more = false;
      }
    }
    SetIndex(kind->table, saved_index);
    // A data error in any one table ends the whole sum as nothing.
    if (IsError()) return std::nullopt;
  }
  return total;
}

}  // namespace kelvo
