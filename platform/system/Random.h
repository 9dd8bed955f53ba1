// The C runtime's random generator as the program relies on it: range 0..32767,
// seed = seed * 214013 + 2531011, result (seed >> 16) & 0x7FFF, starting seed 1.
// One generator for the process. The program never calls the C library's own rand.
#pragma once

#include <cstdlib>

namespace Platform
{

inline constexpr int kRandMax = 0x7FFF;

int rand();
void srand(unsigned seed);

} // namespace Platform

// RAND_MAX is the C library's macro (2147483647 here), so it cannot be a name of ours; code that
// divides by it must get the top of Platform::rand, as it did on the original runtime.
#undef RAND_MAX
#define RAND_MAX 0x7FFF
