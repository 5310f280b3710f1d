#include "built_check.hpp"

#include <chrono>
#include <cstring>

namespace escriturador {

BuiltFileCheck::BuiltFileCheck(const std::filesystem::path& tables, bool same_build) {
  esc::Inicia_SIntegra(session_, tables);
  session_.cfop.set_recheck_interval(std::chrono::hours(24));
  session_.ncm.set_recheck_interval(std::chrono::hours(24));
  // The lines are the loaded library's own, built a moment ago: their fields' checks are
  // not run again here. The library installed beside this program is a second copy of its
  // core (the program links the core for its tables), from one build: the text and layout
  // of the first line of each record are judged, the rest come from the same tables. A
  // library the user chose may be of other layouts: each of its lines is judged.
  checker_ = std::make_unique<esc::Checker>(session_, esc::CheckOptions{.library_built = true, .same_build = same_build},
                                            [this](const esc::Finding& f) { found_.push_back(f); });
}

BuiltFileCheck::~BuiltFileCheck() = default;

void BuiltFileCheck::line(std::string_view text) {
  // Lines of a length come together: their bytes copied over the last one's, in place.
  if (line_.text.size() == text.size() && !text.empty()) std::memcpy(line_.text.data(), text.data(), text.size());
  else line_.text.assign(text);
  line_.length = text.size();
  ++line_.number;
  checker_->line(line_);
}

void BuiltFileCheck::finish(const std::function<void(bool erro, const std::string& text)>& each) {
  checker_->finish();
  for (const esc::Finding& f : found_) {
    std::string text = "linha " + std::to_string(f.line) + " do arquivo gerado: ";
    if (!f.record.empty()) text += f.record + (f.field.empty() ? "" : " " + f.field) + ": ";
    text += f.message + " [" + std::string(f.rule->id) + "]";
    each(f.severity == esc::Severity::Erro, text);
  }
}

}  // namespace escriturador
