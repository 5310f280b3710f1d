// A reference text file (cfop.res, ncm.res) that codes are looked up in: a heading
// line, then one code at the start of each line.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace esc {

class ReferenceFile {
 public:
  void set_path(std::filesystem::path path);
  const std::filesystem::path& path() const { return path_; }

  // Whether some line after the heading has `code` as its first `width` characters (as
  // the whole line, when the line is shorter). False when the file cannot be read.
  // The codes are kept between calls and read again whenever the file's size or
  // modification time changes, so a lookup always answers for the file as it is now.
  // Two threads must not call it on one object at once.
  bool contains(std::string_view code, std::size_t width) const;

 private:
  struct Stamp {
    std::uintmax_t size = 0;
    std::int64_t mtime = 0;
    std::size_t width = 0;
    bool operator==(const Stamp&) const = default;
  };
  bool load(const Stamp& stamp) const;

  std::filesystem::path path_;
  // The codes of the file as last read, sorted; valid while `loaded_` and the file
  // still has `stamp_`.
  mutable bool loaded_ = false;
  mutable Stamp stamp_;
  mutable std::vector<std::string> codes_;
};

}  // namespace esc
