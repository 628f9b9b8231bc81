#pragma once

// The stored length of the parameter name list, "lbl_cnt.Caption", turned
// into the last index to read.

#include <cstdint>
#include <optional>
#include <string_view>

namespace wurlo {

// The count minus 1, rounded to the nearest whole number with halves going
// to the even neighbour ("2.5" gives 2, "3.5" gives 2). nullopt when the
// text is no decimal number or the result does not fit 16 bits signed; the
// program only ever writes the plain number of entries, so such a text was
// put there by hand or by a damaged store.
[[nodiscard]] std::optional<int32_t> lastNameIndex(std::string_view countText);

}  // namespace wurlo
