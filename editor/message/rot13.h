// ROT13: the Latin letters of a block, or of the typing, turned by thirteen
// places; every other byte (Hebrew letters included) stays.
#pragma once
#include <cstdint>

namespace qm {

uint8_t Rot13Char(uint8_t c);

}  // namespace qm
