// The stack of a faulting thread, walked from inside the fault filter (async-signal-safe once
// a filter has been installed): the unwinder's frames, as the system's stack walk gives them,
// and the plain chain of saved frame pointers.
#pragma once

#include "platform/crash/Exceptions.h"

#include <cstdint>

namespace Platform
{

// The words above a frame's return address that a listing shows.
inline constexpr int kStackFrameParams = 4;

struct STACKFRAME
{
    // The instruction: the faulting one in the first frame, a return address in the others.
    std::uint64_t AddrPC = 0;
    // The frame: the stack address its caller's stack pointer had before the call.
    std::uint64_t AddrFrame = 0;
    std::uint64_t Params[kStackFrameParams] = {};
};

// The frames from the faulting instruction outward, at most maxFrames. `error` is 0 when the
// walk ended at the stack's outermost frame (or at maxFrames), else the unwinder's reason code;
// a walk that never reached the faulting frame gives no frames.
int StackWalk(const CONTEXT& context, STACKFRAME* frames, int maxFrames, int& error);

struct FramePointerFrame
{
    std::uint64_t pc = 0;
    std::uint64_t frame = 0;
};

// The faulting instruction with the frame pointer, then each saved frame pointer and return
// address in turn. The chain ends where a frame pointer is not aligned to the machine's word,
// does not lie above the one before, or cannot be read (or leaves the thread's stack, when its
// bounds are known); the first frame is read only when it passes the same test.
int WalkFramePointerChain(const CONTEXT& context, FramePointerFrame* frames, int maxFrames);

} // namespace Platform
