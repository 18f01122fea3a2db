/*
 * Scans a number and converts it; a scan failure is returned as it is, before converting, and a
 * conversion without a value becomes out_of_range.
 */
#include "text/number_reader.h"

#include "text/decimal_to_extended.h"

real_read read_real(char_source& in) {
  decimal_number number;
  if (const read_failure failure = scan_decimal(in, number); failure != read_failure::none) {
    return {{}, failure};
  }
  const auto fields = decimal_to_extended(number);
  if (!fields) return {{}, read_failure::out_of_range};
  return {make_extended(*fields), read_failure::none};
}

integer_scan read_step_count(char_source& in) { return scan_integer(in); }
