// Conveyance documents: each record 71 (the invoices a bill of lading carries) has the
// record 70 of its bill.
#pragma once

#include <cstdint>
#include <vector>

#include "check/file.hpp"

namespace esc::checking {

class Conveyances {
 public:
  explicit Conveyances(FileState& file);
  void line(const Placed& line);
  void late(const Pending& p);

  struct Roles {
    enum class Type : std::uint8_t { None, R70, R71 } type = Type::None;
    std::uint8_t cnpj = 0, model = 0, serie = 0, subserie = 0, numero = 0;
  };
  using Bill = Key<32>;  // CNPJ of the taker, model, series, subseries, number

 private:
  struct HashBill {
    std::uint64_t operator()(const Bill& b) const { return b.hash(); }
  };
  bool known(const Bill& bill);

  FileState& file_;
  std::vector<Roles> roles_;
  Index<Bill, HashBill> bills_;
};

}  // namespace esc::checking
