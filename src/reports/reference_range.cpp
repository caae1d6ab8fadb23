/*
 * Walks index 1 of a table between two form values and builds the address pieces of listing and
 * label lines. ForEachInRange seeks to the typed first value, then checks each key itself: a
 * record is visited only when its upper-cased key is not below the first value. It polls the run
 * after every record, so the run can end the walk.
 */
#include "reports/reference_range.h"

#include "core/text.h"

namespace kelvo {
namespace {

constexpr int kKeyField = 1;

// Pads with trailing blanks first, so a short text still gives `count` characters:
// ListingZip("12345") gives "12345-" followed by four blanks.
std::string Slice(std::string_view text, std::size_t from, std::size_t count) {
  std::string padded = PadRight(text, from + count);
  return padded.substr(from, count);
}

}  // namespace

void ForEachInRange(const ReportForm& form, int table, int first_field, int last_field, RangeEnd end, ReportRun& run,
                    const std::function<void(const TableCursor&)>& visit) {
  const std::string first = UpperCase(form.Text(first_field));
  const bool open_ended = form.Blank(last_field);
  const std::string last = end == RangeEnd::kUpperCase ? UpperCase(form.Text(last_field)) : form.Text(last_field);
  TableCursor cursor(table, 1);
  if (form.Blank(first_field))
    cursor.Top();
  else
    cursor.SeekWith({{kKeyField, form.Text(first_field)}});
  while (cursor.Valid() && run.Active()) {
    const std::string key = cursor.Field(kKeyField);
    // With a blank last field the walk runs to the table's end. Otherwise the first key above the
    // last value ends it, because keys come in index order.
    if (!open_ended && (end == RangeEnd::kUpperCase ? UpperCase(key) : key) > last) break;
    if (UpperCase(key) >= first) visit(cursor);
    cursor.Next();
    run.Poll();
  }
}

std::string CityPart(std::string_view city, std::string_view state) {
  return TrimRight(city) + ", " + std::string(state);
}

std::string ListingZip(std::string_view zip) { return Slice(zip, 0, 5) + "-" + Slice(zip, 5, 4); }

std::string LabelZip(std::string_view zip) {
  if (TrimRight(zip).size() <= 5) return std::string(zip);
  return std::string(zip.substr(0, 5)) + "-" + std::string(zip.substr(5));
}

}  // namespace kelvo
