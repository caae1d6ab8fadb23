// The catalogue of the data files: each table's file, the form its
// columns come from, its indexes with their key specifications, and the
// state kept for every open table and index. Opening a table creates a
// missing table from its form and missing indexes from their key
// specifications. Results go to the error cell (and are returned).
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace kelvo {

// Table numbers.
enum TableNumber : int {
  kRefrigerants = 1,
  kAcquisitions = 2,
  kDisposals = 3,
  kJobUsage = 4,
  kCustomers = 5,
  kVendors = 6,
  kTechnicians = 7,
  kPhysicalInventories = 8,
  kConfiguration = 9,
  kRecoveryEquipment = 10,
  kPrinters = 11,
  kArchivedAcquisitions = 12,
  kArchivedDisposals = 13,
  kArchivedJobUsage = 14,
  kArchivedInventories = 15,
  // The records the leak-repair rules ask for (40 CFR 82.157, 84.106).
  kRefrigerantProperties = 16,  // KVGWP: ozone class, HFC, GWP of each type
  kAppliances = 17,             // KVAPPL: the appliance register
  kChargeRevisions = 18,        // KVCHGREV: every revision of a full charge
  kServiceEvents = 19,          // KVAPSERV: additions and removals per appliance
  kCertificates = 20,           // KVCERTX: technicians' certificates
};
inline constexpr int kTableCount = 20;
inline constexpr int kMaxIndexes = 4;

// The tables every entry module works on (OpenDataFiles, compress, reindex).
inline constexpr std::array<int, 14> kEntryTables = {
    kRefrigerants, kAcquisitions,    kDisposals,           kJobUsage,          kCustomers,
    kVendors,      kTechnicians,     kPhysicalInventories, kRecoveryEquipment, kRefrigerantProperties,
    kAppliances,   kChargeRevisions, kServiceEvents,       kCertificates};

// The form library the table definitions are read from ("KELVO.QFL").
inline constexpr std::string_view kFormLibraryName = "KELVO";

struct IndexState {
  int handle = 0;               // index handle, 0 while closed
  std::string file_name;        // empty: no such index
  int key_length = 0;           // as the open index reports it
  std::string current_key;      // key of the current record, as last read or written
  std::string key_spec;         // field numbers separated by blanks, e.g. "4 1 11"
  std::vector<int> key_fields;  // the same, parsed
  bool unique = false;
};

struct TableState {
  double record_number = 0;  // current record, 0 = none
  int handle = 0;            // table handle, 0 while closed
  std::string file_name;
  std::string form_name;
  int extra = 0;  // trailing form fields that are not columns
  int index_count = 0;
  int current_index = 1;
  std::array<IndexState, kMaxIndexes> indexes;  // [0] is index 1
};

// Fills the catalogue; touches no file. Every table's current index
// becomes 1, and the once-per-run creation notice is armed again.
void InitCatalogue();

// What a newly created index file of a table that already holds records
// is filled with.
enum class NewIndexContents {
  kKeysFromTable,  // every live record's key, so no record is hidden
  kEmpty,          // nothing: the reindex utility fills it itself
};

// Opens the entry tables with their indexes, creating whatever is
// missing; stops at the first failure, closes all tables and leaves the
// failing code in the error cell.
int OpenDataFiles();
// True once per run (until InitCatalogue): when an entry table's file is
// missing, so that OpenDataFiles is about to create it. The caller shows
// the creation notice before opening.
bool TakeCreationNotice();
// The same for one table.
int OpenTable(int table, NewIndexContents new_indexes = NewIndexContents::kKeysFromTable);
// Closes every open index and table; every close is tried, and the code of
// the first failing one ends up in the error cell.
int CloseAllTables();
// Makes index n current when 1 <= n <= the table's index count.
void SetIndex(int table, int index);

// The first index (1..4) of a table whose key begins with the field, or 0
// when none does. Answers from the catalogue's own description, before or
// after InitCatalogue.
int IndexBeginningWith(int table, int field);

// ---- State access ---------------------------------------------------------------
bool IsTableNumber(int table);
bool IsIndexNumber(int table, int index);  // 1..index count of that table
// Table 1..kTableCount; any other number gives a scratch entry that nothing keeps.
TableState& TableAt(int table);
// Index 1..4 of a table.
IndexState& IndexAt(int table, int index);

double RecordNumber(int table);
void SetRecordNumber(int table, double record_number);
int IndexCount(int table);
int CurrentIndex(int table);
int IndexHandle(int table, int index);
int IndexKeyLength(int table, int index);
const std::string& TableFileName(int table);
const std::string& IndexFileName(int table, int index);
const std::string& FormName(int table);
int ExtraCount(int table);

// The dBASE key expression of an index on these fields of an open table
// (their names joined by "+") and its key length (their widths summed).
int KeyExpression(int table_handle, const std::vector<int>& fields, std::string& expression, int& key_length);

// The key of a record text from the given field numbers of an open table:
// the raw field texts joined and upper-cased. On failure the code is put
// into `code` and the key so far is returned.
std::string KeyFromFields(int table_handle, const std::vector<int>& fields, std::string_view record, int& code);

}  // namespace kelvo
