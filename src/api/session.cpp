// escriturador::Session over the core: each object owns an esc::Session, so sessions
// share nothing but the constant layouts, and a call takes no lock of the library's.
#include "escriturador.hpp"

#include <charconv>

#include "records/catalog.hpp"
#include "records/ecf/ead.hpp"
#include "records/engine.hpp"
#include "records/totals.hpp"
#include "session/session.hpp"

namespace escriturador {

struct Session::State {
  esc::Session session;
};

namespace {

int code_of(std::string_view message) {
  int code = 0;
  if (message.size() > 1 && message[0] == '-')
    std::from_chars(message.data() + 1, message.data() + message.size(), code);
  return code;
}

// The name of the field a failed check quotes, from the layout's field table.
std::string field_name(const esc::Layout& layout, const esc::Check* failed) {
  if (failed == nullptr || failed->field == 0) return {};
  for (const esc::Field& f : layout.fields)
    if (f.arg == failed->field) return std::string(f.name);
  return {};
}

Line answer(const esc::Built& built, const esc::Layout* layout) {
  if (built.accepted) return Line::accepted(built.text);
  Error e;
  e.code = code_of(built.text);
  e.message = built.text;
  e.text = built.text.size() > 5 ? built.text.substr(5) : std::string();
  if (layout != nullptr) e.field = field_name(*layout, built.failed);
  return Line::refused(std::move(e));
}

Line usage_error(std::string text) {
  Error e;
  e.code = 1;
  e.message = "-1   " + text;
  e.text = std::move(text);
  return Line::refused(std::move(e));
}

}  // namespace

Session::Session(const std::filesystem::path& tables) : state_(std::make_unique<State>()) {
  esc::Inicia_SIntegra(state_->session, tables);
}

Session::~Session() {
  if (state_) esc::Finaliza_SIntegra(state_->session);
}

Session::Session(Session&&) noexcept = default;
Session& Session::operator=(Session&&) noexcept = default;

Line Session::build(std::string_view builder, std::span<const std::string_view> fields) {
  std::string name(builder);
  if (!name.starts_with("Registro")) name = "Registro" + name;
  const esc::Layout* layout = esc::find_layout(name);
  if (layout == nullptr) return usage_error("no record builder " + name);
  if (fields.size() != esc::arguments(*layout))
    return usage_error(name + " takes " + std::to_string(esc::arguments(*layout)) + " fields, " +
                       std::to_string(fields.size()) + " given");
  return answer(esc::build(state_->session, *layout, fields), layout);
}

std::vector<std::string> Session::totals() {
  std::vector<std::string> lines;
  for (std::int32_t index = 0;; ++index) {
    esc::Built b = esc::Registro90(state_->session, index);
    if (!b.accepted) break;
    lines.push_back(std::move(b.text));
  }
  return lines;
}

Line Session::ead() { return answer(esc::RegistroEAD(state_->session), nullptr); }

std::vector<std::string_view> Session::builders() {
  std::vector<std::string_view> names;
  for (const esc::NamedLayout& n : esc::all_layouts()) names.push_back(n.builder);
  return names;
}

}  // namespace escriturador
