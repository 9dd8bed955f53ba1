// Ends the AVX2 functions that platform/system/Avx2TargetOn.inl began.
#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif
