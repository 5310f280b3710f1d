// Invoices and their items: records 51, 53 and 54 against the record 50 of their
// invoice, and the rules of the invoice's own lines.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "check/file.hpp"

namespace esc::checking {

class Invoices {
 public:
  explicit Invoices(FileState& file);
  // Packs the key of a record 50, 51, 53 or 54 and asks for its place in the index, so
  // that `line`, called for the same line after its other checks, finds it in the cache.
  void prepare(const Placed& line);
  void line(const Placed& line);
  // A record 51, 53 or 54 whose record 50 had not come: said now unless it came since.
  void late(const Pending& p);

  // One record 50 with its key (CNPJ, model, series, number; then CFOP) and what records
  // 51 and 53 are compared with.
  template <class Nf, class Cfop>
  struct Entry {
    Nf nf;
    Cfop cfop;
    std::uint32_t line;
    std::array<char, 8> date;
    std::array<char, 2> uf;
    char situacao;
  };
  // The key's number fields two digits to a byte, the series as it stands: 32 bytes.
  using PackedNf = std::array<unsigned char, 14>;
  using PackedCfop = std::array<unsigned char, 2>;
  using Packed = Entry<PackedNf, PackedCfop>;
  // A key with anything but digits in a number field (a line out of its form): 48 bytes.
  using Raw = Entry<Key<25>, Key<4>>;

  // Where a record's fields are, by layout (found by name once).
  struct Roles {
    enum class Type : std::uint8_t { None, R50, R51, R53, R54 } type = Type::None;
    std::uint8_t cnpj = 0, model = 0, serie = 0, numero = 0, cfop = 0, data = 0, uf = 0, situacao = 0, item = 0, cst = 0;
  };
  // A key as a record's fields give it.
  struct Fields {
    std::string_view cnpj, model, serie, numero, cfop;
  };
  // What is kept of the first record 50 found.
  struct Found {
    std::uint32_t line;
    std::string_view date;
    std::string_view uf;
    char situacao;
  };

 private:
  struct HashPacked {
    std::uint64_t operator()(const Packed& e) const { return hash_bytes(e.nf.data(), e.nf.size()); }
  };
  struct HashRaw {
    std::uint64_t operator()(const Raw& e) const { return e.nf.hash(); }
  };

  // A key packed and hashed once, for every look-up of its line and for adding it.
  struct Probe {
    Probe() = default;
    explicit Probe(const Fields& k);
    Fields k;
    PackedNf nf{};
    PackedCfop cfop{};
    bool nf_packs = false;  // the key but its CFOP packs
    bool packs = false;     // the whole key packs
    std::uint64_t hash = 0;  // of nf, when it packs
  };

  Fields key_of(const Placed& line, const Roles& r) const;
  // The probe `prepare` made for this line, or one made now.
  const Probe& probe_of(const Placed& line, const Roles& r);
  void invoice(const Placed& line, const Roles& r);
  void detail(const Placed& line, const Roles& r);
  // The first record 50 of the invoice, of that CFOP too when `with_cfop`.
  bool find(const Probe& k, bool with_cfop, Found& out);

  FileState& file_;
  std::vector<Roles> roles_;  // by layout index
  Index<Packed, HashPacked> packed_;
  Index<Raw, HashRaw> raw_;
  Probe probe_;
  const char* probe_line_ = nullptr;  // the line `probe_` was made for
  std::size_t probe_number_ = 0;
};

}  // namespace esc::checking
