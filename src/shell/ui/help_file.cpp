/*
 * Reads the help file's page index once, at construction, and serves single pages from it. The
 * constructor works out each page's file offset from the lengths of the pages before it. ReadPage
 * checks that page's size, then reads its text and decodes its link block.
 */
#include "shell/ui/help_file.h"

#include "core/support_file_layout.h"

namespace kelvo {
namespace {

using support_layout::kHelpIndexEntrySize;
using support_layout::kHelpIndexStart;

}  // namespace

HelpFile::HelpFile(std::string_view file_name) : file_(SupportFilePath(file_name)) {
  if (!file_.IsOpen()) return;
  // Set before any read, so every early return below leaves the file marked damaged.
  status_ = HelpStatus::kDamaged;
  std::uint16_t count = 0;
  if (!file_.ReadWord(3, count)) return;
  std::string raw;
  if (!file_.ReadAt(kHelpIndexStart, static_cast<std::size_t>(count) * kHelpIndexEntrySize, raw)) return;
  // Pages follow the index back to back. With text lengths 100 and 50 and no links, page 2 starts
  // 100 bytes after page 1.
  std::int64_t offset = kHelpIndexStart + kHelpIndexEntrySize * count;
  index_.reserve(count);
  for (std::size_t p = 0; p < count; ++p) {
    const auto byte = [&raw, p](std::size_t i) { return static_cast<std::uint8_t>(raw[p * kHelpIndexEntrySize + i]); };
    IndexEntry e;
    e.text_length = static_cast<std::uint16_t>(byte(0) | (byte(1) << 8));
    e.width = byte(6);
    e.height = byte(7);
    e.link_length = static_cast<std::uint16_t>(byte(8) | (byte(9) << 8));
    e.offset = offset;
    offset += e.text_length + e.link_length;
    index_.push_back(e);
  }
  status_ = HelpStatus::kOk;
}

HelpStatus HelpFile::ReadPage(int page, HelpPageData& out) {
  if (status_ != HelpStatus::kOk) return status_;
  if (page < 1 || page > PageCount()) return HelpStatus::kNoSuchPage;
  const IndexEntry& e = index_[static_cast<std::size_t>(page - 1)];
  // A page must fit the 80 by 25 screen.
  if (e.width < 1 || e.width > 80 || e.height < 1 || e.height > 25) return HelpStatus::kDamaged;
  HelpPageData data;
  data.width = e.width;
  data.height = e.height;
  if (!file_.ReadAt(e.offset, e.text_length, data.text)) return HelpStatus::kDamaged;
  if (e.link_length != 0) {
    std::string block;
    if (e.link_length < 2 || !file_.ReadAt(e.offset + e.text_length, e.link_length, block)) {
      return HelpStatus::kDamaged;
    }
    const std::size_t count = static_cast<std::uint8_t>(block[0]) | (static_cast<std::uint8_t>(block[1]) << 8);
    // The block is a 16-bit count followed by four bytes per link, so 3 links need exactly 14
    // bytes.
    if (block.size() != 2 + 4 * count) return HelpStatus::kDamaged;
    for (std::size_t i = 0; i < count; ++i) {
      const auto b = [&block, i](std::size_t k) { return static_cast<std::uint8_t>(block[2 + 4 * i + k]); };
      HelpLink link{b(0), b(1), b(2), b(3)};
      // A link the cursor could never be on is of no use.
      if (link.row < e.height && link.first <= link.last && link.last < e.width) data.links.push_back(link);
    }
  }
  // out is changed only on success.
  out = std::move(data);
  return HelpStatus::kOk;
}

}  // namespace kelvo
