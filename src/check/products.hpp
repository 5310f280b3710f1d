// Products: every product or service code used has its record 75, and every record 75
// describes a code used or moved.
#pragma once

#include <cstdint>
#include <vector>

#include "check/file.hpp"

namespace esc::checking {

class Products {
 public:
  explicit Products(FileState& file);
  void line(const Placed& line);
  void finish();

  struct Roles {
    enum class Type : std::uint8_t { None, User, Mover, Described } type = Type::None;
    std::uint8_t code = 0;
  };
  struct Product {
    Key<14> code;               // product fields are 14 wide, service codes 11
    std::uint8_t field = 0;     // of its first use
    std::uint16_t layout = 0;
    std::uint32_t used_at = 0;  // line of the first use; 0: none
    std::uint32_t more = 0;     // later uses
    std::uint32_t described_at = 0;  // line of its first record 75; 0: none
    bool moved = false;              // in a record 57 or 86
  };

 private:
  struct HashProduct {
    std::uint64_t operator()(const Product& p) const { return p.code.hash(); }
  };

  FileState& file_;
  std::vector<Roles> roles_;
  Index<Product, HashProduct> products_;
};

}  // namespace esc::checking
