// The powers of five that fast_float's decimal-to-binary step multiplies
// by, worked out instead of stored (touchstone/numbers.cpp says where).
#ifndef VANTREL_TOUCHSTONE_FIVE_POWERS_H
#define VANTREL_TOUCHSTONE_FIVE_POWERS_H

#include <stdint.h>

namespace touchstone {

// 5^q for q from the first to the last, two words each, the high word
// first: the words fast_float's table holds, in its order.
const int FIRST_FIVE_POWER = -342;
const int LAST_FIVE_POWER = 308;
const int FIVE_POWER_WORDS = 2 * (LAST_FIVE_POWER - FIRST_FIVE_POWER + 1);

void ComputeFivePowers(uint64_t *words);

}  // namespace touchstone

#endif
