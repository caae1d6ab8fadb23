// The shared message texts 1 to 13, which screens show and the rules below
// the screens return as their refusals.
#pragma once

#include <string>

namespace kelvo {

// The shared message texts 1..12; any other number gives the data error text.
std::string MessageText(int n);

namespace msg {
constexpr int kAlreadyListed = 1, kTypeNotOnFile = 2, kPriorToInventory = 3, kUpdating = 4, kCannotModifyClosed = 5,
              kNoRefrigerants = 6, kSupportFileError = 7, kCannotDeleteClosed = 8, kReallyDelete = 9, kNeedInvoice = 10,
              kWorking = 11, kPrinterOffLine = 12, kDataError = 13;
}

}  // namespace kelvo
