/*
 * FileItems hands out a file's lines, read through a LineReader with CRs stripped, and the
 * white-space-separated items within them, tracking each one's byte offset. Offset adds the
 * reader's position to where the file stood when the reader was made. taken_ marks the end of what
 * was last taken, and the destructor seeks the file back there.
 */
#include "tzcursor.h"

#include <sys/types.h>

#include <string>

namespace tz {

FileItems::FileItems(std::FILE* f, std::size_t block)
    : f_(f), start_(f ? ftello(f) : -1), lines_(f, block, LineReader::kStripCr) {
  taken_ = lineAt_ = itemAt_ = Offset();
}

FileItems::~FileItems() {
  if (f_ != nullptr && start_ >= 0) fseeko(f_, static_cast<off_t>(taken_), SEEK_SET);
}

std::int64_t FileItems::Offset() const { return (start_ > 0 ? start_ : 0) + static_cast<std::int64_t>(lines_.Tell()); }

bool FileItems::NextLine(std::string_view& line) {
  pending_ = false;
  cursor_ = Cursor(std::string_view());  // the rest of the current line is dropped
  const std::int64_t at = Offset();
  if (!lines_.Next(line)) return false;
  line_ = line;
  lineAt_ = itemAt_ = at;
  taken_ = Offset();
  return true;
}

bool FileItems::SkipTo(std::string_view key) {
  for (std::string_view line; NextLine(line);)
    if (BeginsWith(line, key)) return true;
  return false;
}

bool FileItems::Fetch() {
  while (!cursor_.More()) {
    const std::int64_t at = Offset();
    std::string_view line;
    if (!lines_.Next(line)) return false;
    line_ = line;
    lineAt_ = at;
    cursor_ = Cursor(line_);
  }
  cursor_.Next(item_);
  // An item's offset is its line's offset plus its distance from the start of the line view.
  itemAt_ = lineAt_ + (item_.data() - line_.data());
  pending_ = true;
  return true;
}

std::string RefusedItem(std::string_view name, std::string_view item, NumberFault fault) {
  std::string text = "the ";
  text.append(name);
  if (fault == NumberFault::kMissing) return text.append(" ").append(NumberFaultText(fault));
  return text.append(" \"").append(item).append("\" ").append(NumberFaultText(fault));
}

}  // namespace tz
