// escriturador::Session over the core: each object owns an esc::Session, so sessions
// share nothing but the constant layouts, and a call takes no lock of the library's.
#include "escriturador.hpp"

#include <charconv>
#include <fstream>

#include "records/catalog.hpp"
#include "records/checks.hpp"
#include "records/ecf/ead.hpp"
#include "records/engine.hpp"
#include "records/totals.hpp"
#include "session/reference_file.hpp"
#include "session/session.hpp"
#include "validate/reference_codes.hpp"

namespace escriturador {

// Held through state_, so a moved-from Session has a null state_, which the destructor tests
// before closing. `closing` and `rewritten` are where the LineViews returned by totals_line,
// ead_line and line point, so such a view lasts only until the next call that overwrites the same
// string.
struct Session::State {
  esc::Session session;
  std::string closing;  // the last record 90 or EAD answer, for the views
  bool without_tables = false;
  std::string rewritten;  // a message about a missing table, for the views
};

namespace {

// The number after a leading '-': "-10  ..." gives 10. A message shorter than two characters, or
// one with no leading '-', gives 0, and so does one with no digits there, because from_chars then
// leaves `code` untouched.
int code_of(std::string_view message) {
  int code = 0;
  if (message.size() > 1 && message[0] == '-')
    std::from_chars(message.data() + 1, message.data() + message.size(), code);
  return code;
}

// The name of the field a failed check quotes, from the layout's field table.
std::string field_name(const esc::Layout& layout, const esc::Check* failed) {
  // A check that quotes field 0 names no field. A field number missing from the table also gives
  // an empty name.
  if (failed == nullptr || failed->field == 0) return {};
  for (const esc::Field& f : layout.fields)
    if (f.arg == failed->field) return std::string(f.name);
  return {};
}

// A refusal keeps the whole message, its code from code_of, and its text with the first five
// characters dropped, which is the code prefix padded to five ("-10  Inválido" -> "Inválido").
// Without a layout no field is named.
Line answer(const esc::Built& built, const esc::Layout* layout) {
  if (built.accepted) return Line::accepted(built.text);
  Error e;
  e.code = code_of(built.text);
  e.message = built.text;
  e.text = built.text.size() > 5 ? built.text.substr(5) : std::string();
  if (layout != nullptr) e.field = field_name(*layout, built.failed);
  return Line::refused(std::move(e));
}

// The table a check looks its code up in, when it does.
std::string_view table_of(const esc::Check* c) {
  if (c == nullptr) return {};
  // A lookup is recognised by comparing the check's test function pointer against the two
  // valid_in_session instantiations.
  if (c->test == &esc::checks::valid_in_session<esc::Verifica_CFOP>) return "sem tabela de CFOP";
  if (c->test == &esc::checks::valid_in_session<esc::Verifica_NCM>) return "sem tabela de NCM";
  return {};
}

// A session opened without tables: the invalid-code message of a lookup becomes what it
// is, the want of a table ("-10  ... (CFOP) Inválido :: 1101" -> "-10  sem tabela de
// CFOP :: 1101"). False when the message is about anything else.
bool rewrite_for_missing_table(std::string_view message, const esc::Check* failed, std::string& out) {
  const std::string_view missing = table_of(failed);
  // Only a message that starts with the check's own text is rewritten, and that text must be at
  // least five characters long, because those first five are kept as the code prefix.
  if (missing.empty() || !message.starts_with(failed->text) || failed->text.size() < 5) return false;
  // Kept: the five-character prefix, then the name of the missing table, then " :: " if the
  // check's text ended with it, then whatever followed the check's text, which is the value looked
  // up.
  out.assign(message.substr(0, 5)).append(missing);
  if (failed->text.ends_with(" :: ")) out.append(" :: ");
  out.append(message.substr(failed->text.size()));
  return true;
}

// Has the same shape as a core refusal, "-1   " padded to five, so that `text` is again the
// message from its sixth character on.
Line usage_error(std::string text) {
  Error e;
  e.code = 1;
  e.message = "-1   " + text;
  e.text = std::move(text);
  return Line::refused(std::move(e));
}

}  // namespace

// Only allocates the state; nothing is opened until open() is called.
Session::Session() : state_(std::make_unique<State>()) {}

Session::Session(const std::filesystem::path& tables, const Settings& settings) : Session() {
  open(tables, settings);
}

Session::~Session() {
  if (state_) esc::Finaliza_SIntegra(state_->session);
}

Session::Session(Session&&) noexcept = default;
Session& Session::operator=(Session&&) noexcept = default;

// Checks cfop.res and then ncm.res. It returns empty when both hold at least one code, and
// otherwise the reason for the first that holds none: missing, not a regular file, unreadable, or
// empty after its header. The filesystem queries take an error_code, so a failed query reads as
// false instead of throwing.
std::string unusable_tables(const std::filesystem::path& folder) {
  for (const char* name : {"cfop.res", "ncm.res"}) {
    const std::filesystem::path table = folder / name;
    esc::ReferenceFile file;
    file.set_path(table);
    // Widths as the lookups read them; any width counts the lines the same.
    if (file.count(esc::ReferenceFile::kMaxWidth) > 0) continue;
    std::error_code ec;
    const std::string where = "\"" + folder.string() + "\"";
    if (!std::filesystem::exists(table, ec))
      return "a pasta de tabelas " + where + " não tem " + name;
    if (!std::filesystem::is_regular_file(table, ec))
      return "na pasta de tabelas " + where + ", " + name + " não é um arquivo";
    std::ifstream readable(table, std::ios::binary);
    if (!readable) return "na pasta de tabelas " + where + ", " + name + " não pode ser lido";
    return "na pasta de tabelas " + where + ", " + name + " não tem nenhum código depois do cabeçalho";
  }
  return {};
}

void Session::open(const std::filesystem::path& tables, const Settings& settings) {
  esc::Session& s = state_->session;
  // The table requirement, the without-tables choice and the write date are settled only while the
  // session is closed. Calling open again on an open session keeps them and only resets the
  // recheck intervals and re-runs Inicia_SIntegra.
  if (!s.open) {
    if (settings.tables == Settings::Tables::Required) {
      if (std::string why = unusable_tables(tables); !why.empty()) throw TablesError(why);
    }
    state_->without_tables = settings.tables == Settings::Tables::None;
  }
  if (state_->without_tables) {
    // No folder is read: the lookups find no file and the messages say why.
    s.cfop.set_recheck_interval(settings.tables_trusted_for);
    s.ncm.set_recheck_interval(settings.tables_trusted_for);
    if (!s.open) s.write_date = settings.period_date;
    esc::Inicia_SIntegra(s, std::filesystem::path());
    // The paths are cleared after Inicia_SIntegra, so the lookups look for no file, whatever the
    // start-up set.
    s.cfop.set_path({});
    s.ncm.set_path({});
    return;
  }
  s.cfop.set_recheck_interval(settings.tables_trusted_for);
  s.ncm.set_recheck_interval(settings.tables_trusted_for);
  if (!s.open) s.write_date = settings.period_date;
  esc::Inicia_SIntegra(s, tables);
}

void Session::close() { esc::Finaliza_SIntegra(state_->session); }

bool Session::is_open() const { return state_->session.open; }

const Builder* Session::builder(std::string_view name) {
  // A name that already has the "Registro" prefix is looked up as given. Otherwise the prefix is
  // prepended in a 64-byte stack buffer, so any name longer than 56 characters yields nullptr.
  if (name.starts_with("Registro")) return esc::find_layout(name);
  // "50" for "Registro50", without building the name on the heap.
  constexpr std::string_view kPrefix = "Registro";
  char full[64];
  if (name.size() > sizeof full - kPrefix.size()) return nullptr;
  kPrefix.copy(full, kPrefix.size());
  name.copy(full + kPrefix.size(), name.size());
  return esc::find_layout(std::string_view(full, kPrefix.size() + name.size()));
}

std::size_t Session::arguments(const Builder& builder) { return esc::arguments(builder); }

// Refuses an unknown builder or a wrong field count with code 1 before the core runs. A
// missing-table rewrite happens only when the session was opened without tables.
Line Session::build(std::string_view builder_name, std::span<const std::string_view> fields) {
  const esc::Layout* layout = builder(builder_name);
  std::string name(builder_name);
  if (!name.starts_with("Registro")) name = "Registro" + name;
  if (layout == nullptr) return usage_error("no record builder " + name);
  if (fields.size() != esc::arguments(*layout))
    return usage_error(name + " takes " + std::to_string(esc::arguments(*layout)) + " fields, " +
                       std::to_string(fields.size()) + " given");
  esc::Built built = esc::build(state_->session, *layout, fields);
  if (!built.accepted && state_->without_tables &&
      rewrite_for_missing_table(built.text, built.failed, state_->rewritten))
    built.text = state_->rewritten;
  return answer(built, layout);
}

// The returned text points into the session's buffers, or into state_->rewritten, and is valid
// until the next call on this session.
LineView Session::line(const Builder& builder, std::span<const std::string_view> fields) {
  const esc::BuiltView b = esc::build_in_place(state_->session, builder, fields);
  if (!b.accepted && state_->without_tables && rewrite_for_missing_table(b.text, b.failed, state_->rewritten))
    return {false, state_->rewritten};
  return {b.accepted, b.text};
}

LineView Session::totals_line(std::int32_t index) {
  esc::Built b = esc::Registro90(state_->session, index);
  state_->closing = std::move(b.text);
  return {b.accepted, state_->closing};
}

LineView Session::ead_line() {
  esc::Built b = esc::RegistroEAD(state_->session);
  state_->closing = std::move(b.text);
  return {b.accepted, state_->closing};
}

bool Session::valid_cfop(std::string_view cfop) const {
  return esc::Verifica_CFOP(state_->session, cfop);
}

bool Session::valid_ncm(std::string_view ncm) const {
  return esc::Verifica_NCM(state_->session, ncm);
}

void Session::refresh_tables(const Builder* builder) const {
  // A null builder refreshes both tables, and a builder refreshes only the tables its checks read.
  const esc::checks::Tables t =
      builder == nullptr ? esc::checks::Tables{true, true} : esc::checks::tables_read(*builder);
  if (t.cfop) refresh_table(Table::Cfop);
  if (t.ncm) refresh_table(Table::Ncm);
}

void Session::refresh_table(Table table) const {
  if (table == Table::Cfop)
    esc::refresh_cfop(state_->session);
  else
    esc::refresh_ncm(state_->session);
}

esc::Session& Session::core() { return state_->session; }
const esc::Session& Session::core() const { return state_->session; }

std::vector<std::string> Session::totals() {
  // Collects the totals lines from index 0 up to the first index the core refuses. That refusal's
  // text is dropped.
  std::vector<std::string> lines;
  for (std::int32_t index = 0;; ++index) {
    esc::Built b = esc::Registro90(state_->session, index);
    if (!b.accepted) break;
    lines.push_back(std::move(b.text));
  }
  return lines;
}

// A null layout, so an EAD refusal never names a field.
Line Session::ead() { return answer(esc::RegistroEAD(state_->session), nullptr); }

std::vector<std::string_view> Session::builders() {
  // The names are views into the layout catalogue's entries, not copies.
  std::vector<std::string_view> names;
  for (const esc::NamedLayout& n : esc::all_layouts()) names.push_back(n.builder);
  return names;
}

}  // namespace escriturador
