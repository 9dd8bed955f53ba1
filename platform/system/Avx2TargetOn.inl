// Switches the functions that follow to AVX2, up to platform/system/Avx2TargetOff.inl: only they
// use it, and a file's table of them is used only on processors that report it. clang takes the
// target switch as an attribute of the functions; g++ as a pragma.
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif
