// Small support files for the reader tests, compiled from source text with
// the support-file compiler's own routines.
#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "asset_model.h"

namespace kelvo::test {

inline void WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
  // The file is opened in binary mode and truncated, so bytes are written unchanged and nothing of
  // an older, longer file is left after them.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string ReadBytes(const std::filesystem::path& path) {
  // The whole file is read in binary mode, so the result can be compared byte for byte with what a
  // build returned.
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

inline std::string ScreenLibraryOf(const std::vector<std::string>& sources) {
  std::vector<assets::Picture> pictures;
  // Each source is parsed under the name "fixture". An AssetError from any source leaves the
  // function before anything is built.
  for (const std::string& s : sources) pictures.push_back(assets::ParseScreenSource(s, "fixture"));
  return assets::BuildScreenLibrary(pictures);
}

inline std::string FormLibraryOf(const std::vector<std::string>& sources) {
  std::vector<assets::FormSource> forms;
  for (const std::string& s : sources) forms.push_back(assets::ParseFormSource(s, "fixture"));
  return assets::BuildFormLibrary(forms);
}

inline std::string HelpFileOf(const std::vector<std::string>& sources) {
  std::vector<assets::HelpPage> pages;
  for (const std::string& s : sources) pages.push_back(assets::ParseHelpSource(s, "fixture"));
  return assets::BuildHelpFile(pages);
}

// Every file kept under tests/data/support/<dir> (inputs that once made a
// reader fail).
inline std::vector<std::filesystem::path> KeptInputs(const std::string& dir) {
  std::vector<std::filesystem::path> files;
  // Files are returned in directory iteration order, which is unspecified. A root that is missing
  // or not a directory gives an empty list, so callers loop over nothing.
  std::filesystem::path root = std::filesystem::path(KELVO_TEST_DATA_DIR) / "support" / dir;
  std::error_code ec;
  if (!std::filesystem::is_directory(root, ec)) return files;
  for (const auto& e : std::filesystem::directory_iterator(root)) {
    // Only regular files are kept; subdirectories and other entries are skipped.
    if (e.is_regular_file()) files.push_back(e.path());
  }
  return files;
}

}  // namespace kelvo::test
