#include "settings/printers.h"

#include "core/error_cell.h"
#include "data_screens/maintenance/maintenance.h"
#include "data_screens/maintenance/session.h"
#include "datastore/catalogue.h"
#include "datastore/record_ops.h"
#include "fields/form_fields.h"
#include "screen/video.h"
#include "shell/ui/help_viewer.h"
#include "shell/ui/messages.h"

namespace kelvo {
namespace {

namespace f = fields::PRINTER;

constexpr std::size_t kNameWidth = 30;

// The mode label sits in the top line of the printer box.
constexpr int kLabelRow = 10, kLabelCol = 7;

constexpr std::string_view kDataError = "Error reading printer data file";

void ShowPrinterModeLabel(int mode) {
  const char* word = mode == mode::kAdd ? " Add  " : mode == mode::kBrowse ? "Browse" : "Search";
  std::string label = std::string(1, static_cast<char>(181)) + word + static_cast<char>(198);
  PrintAt(label, kLabelRow, kLabelCol, IsMonochrome() ? 7 : 23);
}

constexpr const char* kNameRequired = "You must enter a printer name";

MaintenanceModule MakeModule(const std::string& printer_name) {
  MaintenanceModule m;
  m.table = kPrinters;
  m.form_name = f::kFormName;
  m.help_page = help_page::kPrinters;
  m.memory = &ScreenMemory(ScreenId::kPrinters);
  m.within_caller = true;
  m.can_delete = false;
  m.support_files_message = "Unable to locate support files";
  m.data_error_message = kDataError;
  SearchOrder by_name;
  by_name.fields = {f::NAME};
  by_name.pick_field = f::NAME;
  by_name.pick = {kPrinters, f::NAME};
  m.search_orders = {by_name};
  m.save_checks = {Required(f::NAME, kNameRequired)};
  // The other copies of the program keep the printer definitions they
  // started with.
  m.save_alone = true;
  m.blank_search = Refusal{kNameRequired, f::NAME};
  m.first_record = [printer_name](MaintenanceVisit&) { return RecordWithField(kPrinters, f::NAME, printer_name); };
  m.show_mode_label = [](MaintenanceVisit&, int mode) { ShowPrinterModeLabel(mode); };
  return m;
}

}  // namespace

std::string EditPrinters(std::string_view printer_name) {
  std::string name(printer_name.substr(0, kNameWidth));
  // The configuration screen holds the printer table open; run on its own,
  // the screen opens it and closes the tables again at the end.
  bool opened_here = TableHandle(kPrinters) == 0;
  if (opened_here) OpenTable(kPrinters);
  if (IsError()) {
    PressAnyKey(kDataError);
  } else {
    MaintenanceModule module = MakeModule(name);
    RunMaintenance(module);
  }
  if (opened_here) CloseAllTables();
  // A data error has been told; the configuration screen goes on.
  SetError(0);
  return name;
}

}  // namespace kelvo
