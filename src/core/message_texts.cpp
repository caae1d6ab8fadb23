/*
 * Maps the shared message numbers to their texts.
 */
#include "core/message_texts.h"

namespace kelvo {

std::string MessageText(int n) {
  static const char* const kTexts[] = {
      "This refrigerant is already listed under this invoice",
      "Refrigerant type specified is not on file",
      "Date specified is prior to last inventory",
      "Updating files, please wait...",
      "Cannot modify a closed record",
      "No refrigerant records on file",
      "Error reading support files",
      "Cannot delete a closed record",
      "Really want to delete this record?",
      "You must enter an invoice number",
      "Working, press Esc to halt...",
      "Printer is off line! Please fix and retry the report",
  };
  // Numbers 1..12 index the table from zero. Number 13 (kDataError), 0, negatives and anything
  // past 12 all fall through to the data-file error text.
  if (n >= 1 && n <= 12) return kTexts[n - 1];
  return "Error accessing data files";
}

}  // namespace kelvo
