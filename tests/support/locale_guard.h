#pragma once

#include <clocale>
#include <stdexcept>
#include <string>

namespace quarrix {

// The character set of a test's locale (LC_CTYPE), put back at its end: file names are
// shown as the locale decodes them.
class LocaleGuard {
 public:
  explicit LocaleGuard(const char* locale) : saved_(std::setlocale(LC_CTYPE, nullptr)) {
    if (std::setlocale(LC_CTYPE, locale) == nullptr)
      throw std::runtime_error(std::string("no locale ") + locale);
  }
  LocaleGuard(const LocaleGuard&) = delete;
  LocaleGuard& operator=(const LocaleGuard&) = delete;
  ~LocaleGuard() { std::setlocale(LC_CTYPE, saved_.c_str()); }

 private:
  std::string saved_;
};

}  // namespace quarrix
