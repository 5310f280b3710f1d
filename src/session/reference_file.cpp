#include "session/reference_file.hpp"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

namespace esc {

void ReferenceFile::set_path(std::filesystem::path path) {
  path_ = std::move(path);
  loaded_ = false;
  codes_.clear();
}

bool ReferenceFile::contains(std::string_view code, std::size_t width) const {
  namespace fs = std::filesystem;
  std::error_code ec;
  Stamp now;
  now.width = width;
  now.size = fs::file_size(path_, ec);
  if (!ec) now.mtime = fs::last_write_time(path_, ec).time_since_epoch().count();
  if (ec) {
    loaded_ = false;
    codes_.clear();
    return false;
  }
  if ((!loaded_ || !(stamp_ == now)) && !load(now)) return false;
  return std::binary_search(codes_.begin(), codes_.end(), code);
}

bool ReferenceFile::load(const Stamp& stamp) const {
  loaded_ = false;
  codes_.clear();
  std::ifstream in(path_, std::ios::binary);
  if (!in) return false;
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (in.bad()) return false;

  // Lines end at CR LF, LF or a lone CR; the first line is the heading.
  bool heading = true;
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = text.find_first_of("\r\n", at);
    if (end == std::string::npos) end = text.size();
    if (!heading) codes_.emplace_back(std::string_view(text).substr(at, std::min(end - at, stamp.width)));
    heading = false;
    at = end + 1;
    if (end < text.size() && text[end] == '\r' && at < text.size() && text[at] == '\n') ++at;
  }
  std::sort(codes_.begin(), codes_.end());
  codes_.erase(std::unique(codes_.begin(), codes_.end()), codes_.end());
  stamp_ = stamp;
  loaded_ = true;
  return true;
}

}  // namespace esc
