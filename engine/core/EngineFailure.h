// The engine's local failure signal: a thrown integer 0. Lookups, text conversions and the
// file writers raise it; the reader or writer that called them decides what it means.
#pragma once

inline constexpr int kEngineFailure = 0;

[[noreturn]] inline void ThrowEngineFailure()
{
    throw kEngineFailure;
}
