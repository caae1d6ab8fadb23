// Fuzzes the form library reader: LocateForm, FormFieldCount and
// LoadFormFields on arbitrary KELVO.QFL bytes.
#include "formdata/form_library.h"
#include "support_fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kelvo;
  fuzz::Console();
  const std::string lib = fuzz::WriteInput(data, size, ".QFL");
  for (std::size_t entry : {0u, 1u}) {
    ClearFormLocationCache();
    std::string name =
        12 * entry + 8 <= size ? std::string(reinterpret_cast<const char*>(data) + 12 * entry, 8) : "KELVO";
    const int count = FormFieldCount(lib, name);
    FieldTable fields(static_cast<std::size_t>(count) + 1);
    FieldTextTable texts(static_cast<std::size_t>(count) + 1);
    if (LoadFormFields(lib, name, 0, fields, texts) == 0) {
      LastFieldIndex(fields);
      // A second form after the first, as callers that stack forms do.
      LoadFormFields(lib, name, count + 1, fields, texts);
      LastFieldIndex(fields);
    }
  }
  return 0;
}
