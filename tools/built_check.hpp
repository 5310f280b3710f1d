// gerar's last step before it writes a file: the lines it built, judged by the same
// whole-file rules as validar, so that no file the tax office would reject is written.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "check/check.hpp"
#include "session/session.hpp"

namespace escriturador {

class BuiltFileCheck {
 public:
  // `same_build`: the library is the one installed with this program, not one the user chose.
  BuiltFileCheck(const std::filesystem::path& tables, bool same_build);
  ~BuiltFileCheck();

  // A line as written (Windows-1252, without its line break).
  void line(std::string_view text);
  // Each finding, as one line of text naming the line of the file built, with whether
  // it is an erro (the file must not be written).
  void finish(const std::function<void(bool erro, const std::string& text)>& each);

 private:
  esc::Session session_;
  std::function<void(const esc::Finding&)> sink_;
  std::unique_ptr<esc::Checker> checker_;
  std::vector<esc::Finding> found_;
  esc::FileLine line_;
};

}  // namespace escriturador
