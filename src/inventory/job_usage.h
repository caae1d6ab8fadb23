// The job usage screen (table 4, form "USAGE"): refrigerant reclaimed and
// expended on a customer's job, its net quantity applied to the level.
#pragma once

namespace kelvo {

// Main menu item 2. Returns 0 when the user leaves, -1 after a data error.
int RunJobUsage();

}  // namespace kelvo
