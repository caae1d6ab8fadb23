// The contents of the three support files as the support-file compiler
// holds them between reading the sources and writing the binary files
// (and between reading a built file and dumping it).
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "formdata/field_descriptor.h"

namespace kelvo::assets {

// A source or binary file that cannot be used: where and why.
struct AssetError : std::runtime_error {
  AssetError(const std::string& where, int line, const std::string& what)
      : std::runtime_error(where + (line > 0 ? ":" + std::to_string(line) : std::string()) + ": " + what) {}
};

// One screen picture: a rectangle of CP437 characters and attributes.
struct Picture {
  std::string name;  // upper case, at most 8 characters
  int top = 1, left = 1, bottom = 25, right = 80;
  int display_word = 0;
  std::vector<std::uint8_t> chars;  // row by row
  std::vector<std::uint8_t> attrs;
  int Width() const { return right - left + 1; }
  int Height() const { return bottom - top + 1; }
};

struct FormField {
  FieldDescriptor descriptor;
  std::string help;     // CP437
  std::string formula;  // CP437
};

struct FormSource {
  std::string name;
  std::vector<FormField> fields;  // tab order
};

struct HelpLink {
  int row = 0;    // from the page's top row, 0-based
  int first = 0;  // columns from the page's left column, 0-based
  int last = 0;
  int target = 0;
};

struct HelpPage {
  int number = 0;
  int width = 1, height = 1;
  std::string text;  // the page text as stored: FF/FE codes and characters
  std::vector<HelpLink> links;
};

// One painted cell of a help page.
struct HelpCell {
  std::uint8_t ch = ' ';
  std::uint8_t attr = 7;
  bool operator==(const HelpCell&) const = default;
};
// The page text for a width x height grid of cells: the first cell's
// attribute set at the start, attribute codes where it changes, runs of
// five or more equal cells (and every FEh or FFh character) as repeat codes.
std::string EncodeHelpText(const std::vector<HelpCell>& cells);
// Paints page text into a width x height grid as the viewer does (rows past
// the bottom are written over the bottom row). `attr` is the attribute in
// force at the start and holds the last one on return. Cells not painted
// are blank in the start attribute.
std::vector<HelpCell> DecodeHelpText(const std::string& text, int width, int height, int& attr);

struct Assets {
  std::vector<Picture> screens;
  std::vector<FormSource> forms;
  std::vector<HelpPage> help;  // by page number
};

// ---- Reading the sources ------------------------------------------------------
// `where` names the source in error messages.
Picture ParseScreenSource(const std::string& text, const std::string& where);
FormSource ParseFormSource(const std::string& text, const std::string& where);
HelpPage ParseHelpSource(const std::string& text, const std::string& where);
// Reads assets/screens/*.scr, assets/forms/*.frm and assets/help/*.hlp;
// pages missing between 1 and the highest number get a generated page.
Assets ReadAssetsDirectory(const std::string& dir);

// ---- Writing and reading the binary files ----------------------------------
std::string BuildScreenLibrary(const std::vector<Picture>& screens);
std::string BuildFormLibrary(const std::vector<FormSource>& forms);
std::string BuildHelpFile(const std::vector<HelpPage>& pages);
std::vector<Picture> ReadScreenLibrary(const std::string& bytes);
std::vector<FormSource> ReadFormLibrary(const std::string& bytes);
std::vector<HelpPage> ReadHelpFile(const std::string& bytes);

// ---- Readable form -------------------------------------------------------------
std::string DumpScreen(const Picture& picture);
std::string DumpForm(const FormSource& form);
// `start_attr`: the attribute the page starts in when its text does not set
// one (the previous page's last attribute).
std::string DumpHelpPage(const HelpPage& page, int start_attr);
// The attribute a page's text ends with, starting from start_attr.
int HelpPageEndAttr(const HelpPage& page, int start_attr);

// ---- Shared helpers ----------------------------------------------------------------
std::uint8_t Cp437FromUnicode(char32_t ch, const std::string& where, int line);
std::string Utf8ToCp437Checked(const std::string& utf8, const std::string& where, int line);
std::string Cp437ToUtf8Text(const std::string& cp437);
int ParseAttribute(const std::string& text, const std::string& where, int line);
std::string AttributeName(int attr);
int ParseTypeName(const std::string& text, const std::string& where, int line);
std::string TypeName(int code);
int DefaultLength(int type, int extra, int width);
int ParseKeyName(const std::string& text);  // 0 when not a key name

}  // namespace kelvo::assets
