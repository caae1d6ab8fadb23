/*
 * Paints a form's screen picture, then sizes the field and text arrays to the form's field count
 * and fills them from the form library. The Form overload hands its two arrays to the same path.
 */
#include "forms/load_form.h"

#include "formdata/form_library.h"
#include "screen/screen_library.h"
#include "screen/video.h"

namespace kelvo {

int FormPaintMode() {
  // A monochrome display stands for the monochrome adapter's CRT port.
  return (IsMonochrome() || MonochromeSwitch()) ? paint_mode::kMonochrome : paint_mode::kAsStored;
}

int LoadForm(std::string_view library_name, std::string_view form_name, FieldTextTable& texts, FieldTable& fields) {
  int display_word = 0;
  ShowScreen(library_name, form_name, FormPaintMode(), display_word);  // status not examined
  const int count = FormFieldCount(library_name, form_name);
  // Both arrays are reset to count + 1 default entries before LoadFormFields fills them: a form of
  // 12 fields gives 13 entries.
  fields.assign(static_cast<std::size_t>(count) + 1, FieldDescriptor{});
  texts.assign(static_cast<std::size_t>(count) + 1, FieldTextRow{});
  return LoadFormFields(library_name, form_name, 0, fields, texts);
}

int LoadForm(std::string_view library_name, std::string_view form_name, Form& form) {
  return LoadForm(library_name, form_name, form.texts, form.fields);
}

}  // namespace kelvo
