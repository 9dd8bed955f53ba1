// The C runtime's random generator as the program relies on it: range 0..32767,
// seed = seed * 214013 + 2531011, result (seed >> 16) & 0x7FFF, starting seed 1.
// One generator for the process. The program never calls the C library's own rand.
#pragma once

namespace Platform
{

inline constexpr int RAND_MAX = 0x7FFF;

int rand();
void srand(unsigned seed);

} // namespace Platform
