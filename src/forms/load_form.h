// LoadForm: paints a form's screen picture from the screen library and
// loads the form of the same name from the form library.
#pragma once

#include <string_view>

#include "formdata/field_descriptor.h"

namespace kelvo {

// The paint mode of form pictures: monochrome on a monochrome display or
// with the "/x" switch, else as stored.
int FormPaintMode();

// Paints the picture named like the form (library_name + ".QSL"), then
// sizes the two arrays by the form's field count and loads the form
// (library_name + ".QFL") into them. Returns LoadFormFields' status.
int LoadForm(std::string_view library_name, std::string_view form_name, FieldTextTable& texts, FieldTable& fields);
int LoadForm(std::string_view library_name, std::string_view form_name, Form& form);

}  // namespace kelvo
