// The layouts of the three support files, shared by the program's readers
// and the support-file compiler that writes them.
#pragma once

#include <cstdint>

namespace kelvo::support_layout {

// KELVO.QSL, the screen library: a 7-byte header, then 16-bit words
// counted from byte 7. Word 0 holds the number of pictures, word 1 the
// library mark; picture k's directory entry is words 7k .. 7k+6 (data word,
// data length in bytes, display word, eight name bytes).
constexpr char kScreenHeader[] = "KELVOSL";
constexpr std::int64_t kScreenWordBase = 7;
constexpr std::uint16_t kScreenMark = 26;
constexpr int kScreenEntryWords = 7;

// KELVO.QFL, the form library: 12-byte directory entries (eight name
// bytes, then the 32-bit position of the form counted from 1); each form
// is 64-byte descriptors (a header, then one per field) followed by tagged
// text sections: the fields' help lines under 'T', their formulas under
// 'H'.
constexpr int kFormEntrySize = 12;
constexpr int kFormDescriptorSize = 64;
constexpr char kFieldHelpTag = 'T';
constexpr char kFormulaTag = 'H';

// KELVO.HLP, the help file: a header with the page count, then 30-byte
// page index entries from byte 6.
constexpr char kHelpHeader[] = "HLP";
constexpr std::int64_t kHelpIndexStart = 6;
constexpr std::int64_t kHelpIndexEntrySize = 30;

}  // namespace kelvo::support_layout
