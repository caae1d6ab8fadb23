#include "support/screen_fixture.h"

#include "core/error_cell.h"
#include "core/text.h"
#include "data_screens/pick_list.h"
#include "datastore/catalogue.h"
#include "datastore/record_fields.h"
#include "datastore/record_ops.h"
#include "formdata/form_library.h"
#include "forms/form_editor.h"
#include "shell/ui/window.h"

namespace kelvo::test {

void ScreenTest::SetUp() {
  HeadlessTest::SetUp();
  CopySupportFiles();
  ClearFormLocationCache();
  ResetFormEditor();
  ResetLookupList();
  ResetWindows();
  InitCatalogue();
}

void ScreenTest::TearDown() {
  CloseAllTables();
  HeadlessTest::TearDown();
}

std::vector<std::string> ScreenTest::Column(int table, int field, int index) {
  std::vector<std::string> values;
  OpenTable(table);
  SetIndex(table, index);
  GoTop(table);
  while (!IsError()) {
    std::string record = ReadCurrent(table);
    if (IsError()) break;
    values.push_back(TrimRight(RecordField(table, record, field)));
    NextRecord(table);
  }
  SetError(0);
  CloseAllTables();
  return values;
}

void ScreenTest::AddRecord(int table, const std::vector<std::string>& fields) {
  OpenTable(table);
  std::string record = BlankRecord(table);
  for (std::size_t i = 0; i < fields.size(); ++i) SetRecordField(table, record, static_cast<int>(i + 1), fields[i]);
  AppendRecord(table, record);
  EXPECT_EQ(ErrorCode(), 0) << "appending to table " << table;
  CloseAllTables();
}

}  // namespace kelvo::test
