/*
 * Holds the fixed description of every table (its file, its form, how many trailing form fields
 * are not columns, and up to four indexes with key field numbers and uniqueness) and the per-table
 * state built from it. InitCatalogue copies that description into g_tables and must run before any
 * open. The open functions then fill in handles and key lengths, creating a missing table from its
 * form and missing index files from key expressions built from field names. CloseAllTables zeroes
 * every handle and checkpoints the log. The accessors read the same state and fall back to a
 * scratch entry for numbers out of range.
 */
#include "datastore/catalogue.h"

#include <sstream>

#include "core/error_cell.h"
#include "core/file_services.h"
#include "core/text.h"
#include "datastore/db/dbase.h"
#include "datastore/record_transfer.h"
#include "formdata/field_descriptor.h"
#include "formdata/form_library.h"

namespace kelvo {
namespace {

// A null file ends a table's index list; the array elements a catalogue row leaves out are
// value-initialised to null, so a table with fewer than kMaxIndexes indexes needs no explicit
// terminator.
struct IndexEntry {
  const char* file;
  const char* key_spec;
  bool unique;
};

// CreateTableFile defines only the first form-field count minus extra fields as columns.
struct CatalogueEntry {
  const char* file;
  const char* form;
  int extra;
  std::array<IndexEntry, kMaxIndexes> indexes;
};

// Table numbers 1..kTableCount at positions 0..kTableCount-1.
constexpr CatalogueEntry kCatalogue[kTableCount] = {
    {"KVINVENT.DBF", "KELVO", 2, {{{"KVINVEN1.NDX", "1", true}, {"KVINVEN2.NDX", "8 1", false}}}},
    {"KVAQUI.DBF",
     "AQUISIT",
     2,
     {{{"KVAQUI1.NDX", "1 3", true},
       {"KVAQUI2.NDX", "3 2", false},
       {"KVAQUI3.NDX", "5 1 3", false},
       {"KVAQUI4.NDX", "2 3", false}}}},
    {"KVDISP.DBF",
     "DISPOSAL",
     2,
     {{{"KVDISP1.NDX", "1 3", true},
       {"KVDISP2.NDX", "3 2", false},
       {"KVDISP3.NDX", "5 1 3", false},
       {"KVDISP4.NDX", "2 3", false}}}},
    {"KVUSAGE.DBF",
     "USAGE",
     2,
     {{{"KVUSAGE1.NDX", "1 11", true},
       {"KVUSAGE2.NDX", "4 1 11", false},
       {"KVUSAGE3.NDX", "11 2 1", false},
       {"KVUSAGE4.NDX", "2 11 1", false}}}},
    {"KVCUST.DBF", "CUSTOMER", 2, {{{"KVCUST1.NDX", "1", true}, {"KVCUST2.NDX", "10 1", false}}}},
    {"KVVEND.DBF", "VENDOR", 2, {{{"KVVEND1.NDX", "1", true}}}},
    {"KVCERT.DBF", "CERTIFY", 2, {{{"KVCERT1.NDX", "1", true}}}},
    {"KVPHYIN.DBF",
     "PHYSINVE",
     2,
     {{{"KVPHYIN1.NDX", "1 2", true}, {"KVPHYIN2.NDX", "2 1", true}, {"KVPHYIN3.NDX", "3 2", false}}}},
    {"KVCONFIG.DBF", "CONFIG", 3, {{{"KVCNFG1.NDX", "1", false}}}},
    {"KVEQUIP.DBF", "EQUIP", 2, {{{"KVEQUIP1.NDX", "1 3 5", true}}}},
    {"KVPRNTER.DBF", "PRINTER", 0, {{{"KVPRNTER.NDX", "1", true}}}},
    {"KVAQUARC.DBF", "AQUISIT", 2, {{{"KVAQARC1.NDX", "2 1 3", true}}}},
    {"KVDISARC.DBF", "DISPOSAL", 2, {{{"KVDIARC1.NDX", "2 1 3", true}}}},
    {"KVUSARC.DBF", "USAGE", 2, {{{"KVUSARC1.NDX", "2 1 11", true}}}},
    {"KVPHYARC.DBF", "PHYSINVE", 2, {{{"KVPHARC1.NDX", "1 2", true}}}},
    {"KVGWP.DBF", "GWP", 2, {{{"KVGWP1.NDX", "1", true}}}},
    {"KVAPPL.DBF",
     "APPLIANC",
     2,
     {{{"KVAPPL1.NDX", "1", true}, {"KVAPPL2.NDX", "2 1", false}, {"KVAPPL3.NDX", "10 1", false}}}},
    // Revisions are found by appliance and date.
    {"KVCHGREV.DBF", "CHGREV", 0, {{{"KVCHGRV1.NDX", "1 2", false}}}},
    {"KVAPSERV.DBF",
     "APSERV",
     2,
     {{{"KVAPSRV1.NDX", "1 2", false}, {"KVAPSRV2.NDX", "3 4", false}, {"KVAPSRV3.NDX", "2 1", false}}}},
    {"KVCERTX.DBF", "CERTX", 2, {{{"KVCERTX1.NDX", "1", true}}}},
};

// Indexed by table number, so that g_tables[t] is table t without subtracting one.
std::array<TableState, kTableCount + 1> g_tables;  // [0] unused
// Handed out for bad table or index numbers and reset on each such call, so anything written to it
// is lost.
TableState g_scratch;
bool g_creation_announced = false;

// Parsing stops at the first token that is not a number: "4 1 11" gives {4, 1, 11}, and an empty
// spec gives no fields.
std::vector<int> ParseKeySpec(std::string_view key_fields) {
  std::vector<int> fields;
  std::istringstream in{std::string(key_fields)};
  int n = 0;
  while (in >> n) fields.push_back(n);
  return fields;
}

// Creates the table file from the columns of its form. A table that
// cannot be completed is removed again, so that no half-defined file is
// left to be opened later.
int CreateTableFile(const TableState& table) {
  // A count of 0 means the form gave no fields, so no table is created.
  int count = FormFieldCount(kFormLibraryName, table.form_name);
  if (count == 0) return err::kGeneral;
  Form form;
  if (LoadFormFields(kFormLibraryName, table.form_name, 0, form.fields, form.texts) != form_status::kLoaded)
    return err::kGeneral;
  int handle = 0;
  int code = DbCreate(handle, table.file_name, kDbReadWrite);
  // With a form of 12 fields and extra 2, fields 1 to 10 become columns.
  if (code == 0) code = DefineColumns(1, count - table.extra, handle, form.fields);
  if (code == 0) code = DbEndDefinition(handle);
  // The handle is closed even after a failed definition; its close code is reported only when
  // nothing failed earlier.
  if (handle != 0) {
    int close_code = DbClose(handle);
    if (code == 0) code = close_code;
  }
  if (code != 0) {
    // The creation failure is saved and put back, so the error cell shows it rather than whatever
    // the deletion left there.
    int saved = ErrorCode();
    DeleteFile(table.file_name);
    SetError(saved);
  }
  return code;
}

// Fills a freshly created index with the keys of the table's live records.
int FillIndexFromTable(int table, int slot) {
  TableState& state = g_tables[table];
  double count = 0;
  if (int code = DbRecordCount(state.handle, count)) return code;
  // An empty table has no keys to add, so the new empty index is already complete.
  if (count <= 0) return 0;
  const IndexState& index = state.indexes[slot];
  // The key is the upper-cased texts of the key fields, as KeyFromFields
  // makes it.
  return DbReindex(state.handle, {index.handle}, {DbKeyFields{index.key_fields, true}}, true);
}

int OpenOneTable(int table, NewIndexContents new_indexes) {
  TableState& state = g_tables[table];
  bool table_created = false;
  if (!FileExists(state.file_name)) {
    if (int code = CreateTableFile(state)) return code;
    table_created = true;
  }
  if (int code = DbOpen(state.handle, state.file_name, kDbReadWrite)) {
    // A handle of 0 makes CloseAllTables skip this table.
    state.handle = 0;
    return code;
  }
  int record_length = 0;
  // A failure from here on returns with the table still open; OpenAndReport then closes every
  // table.
  if (int code = DbInfo(state.handle, record_length)) return code;

  for (int slot = 0; slot < state.index_count; ++slot) {
    IndexState& index = state.indexes[slot];
    index.current_key.clear();
    // A table made anew has no records, so index files left from the
    // table it replaces would point at records that no longer exist:
    // those are made anew (empty) too.
    bool create = table_created || !FileExists(index.file_name);
    std::string expression;
    int key_length = 0;
    // An existing index file is opened with an empty expression and a key length of 0; only a new
    // file needs them.
    if (create) {
      if (int code = KeyExpression(state.handle, index.key_fields, expression, key_length)) return code;
    }
    int code = DbIndexOpen(index.handle, index.file_name, kDbReadWrite, index.unique, expression, key_length,
                           create ? kDbIndexCreate : kDbIndexOpenExisting);
    if (code != 0) {
      index.handle = 0;
      return code;
    }
    index.key_length = key_length;
    // A missing index of a table that holds records gets their keys, so
    // that no record is hidden from the screens until the next reindex.
    if (create && !table_created && new_indexes == NewIndexContents::kKeysFromTable) {
      if (int fill = FillIndexFromTable(table, slot)) {
        // Never leave an empty or partial index behind (a unique key that
        // two records share, letter case aside): the next open tries again.
        DbIndexClose(index.handle);
        index.handle = 0;
        DeleteFile(index.file_name);
        return fill;
      }
    }
  }
  return 0;
}

int OpenAndReport(int table, NewIndexContents new_indexes) {
  // The error cell is cleared first, so an earlier code cannot be mistaken for this open's result.
  SetError(0);
  int code = OpenOneTable(table, new_indexes);
  if (code != 0) {
    // A failure closes every table, not only this one. CloseAllTables writes its own result into
    // the error cell, so the opening code is set again afterwards.
    CloseAllTables();
    SetError(code);
  } else {
    SetError(0);
  }
  return code;
}

}  // namespace

// For two fields named A (width 10) and B (width 8), the expression is "A+B" and the key length is
// 18. The first failing DbFieldInfo returns with the expression built so far.
int KeyExpression(int table_handle, const std::vector<int>& fields, std::string& expression, int& key_length) {
  expression.clear();
  key_length = 0;
  for (int field : fields) {
    std::string name, type;
    int width = 0, decimals = 0;
    if (int code = DbFieldInfo(table_handle, field, name, type, width, decimals)) return code;
    if (!expression.empty()) expression += '+';
    expression += name;
    key_length += width;
  }
  return 0;
}

// Every state is rebuilt from scratch, so a table still open when this runs loses its handle
// without being closed.
void InitCatalogue() {
  for (int t = 1; t <= kTableCount; ++t) {
    const CatalogueEntry& entry = kCatalogue[t - 1];
    TableState& state = g_tables[t];
    state = TableState{};
    state.file_name = entry.file;
    state.form_name = entry.form;
    state.extra = entry.extra;
    state.current_index = 1;
    for (int slot = 0; slot < kMaxIndexes; ++slot) {
      const IndexEntry& index = entry.indexes[slot];
      if (index.file == nullptr) break;
      IndexState& is = state.indexes[slot];
      is.file_name = index.file;
      is.key_spec = index.key_spec;
      is.key_fields = ParseKeySpec(index.key_spec);
      is.unique = index.unique;
      // The count follows the last non-null index, because the loop breaks at the first null file.
      state.index_count = slot + 1;
    }
  }
  g_creation_announced = false;
  // The save log writes these files only.
  std::vector<std::string> files;
  // Every table in the catalogue is listed, including the archive, configuration and printer
  // tables that OpenDataFiles does not open.
  for (int t = 1; t <= kTableCount; ++t) {
    files.push_back(g_tables[t].file_name);
    for (int index = 0; index < g_tables[t].index_count; ++index) files.push_back(g_tables[t].indexes[index].file_name);
  }
  DbLogDataFiles(files);
}

// Reads kCatalogue, not g_tables. For table 4, whose keys are "1 11", "4 1 11", "11 2 1" and "2 11
// 1", field 2 gives index 4 and field 11 gives index 3.
int IndexBeginningWith(int table, int field) {
  if (!IsTableNumber(table)) return 0;
  const CatalogueEntry& entry = kCatalogue[table - 1];
  for (int slot = 0; slot < kMaxIndexes; ++slot) {
    const IndexEntry& index = entry.indexes[static_cast<std::size_t>(slot)];
    if (index.file == nullptr) break;
    std::vector<int> fields = ParseKeySpec(index.key_spec);
    if (!fields.empty() && fields.front() == field) return slot + 1;
  }
  return 0;
}

bool TakeCreationNotice() {
  if (g_creation_announced) return false;
  // The first missing entry table uses up the notice; later calls return false until InitCatalogue
  // arms it again.
  for (int table : kEntryTables) {
    if (!FileExists(g_tables[table].file_name)) {
      g_creation_announced = true;
      return true;
    }
  }
  return false;
}

int OpenDataFiles() {
  for (int table : kEntryTables) {
    // Tables open in kEntryTables order. A failure leaves every table closed, including the ones
    // opened before it.
    if (int code = OpenAndReport(table, NewIndexContents::kKeysFromTable)) return code;
  }
  return 0;
}

int OpenTable(int table, NewIndexContents new_indexes) {
  if (!IsTableNumber(table)) {
    SetError(dberr::kBadArgument);
    return dberr::kBadArgument;
  }
  return OpenAndReport(table, new_indexes);
}

int CloseAllTables() {
  int first_failure = 0;
  for (int t = 1; t <= kTableCount; ++t) {
    TableState& state = g_tables[t];
    for (int slot = 0; slot < state.index_count; ++slot) {
      IndexState& index = state.indexes[slot];
      // Each index is closed before its table.
      if (index.handle == 0) continue;
      int code = DbIndexClose(index.handle);
      // Handles are zeroed even when the close fails, so a later call does not close them again.
      index.handle = 0;
      if (code != 0 && first_failure == 0) first_failure = code;
    }
    if (state.handle != 0) {
      int code = DbClose(state.handle);
      state.handle = 0;
      if (code != 0 && first_failure == 0) first_failure = code;
    }
  }
  // Every table closed: the saves in the log are synced in their files.
  if (int code = DbCheckpoint(); code != 0 && first_failure == 0) first_failure = code;
  SetError(first_failure);
  return first_failure;
}

void SetIndex(int table, int index) {
  // Numbers out of range are ignored and the current index is kept.
  if (IsIndexNumber(table, index)) g_tables[table].current_index = index;
}

bool IsTableNumber(int table) { return table >= 1 && table <= kTableCount; }

bool IsIndexNumber(int table, int index) {
  return IsTableNumber(table) && index >= 1 && index <= g_tables[table].index_count;
}

TableState& TableAt(int table) {
  if (IsTableNumber(table)) return g_tables[table];
  g_scratch = TableState{};
  return g_scratch;
}

IndexState& IndexAt(int table, int index) {
  TableState& state = TableAt(table);
  // This accepts any slot up to kMaxIndexes, not the table's index count; an unused slot gives an
  // IndexState with an empty file name and handle 0.
  if (index >= 1 && index <= kMaxIndexes) return state.indexes[index - 1];
  // The scratch table is reset again, so a bad index number always yields a default IndexState.
  g_scratch = TableState{};
  return g_scratch.indexes[0];
}

double RecordNumber(int table) { return TableAt(table).record_number; }
void SetRecordNumber(int table, double record_number) {
  if (IsTableNumber(table)) g_tables[table].record_number = record_number;
}
int IndexCount(int table) { return TableAt(table).index_count; }
int CurrentIndex(int table) { return TableAt(table).current_index; }
int IndexHandle(int table, int index) { return IndexAt(table, index).handle; }
int IndexKeyLength(int table, int index) { return IndexAt(table, index).key_length; }
const std::string& TableFileName(int table) { return TableAt(table).file_name; }
const std::string& IndexFileName(int table, int index) { return IndexAt(table, index).file_name; }
const std::string& FormName(int table) { return TableAt(table).form_name; }
int ExtraCount(int table) { return TableAt(table).extra; }

// Fields "ab" and "12" give the key "AB12". The upper-casing matches the upper-case flag
// FillIndexFromTable passes to DbReindex.
std::string KeyFromFields(int table_handle, const std::vector<int>& fields, std::string_view record, int& code) {
  std::string key;
  std::string value;
  code = 0;
  for (int field : fields) {
    code = DbGetField(table_handle, field, {}, value, record);
    // On failure the code stays set and the key built so far is returned, still upper-cased.
    if (code != 0) break;
    key += value;
  }
  return UpperCase(key);
}

}  // namespace kelvo
