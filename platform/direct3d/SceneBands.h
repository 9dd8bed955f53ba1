// The threads that draw a scene's recorded primitives together. The target's rows are cut into
// bands, and each band is drawn on one thread with every draw that reaches into it, in the order
// the draws came: each pixel so goes through the same steps in the same order as when the draws
// are made one by one, and the picture is the same to the bit. A band's rows stay in the
// thread's cache while everything over them is drawn.
#pragma once

#include <functional>

namespace Platform::Direct3DImpl
{

// At most this many threads draw bands by default.
inline constexpr int kMaxBandThreads = 6;

// The threads that draw bands, the calling one among them (1: the calling thread alone): the
// number set, else HM_DRAW_THREADS from the environment (1 to 64), else one fewer than the
// machine's processors, at most kMaxBandThreads.
int BandThreads();
// Sets the number of threads (at least 1; 0 puts the default back). For tests and benchmarks.
void SetBandThreads(int threads);

// Runs work(band, slot) for every band in [0, bands) on up to `threads` threads (at least two).
// `slot` says which thread draws the band, from 0 (the calling thread) to threads - 1, so that
// each thread can keep its own scratch state. StartBands hands the bands to the helper threads
// (slots 1 on) and returns at once, with the run's number; FinishBands(run) has the calling
// thread take the bands still left, as slot 0, and returns when all are done. A run not finished
// is finished by the next start. BandsDone says, without waiting, whether every band of the run
// is done. One run at a time, and all three only under the lock that guards what the work
// touches.
unsigned StartBands(int bands, int threads, std::function<void(int band, int slot)> work);
bool BandsDone(unsigned run);
void FinishBands(unsigned run);

// Runs work(band, slot) for every band in [0, bands) as StartBands and FinishBands do, and returns
// when all are done, on a pool of threads of its own: work that is not a scene's (the scaling of
// presented frames) neither waits for a scene's bands in flight nor makes the caller draw them.
// Runs from several threads take turns; the work must not start a run of its own.
void RunBandsApart(int bands, int threads, std::function<void(int band, int slot)> work);

// The runs so far that were drawn on more than one thread.
unsigned long long SharedBandRuns();

} // namespace Platform::Direct3DImpl
