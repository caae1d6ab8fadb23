// Pick lists: a framed window listing one field of a table's records in the
// order of its current index, paged and scrolled by keys and mouse; Enter
// leaves the table positioned on the chosen record.
#pragma once

namespace kelvo {

namespace pick {
constexpr int kWidth = 30, kHeight = 20, kTop = 3, kLeft = 48;
}

// Returns 13 when an entry was chosen (the table is on its record), 27 when
// the list was left with Esc, 0 when there was nothing to list or a data
// error ended it (the error cell then holds the code).
int LookupList(int table, int field, int width = pick::kWidth, int height = pick::kHeight, int top = pick::kTop,
               int left = pick::kLeft);

// Forgets the remembered page (tests).
void ResetLookupList();

}  // namespace kelvo
