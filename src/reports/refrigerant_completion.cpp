/*
 * Completes a typed refrigerant type by seeking index 1 of the refrigerant table, and falls back
 * to the typed text when the seek fails.
 */
#include "reports/refrigerant_completion.h"

#include "core/text.h"
#include "data_screens/report/table_cursor.h"
#include "datastore/catalogue.h"
#include "fields/form_fields.h"

namespace kelvo {

std::string NearestRefrigerantType(std::string_view typed) {
  TableCursor refrigerants(kRefrigerants, 1);
  if (!refrigerants.SeekWith({{fields::KELVO::TYPE, typed}})) return std::string(typed);
  return TrimRight(refrigerants.Field(fields::KELVO::TYPE));
}

}  // namespace kelvo
