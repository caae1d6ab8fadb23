#include "formdata/form_library.h"

#include <algorithm>
#include <cstring>

#include "core/error_cell.h"
#include "core/support_file_layout.h"
#include "core/text.h"
#include "formdata/formula_names.h"
#include "formdata/support_files.h"

namespace kelvo {
namespace {

constexpr int kDirectoryEntrySize = support_layout::kFormEntrySize;
constexpr int kDescriptorSize = support_layout::kFormDescriptorSize;
using support_layout::kFormulaTag;

struct LocationCache {
  std::string file;
  std::string form;
  std::int32_t start = 0;
  std::int32_t end = 0;
};

LocationCache& Cache() {
  static LocationCache cache;
  return cache;
}

std::string PaddedFormName(std::string_view form_name) { return UpperCase(PadRight(form_name, 8)); }

// Reads the form's data, [start, end) in 1-based positions; the last form
// runs to the end of the file. Empty when the positions are not inside the
// file.
bool ReadFormData(const FormLocation& where, std::string& data) {
  SupportFile file(where.file);
  if (!file.IsOpen()) return false;
  const std::int64_t size = file.Size();
  if (where.start < 1 || where.start > size || where.end < where.start || where.end > size) {
    return false;
  }
  const std::int64_t end0 = where.end >= size ? size : where.end - 1;
  return file.ReadAt(where.start - 1, static_cast<std::size_t>(end0 - (where.start - 1)), data);
}

// The field count of a form's data, or -1 when the header and descriptors
// do not fit in the data.
int CountInData(const std::string& data) {
  if (data.size() < 2) return -1;
  const auto n =
      static_cast<std::int16_t>(static_cast<std::uint8_t>(data[0]) | (static_cast<std::uint8_t>(data[1]) << 8));
  if (n < 0 || static_cast<std::size_t>(n + 1) * kDescriptorSize > data.size()) return -1;
  return n;
}

// One line of a text section from `pos`: up to the carriage return (a line
// feed after it is taken too), or to the end of the data. A trailing end of
// file byte is removed and the text cut to the longest allowed line.
std::string TakeLine(const std::string& data, std::size_t& pos) {
  std::size_t cr = data.find('\r', pos);
  std::size_t stop = cr == std::string::npos ? data.size() : cr;
  std::string line = data.substr(pos, stop - pos);
  pos = stop;
  if (cr != std::string::npos) {
    ++pos;
    if (pos < data.size() && data[pos] == '\n') ++pos;
  }
  if (!line.empty() && line.back() == 26) line.pop_back();
  if (line.size() > kMaxFormLineLength) line.resize(kMaxFormLineLength);
  return line;
}

// The formulas of calculated fields are translated once, at load, into the
// form the evaluator runs.
std::string TranslateLoadedFormula(std::string formula, const FieldTable& fields) {
  TranslateFormula(formula, fields);
  return formula;
}

// A form whose field widths are negative or add up to more than a form
// buffer can hold is damaged.
bool FieldLengthsValid(const std::string& data, int n) {
  std::int32_t total = 0;
  for (int i = 1; i <= n; ++i) {
    FieldDescriptor d;
    std::memcpy(&d, data.data() + static_cast<std::size_t>(i) * kDescriptorSize, sizeof d);
    if (d.length < 0) return false;
    total += d.length;
  }
  return total <= INT16_MAX;
}

}  // namespace

std::string FormLibraryFileName(std::string_view library_name) {
  // Only the file's own name counts, not the folders before it.
  const std::size_t slash = library_name.find_last_of('/');
  const std::size_t dot = library_name.find('.', slash == std::string_view::npos ? 0 : slash + 1);
  if (dot == std::string_view::npos) return std::string(library_name) + ".QFL";
  return std::string(library_name.substr(0, dot + 1)) + "QFL";
}

void ClearFormLocationCache() { Cache() = LocationCache{}; }

FormLocation LocateForm(std::string_view library_name, std::string_view form_name) {
  FormLocation where;
  where.file = SupportFilePath(FormLibraryFileName(library_name));
  const std::string wanted = PaddedFormName(form_name);

  SupportFile file(where.file);
  if (!file.IsOpen()) return where;  // kLibraryMissing

  LocationCache& cache = Cache();
  if (cache.start != 0 && cache.file == where.file && cache.form == wanted) {
    where.status = form_status::kLoaded;
    where.start = cache.start;
    where.end = cache.end;
    return where;
  }

  char name[8];
  std::int32_t first_position = 0;
  if (!file.ReadAt(0, sizeof name, name) || !file.ReadInt32(8, first_position)) return where;
  // The first form's data follows the directory directly, so its position
  // tells the number of entries.
  const std::int64_t entries = first_position / kDirectoryEntrySize;
  if (entries < 1 || first_position > file.Size()) return where;

  std::int64_t found = -1;
  std::int32_t position = first_position;
  for (std::int64_t k = 1; k <= entries; ++k) {
    if (k > 1 && (!file.ReadAt((k - 1) * kDirectoryEntrySize, sizeof name, name) ||
                  !file.ReadInt32((k - 1) * kDirectoryEntrySize + 8, position))) {
      break;  // a directory that runs past the end of the file
    }
    if (UpperCase(std::string_view(name, sizeof name)) == wanted) {
      found = k;
      break;
    }
  }
  if (found < 0) {
    where.status = form_status::kNoSuchForm;
    return where;
  }

  std::int32_t end = static_cast<std::int32_t>(std::min<std::int64_t>(file.Size(), INT32_MAX));
  if (found < entries && !file.ReadInt32(found * kDirectoryEntrySize + 8, end)) return where;
  if (position < 1 || position > file.Size() || end < position || end > file.Size()) {
    return where;  // positions outside the file: a damaged library
  }
  where.status = form_status::kLoaded;
  where.start = position;
  where.end = end;
  cache = LocationCache{where.file, wanted, where.start, where.end};
  return where;
}

int FormFieldCount(std::string_view library_name, std::string_view form_name) {
  FormLocation where = LocateForm(library_name, form_name);
  if (where.status != form_status::kLoaded) return 0;
  std::string data;
  if (!ReadFormData(where, data)) return 0;
  const int n = CountInData(data);
  return n > 0 && FieldLengthsValid(data, n) ? n : 0;
}

int LoadFormFields(std::string_view library_name, std::string_view form_name, int start_index, FieldTable& fields,
                   FieldTextTable& texts) {
  FormLocation where = LocateForm(library_name, form_name);
  if (where.status != form_status::kLoaded) return where.status;
  std::string data;
  if (!ReadFormData(where, data)) return form_status::kLibraryMissing;
  const int n = CountInData(data);
  if (n < 0 || start_index < 0 || !FieldLengthsValid(data, n)) return form_status::kLibraryMissing;

  const std::size_t g = static_cast<std::size_t>(start_index);
  const std::size_t needed = g + static_cast<std::size_t>(n) + 1;
  if (fields.size() < needed) fields.resize(needed);
  if (texts.size() < needed) texts.resize(needed);
  std::memcpy(&fields[g], data.data(), static_cast<std::size_t>(n + 1) * kDescriptorSize);
  for (std::size_t i = g + 1; i < needed; ++i) {
    texts[i][kHelpLine].clear();
    texts[i][kFormula].clear();
  }

  // Text sections: a tag byte, then one line per field; "H" holds the
  // formulas, any other tag the help lines. A later section of a kind
  // replaces an earlier one.
  std::size_t pos = static_cast<std::size_t>(n + 1) * kDescriptorSize;
  bool short_read = false;
  while (!short_read && pos < data.size()) {
    const char tag = data[pos++];
    if (pos >= data.size() && n > 0) break;  // a tag with no lines after it
    for (std::size_t i = g + 1; i < needed; ++i) {
      if (pos >= data.size()) {
        short_read = true;
        break;
      }
      std::string line = TakeLine(data, pos);
      if (tag == kFormulaTag) {
        if (!line.empty()) line = TranslateLoadedFormula(line, fields);
        texts[i][kFormula] = std::move(line);
      } else {
        texts[i][kHelpLine] = std::move(line);
      }
    }
  }
  if (short_read) SetError(err::kShortRead);

  // Each field's place in the form buffer follows the one before it; a form
  // loaded after another continues that form's buffer.
  int next = g == 0 ? 1 : fields[g - 1].position + fields[g - 1].length;
  for (std::size_t i = g + 1; i < needed; ++i) {
    fields[i].position = static_cast<std::int16_t>(next);
    next += fields[i].length;
  }
  if (n > 0 || g == 0) fields[0].row = static_cast<std::int16_t>(next - 1);
  return form_status::kLoaded;
}

int LastFieldIndex(const FieldTable& fields) {
  const int size = static_cast<int>(fields.size());
  if (size == 0) return 0;
  int header = 0;
  int last = 0;
  while (true) {
    const int count = fields[header].position;
    if (count < 0) break;
    last = std::min(header + count, size - 1);
    const int next = last + 1;
    if (next >= size || fields[next].position == 0) break;
    header = next;
  }
  return last;
}

}  // namespace kelvo
