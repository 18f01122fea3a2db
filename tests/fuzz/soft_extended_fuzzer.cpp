// libFuzzer target: any bytes as records of the software extended format's
// work, each checked bit for bit against the x87 (long double) with the
// program's control word.  A record is a kind byte and two 80-bit operands;
// the kind says what to compare: product, difference, both narrowed to
// binary64, or the iteration with the operands as r and x0 and n from the
// kind's other bits and two more bytes, bounded so that a run stays short.
// The bytes of an operand become a canonical encoding first (the integer bit
// set exactly when the biased exponent is not 0): the x87's other encodings
// are out of the format's scope.  Half the time an operand's exponent is
// moved near 1, where the iteration's fast step works.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "extended/floating_point_environment.h"
#include "extended/real.h"
#include "extended/soft_extended.h"
#include "map/loop.h"

namespace {

constexpr std::size_t operand_bytes = 10;
constexpr std::int32_t longest_run = 4'096;

struct reader {
  const std::uint8_t* data;
  std::size_t size;

  bool take(void* out, std::size_t n) {
    if (size < n) return false;
    std::memcpy(out, data, n);
    data += n;
    size -= n;
    return true;
  }
};

extended_fields canonical(const std::uint8_t (&bytes)[operand_bytes], bool near_one) {
  extended_fields f;
  std::uint16_t sign_and_exponent = 0;
  f.significand = 0;
  for (int i = 7; i >= 0; --i) f.significand = f.significand << 8 | bytes[i];
  sign_and_exponent = static_cast<std::uint16_t>(bytes[8] | bytes[9] << 8);
  f.negative = (sign_and_exponent & 0x8000u) != 0;
  f.biased_exponent = static_cast<std::uint16_t>(sign_and_exponent & 0x7FFFu);
  if (near_one) {
    // 2^-70 to 2^4: x in and around [2^-64, 1), r around 4.
    f.biased_exponent =
        static_cast<std::uint16_t>(extended_exponent_bias - 70 + f.biased_exponent % 75);
  }
  if (f.biased_exponent == 0) {
    f.significand &= ~extended_integer_bit;
  } else {
    f.significand |= extended_integer_bit;
  }
  return f;
}

[[noreturn]] void mismatch(const char* what, extended_fields a, extended_fields b,
                           extended_fields x87, extended_fields soft) {
  const auto show = [](const char* name, extended_fields f) {
    std::fprintf(stderr, "  %s %c0x%04X:%016llX\n", name, f.negative ? '-' : '+',
                 static_cast<unsigned>(f.biased_exponent),
                 static_cast<unsigned long long>(f.significand));
  };
  std::fprintf(stderr, "MISMATCH in %s\n", what);
  show("a:       ", a);
  show("b:       ", b);
  show("x87:     ", x87);
  show("software:", soft);
  std::abort();
}

void check(const char* what, extended_fields a, extended_fields b, long double x87,
           soft_extended soft) {
  if (x87_fields_of(x87) != soft.fields()) mismatch(what, a, b, x87_fields_of(x87), soft.fields());
}

void check_narrowing(extended_fields a) {
  const auto x87 = static_cast<double>(x87_from_fields(a));
  const double soft = narrow_to_binary64(soft_extended::from_fields(a));
  std::uint64_t x87_bits, soft_bits;
  std::memcpy(&x87_bits, &x87, sizeof x87);
  std::memcpy(&soft_bits, &soft, sizeof soft);
  if (x87_bits != soft_bits) {
    std::fprintf(stderr, "MISMATCH in narrowing: x87 %016llX, software %016llX\n",
                 static_cast<unsigned long long>(x87_bits),
                 static_cast<unsigned long long>(soft_bits));
    mismatch("narrowing", a, a, a, soft_extended::from_fields(a).fields());
  }
}

void check_record(std::uint8_t kind, extended_fields a, extended_fields b, reader& rest) {
  const long double ha = x87_from_fields(a), hb = x87_from_fields(b);
  const soft_extended sa = soft_extended::from_fields(a), sb = soft_extended::from_fields(b);
  switch (kind & 3) {
    case 0:
      check("multiplication", a, b, ha * hb, sa * sb);
      break;
    case 1:
      check("subtraction", a, b, ha - hb, sa - sb);
      break;
    case 2:
      check_narrowing(a);
      check_narrowing(b);
      break;
    default: {
      std::uint16_t steps = 0;
      rest.take(&steps, sizeof steps);
      const auto n = static_cast<std::int32_t>(steps % longest_run);
      check("iteration", a, b, iterate_map(ha, hb, n), iterate_map(sa, sb, n));
      break;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  establish_floating_point_environment();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  reader input{data, size};
  std::uint8_t kind;
  std::uint8_t a_bytes[operand_bytes], b_bytes[operand_bytes];
  while (input.take(&kind, 1) && input.take(a_bytes, operand_bytes) &&
         input.take(b_bytes, operand_bytes)) {
    const extended_fields a = canonical(a_bytes, (kind & 4) != 0);
    const extended_fields b = canonical(b_bytes, (kind & 8) != 0);
    check_record(kind, a, b, input);
  }
  return 0;
}
