// The rules of the refrigerant books, shared by the four transaction
// screens (acquisitions, disposals, job usage, physical inventory), the
// reports and the sample generator: where each transaction table keeps its
// date, type and amount, finding a refrigerant type, the closed rule, and
// the balance rule that keeps each refrigerant's level (field 10 of table
// 1, the only stored balance) in step with the transactions that move it.
// They draw nothing.
//
// A level moves only through LevelMoves: the signed change a stored
// transaction makes, worked out from its old and new record texts. The
// screens check the moves (CheckLevelMoves) before they write the
// transaction and apply them (ApplyLevelMoves) right after, so a
// transaction is never stored without its level or the other way round.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "datastore/catalogue.h"
#include "domain/quantity.h"
#include "fields/form_fields.h"

namespace kelvo {

// Where a transaction table keeps what the balance rule needs.
struct TransactionKind {
  int table = 0;
  int date_field = 0;       // record date YYYYMMDD
  int type_field = 0;       // refrigerant type
  int amount_field = 0;     // the quantity that moves the level
  int sign = 1;             // +1 the amount raises the level, -1 it lowers it
  int type_date_index = 0;  // the index that begins with the type, then the date
};

// Table 2: the amount received raises the level.
inline constexpr TransactionKind kAcquisitionKind{
    kAcquisitions, fields::AQUISIT::DATE, fields::AQUISIT::TYPE, fields::AQUISIT::AMOUNT, +1, 2};
// Table 3: the amount disposed of lowers it.
inline constexpr TransactionKind kDisposalKind{
    kDisposals, fields::DISPOSAL::DATE, fields::DISPOSAL::TYPE, fields::DISPOSAL::AMOUNT, -1, 2};
// Table 4: the job's net quantity, signed.
inline constexpr TransactionKind kJobUsageKind{
    kJobUsage, fields::USAGE::DATE, fields::USAGE::TYPE, fields::USAGE::NETQTY, +1, 3};
// Table 8: the difference counted minus book.
inline constexpr TransactionKind kInventoryKind{
    kPhysicalInventories, fields::PHYSINVE::DATE, fields::PHYSINVE::TYPE, fields::PHYSINVE::DIFF, +1, 2};

// Fields of the refrigerant table the rules use.
inline constexpr int kRefrigerantTypeField = fields::KELVO::TYPE;
inline constexpr int kRefrigerantLevelField = fields::KELVO::LEVEL;
// Fields of the physical inventory table.
inline constexpr int kInventoryDateField = fields::PHYSINVE::DATE;
inline constexpr int kInventoryTypeField = fields::PHYSINVE::TYPE;

// Decimals of the stored levels (the amount fields' format).
inline constexpr int kLevelDecimals = 2;

// The first stored refrigerant type not below the typed text (compared as
// index keys, without regard to case), so a partly typed type is completed
// and one not on file becomes the next stored one. Nothing when the
// refrigerant table is empty; the error cell is then clear, or holds a
// data error.
std::optional<std::string> FindRefrigerant(std::string_view typed);

// True when a physical inventory of the type is dated on or after the
// record date (YYYYMMDD): a transaction of that type and date is closed.
// A blank type or date is never closed. Data errors stay in the error cell.
bool PriorToInventory(std::string_view type, std::string_view record_date);

// The level of a refrigerant type on file; nothing when no refrigerant has
// exactly that type (letter case aside) or its level is not a number. The
// refrigerant table is left on that record.
std::optional<Quantity> RefrigerantLevel(std::string_view type);

// The signed change of one refrigerant's level.
struct LevelMove {
  std::string type;
  Quantity change;
  bool new_type = false;  // the type of the record being stored (it must be on file)
};

// The level changes that storing `new_record` in place of `old_record`
// makes (either may be empty: an added or a deleted transaction): the old
// amount given back to the old type, the new amount taken by the new type,
// one move per type. Nothing when an amount is not a number.
std::optional<std::vector<LevelMove>> LevelMoves(const TransactionKind& kind, std::string_view old_record,
                                                 std::string_view new_record);

// Empty when every move can be made: its refrigerant is on file and the
// new level fits the level field. Otherwise the message that refuses the
// save. A type that is gone and only gets an amount back (a transaction of
// a deleted refrigerant being changed or removed) is passed over.
std::string CheckLevelMoves(const std::vector<LevelMove>& moves);

// Moves the levels: each refrigerant is read, its level changed and
// written back. False on a data error (left in the error cell); a level
// that would not fit its field is one (110), as CheckLevelMoves refuses it
// before a save.
bool ApplyLevelMoves(const std::vector<LevelMove>& moves);

// The sum of the signed amounts of the acquisitions, disposals and jobs of
// a type dated after the record date: what the current level holds beyond
// the level on that date.
std::optional<Quantity> MovedAfter(std::string_view type, std::string_view record_date);

// Messages of the level checks.
inline constexpr std::string_view kLevelOutOfRange = "Refrigerant level would be out of range";
inline constexpr std::string_view kLevelUnreadable = "Refrigerant level on file is not a number";

}  // namespace kelvo
