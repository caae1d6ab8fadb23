// Stand-ins for the two routines the fuzzed form-engine sources need from
// the rest of the program: the system date and the form library.
#include "formdata/field_descriptor.h"

namespace kelvo {

int Today() { return 5000; }

int LastFieldIndex(const FieldTable& fields) {
  if (fields.empty()) return 0;
  int n = fields[0].position;
  int last = static_cast<int>(fields.size()) - 1;
  return n < 0 ? 0 : (n < last ? n : last);
}

}  // namespace kelvo
