// The global error cell: one code, 0 = no error, set by file services, data
// operations and form checks and tested right after the call. Within a
// layer, routines return their results; the cell carries a code across the
// boundaries where screens and modules expect it.
#pragma once

namespace kelvo {

bool IsError();
int ErrorCode();
void SetError(int code);

// Error cell codes shared across the program.
namespace err {
constexpr int kNoIndexMatch = 122;  // no index entry equals the key
constexpr int kIndexEnd = 123;      // end of index reached, or empty
constexpr int kDuplicateKey = 124;  // duplicate key in a unique index
constexpr int kWrongWidth = 110;    // field value of the wrong width
constexpr int kNotDbase = 115;      // not a dBASE III table
constexpr int kGeneral = 200;       // missing form, disk space, halted, ...
constexpr int kFieldCheck = 255;    // a form field failed its check
constexpr int kShortRead = 62;
constexpr int kShortWrite = 61;
constexpr int kEmptyBuffer = 83;
constexpr int kNameTooLong = 64;
constexpr int kFileNotFound = 53;
constexpr int kPrinterWriteFault = 25;  // printer off line or failing
constexpr int kPrinterOutOfPaper = 27;
}  // namespace err

}  // namespace kelvo
