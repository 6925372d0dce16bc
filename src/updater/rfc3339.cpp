/*
 * Checks text against RFC 3339's date-time form with a small forward-only reader. Each field is
 * read in order and range-checked, and the first failing field gives its own reason. The text must
 * be used up completely, so trailing characters fail.
 */
#include "updater/rfc3339.hpp"

#include <cctype>

namespace lv::updater {
namespace {

// A cursor over the text. A failed read leaves the position unmoved, so the next check sees the
// same character.
class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}

  // Reads exactly `count` digits; -1 when they are not there.
  int digits(std::size_t count) {
    if (pos_ + count > text_.size()) return -1;
    int value = 0;
    for (std::size_t i = 0; i < count; ++i) {
      const char c = text_[pos_ + i];
      if (c < '0' || c > '9') return -1;
      // At most four digits are read here, so the value stays below 10000 and cannot overflow.
      value = value * 10 + (c - '0');
    }
    pos_ += count;
    return value;
  }
  bool literal(char c) {
    if (pos_ < text_.size() && text_[pos_] == c) {
      ++pos_;
      return true;
    }
    return false;
  }
  // Compares the lowercased character with `c`, so `c` must be given in lower case: 't' matches
  // both "T" and "t".
  bool literal_any_case(char c) {
    if (pos_ < text_.size() && std::tolower(static_cast<unsigned char>(text_[pos_])) == c) {
      ++pos_;
      return true;
    }
    return false;
  }
  bool at_digit() const { return pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9'; }
  bool done() const { return pos_ == text_.size(); }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
};

// Callers must pass a month from 1 to 12, which check_rfc3339 checks before calling. For example,
// 1900 is not a leap year (divisible by 100), so its February has 28 days, while 2000 (divisible
// by 400) has 29.
int days_in_month(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[month - 1];
}

}  // namespace

Status check_rfc3339(std::string_view text) {
  Reader r(text);
  const int year = r.digits(4);
  if (year < 0 || !r.literal('-')) return make_error("expected a four-digit year and '-'");
  const int month = r.digits(2);
  if (month < 1 || month > 12 || !r.literal('-')) return make_error("month out of range");
  const int day = r.digits(2);
  // A missing day gives -1 and fails the first comparison, so days_in_month is never reached with
  // a bad day.
  if (day < 1 || day > days_in_month(year, month)) return make_error("day out of range");
  if (!r.literal_any_case('t')) return make_error("expected 'T' between the date and the time");
  const int hour = r.digits(2);
  if (hour < 0 || hour > 23 || !r.literal(':')) return make_error("hour out of range");
  const int minute = r.digits(2);
  if (minute < 0 || minute > 59 || !r.literal(':')) return make_error("minute out of range");
  const int second = r.digits(2);
  // Allows 60 so that a leap second is accepted.
  if (second < 0 || second > 60) return make_error("second out of range");
  // A fraction may have any number of digits. Its value is not kept.
  if (r.literal('.')) {
    if (!r.at_digit()) return make_error("expected digits after the decimal point");
    while (r.at_digit()) r.digits(1);
  }
  // Without "Z" or "z", a numeric offset such as "+02:00" or "-05:30" is required.
  if (!r.literal_any_case('z')) {
    if (!r.literal('+') && !r.literal('-')) return make_error("expected a time zone offset");
    const int offset_hour = r.digits(2);
    if (offset_hour < 0 || offset_hour > 23 || !r.literal(':')) return make_error("offset hour out of range");
    const int offset_minute = r.digits(2);
    if (offset_minute < 0 || offset_minute > 59) return make_error("offset minute out of range");
  }
  if (!r.done()) return make_error("unexpected text after the date-time");
  return {};
}

}  // namespace lv::updater
