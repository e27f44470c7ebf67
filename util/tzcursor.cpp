#include "tzcursor.h"

#include <sys/types.h>

#include <charconv>
#include <cstdlib>
#include <string>
#include <system_error>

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
  itemAt_ = lineAt_ + (item_.data() - line_.data());
  pending_ = true;
  return true;
}

namespace {

// How far from_chars reads a number of type T at the start of s: nothing,
// a part of s, or all of it (in or out of the range of T).
enum class Reach { kNothing, kPart, kWhole, kWholeOutOfRange };

template <class T>
Reach ReachOf(std::string_view s, T& v) {
  const char* const e = s.data() + s.size();
  const std::from_chars_result r = std::from_chars(s.data(), e, v);
  if (r.ptr == s.data()) return Reach::kNothing;
  if (r.ptr != e) return Reach::kPart;
  return r.ec == std::errc() ? Reach::kWhole : Reach::kWholeOutOfRange;
}

// Whether the C library reads the real s, which lies outside the range of
// doubles, as an infinity (else it is too close to 0).
bool Overflows(std::string_view s) {
  const std::string text(s);
  const double v = std::strtod(text.c_str(), nullptr);
  return std::isinf(v);
}

}  // namespace

NumberFault RealFault(std::string_view number) {
  double v = 0;
  switch (ReachOf(number, v)) {
    case Reach::kNothing: return NumberFault::kNotNumber;
    case Reach::kPart: return NumberFault::kPartly;
    case Reach::kWholeOutOfRange: return Overflows(number) ? NumberFault::kNotFinite : NumberFault::kTooSmall;
    case Reach::kWhole: break;
  }
  return std::isfinite(v) ? NumberFault::kNone : NumberFault::kNotFinite;
}

NumberFault IntegerFault(std::string_view number) {
  Long v = 0;
  switch (ReachOf(number, v)) {
    case Reach::kWhole: return NumberFault::kNone;
    case Reach::kWholeOutOfRange: return NumberFault::kOutOf32Bits;
    case Reach::kNothing:
    case Reach::kPart: break;
  }
  double r = 0;
  switch (ReachOf(number, r)) {
    case Reach::kNothing: return NumberFault::kNotNumber;
    case Reach::kPart: return NumberFault::kPartly;
    case Reach::kWhole:
    case Reach::kWholeOutOfRange: break;
  }
  return NumberFault::kNotInteger;
}

const char* NumberFaultText(NumberFault fault) {
  switch (fault) {
    case NumberFault::kNone: return "is a number";
    case NumberFault::kMissing: return "is missing";
    case NumberFault::kNotNumber: return "is not a number";
    case NumberFault::kPartly: return "is only partly a number";
    case NumberFault::kNotInteger: return "is not an integer";
    case NumberFault::kOutOf32Bits: return "lies outside the 32-bit range, -2147483648 to 2147483647";
    case NumberFault::kNotFinite: return "is not a finite number";
    case NumberFault::kTooSmall: return "is too close to 0 to be held as a real";
  }
  return "is not a number";
}

std::string RefusedItem(std::string_view name, std::string_view item, NumberFault fault) {
  std::string text = "the ";
  text.append(name);
  if (fault == NumberFault::kMissing) return text + " is missing";
  return text.append(" \"").append(item).append("\" ").append(NumberFaultText(fault));
}

}  // namespace tz
