// Reading the help file KELVO.HLP: a page index (per page the text length,
// width, height and link-block length) followed by every page's text and
// links. Every position is checked against the file, so a damaged file
// gives a status instead of a read past its end.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "formdata/support_files.h"

namespace kelvo {

struct HelpLink {
  int row = 0;    // from the page's top row, 0-based
  int first = 0;  // first and last column from the page's left column, 0-based
  int last = 0;
  int target = 0;  // page number
};

struct HelpPageData {
  int width = 0;
  int height = 0;
  std::string text;  // FFh a: attribute; FEh n(16-bit) c: c repeated n times; else a character
  std::vector<HelpLink> links;
};

enum class HelpStatus { kOk, kMissing, kDamaged, kNoSuchPage };

class HelpFile {
 public:
  // Opens the file (found through SupportFilePath) and reads its index.
  explicit HelpFile(std::string_view file_name);
  HelpStatus Status() const { return status_; }
  int PageCount() const { return static_cast<int>(index_.size()); }
  // Reads page `page` (1-based). Pages whose place, size or link block does
  // not fit the file are kDamaged; links outside the page are dropped.
  HelpStatus ReadPage(int page, HelpPageData& out);

 private:
  struct IndexEntry {
    std::uint16_t text_length = 0;
    int width = 0, height = 0;
    std::uint16_t link_length = 0;
    std::int64_t offset = 0;  // of the page's data in the file
  };
  SupportFile file_;
  std::vector<IndexEntry> index_;
  HelpStatus status_ = HelpStatus::kMissing;
};

}  // namespace kelvo
