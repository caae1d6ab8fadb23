// The refrigerant screen: the refrigerant types in stock with their
// current levels (table 1, form "KELVO").
#pragma once

#include <string>

namespace kelvo {

// Main menu item 1. Returns 0 when the user leaves, -1 after a data error.
int RunRefrigerants();


// Carries a changed refrigerant type into every transaction of the old
// type, or deletes every transaction of a deleted type. Errors end the work
// on a table without being reported; the error cell is clear afterwards.
void RenameTypeInTransactions(const std::string& old_type, const std::string& new_type);
void DeleteTypeFromTransactions(const std::string& type);

}  // namespace kelvo
