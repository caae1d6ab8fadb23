#include "reports/refrigerant_completion.h"

#include "core/text.h"
#include "data_screens/report/table_cursor.h"
#include "datastore/catalogue.h"

namespace kelvo {

std::string NearestRefrigerantType(std::string_view typed) {
  constexpr int kTypeField = 1;
  TableCursor refrigerants(kRefrigerants, 1);
  if (!refrigerants.SeekWith({{kTypeField, typed}})) return std::string(typed);
  return TrimRight(refrigerants.Field(kTypeField));
}

}  // namespace kelvo
