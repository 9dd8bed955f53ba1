// Stack walks inside the fault filter: the unwinder (the one the system's backtrace uses, with
// each frame's address) and the frame-pointer chain, every stack word read without faulting.
#include "platform/crash/StackWalk.h"

#include "platform/system/Threads.h"

#include <unwind.h>

namespace Platform
{

namespace
{

// Lists the frames of a fault in two independent ways. StackWalk passes a WalkState through the
// unwinder to Step, which skips frames until it meets the context's instruction and then fills the
// caller's array. WalkFramePointerChain follows the saved frame pointers from Rbp itself. Both
// write their frames only into the caller's arrays, and this code allocates nothing.
constexpr std::uint64_t kWordBytes = sizeof(std::uintptr_t);

struct WalkState
{
    const CONTEXT* context = nullptr;
    STACKFRAME* frames = nullptr;
    int maxFrames = 0;
    int count = 0;
    bool reachedFault = false;
};

// A word that cannot be read leaves its entry in out.Params as it was. With 8-byte words, frame
// 0x1000 is read at 0x1000, 0x1008, 0x1010 and 0x1018.
void ReadParams(std::uint64_t frame, STACKFRAME& out)
{
    for (int i = 0; i < kStackFrameParams; ++i)
    {
        std::uint64_t word = 0;
        if (frame != 0 && ReadProcessMemorySafely(frame + i * kWordBytes, &word, sizeof word))
            out.Params[i] = word;
    }
}

_Unwind_Reason_Code Step(struct _Unwind_Context* unwind, void* user)
{
    auto* state = static_cast<WalkState*>(user);
    int beforeInstruction = 0;
    const std::uint64_t pc = _Unwind_GetIPInfo(unwind, &beforeInstruction);
    // The frames of the handler and of the signal's return come first: the listing starts at
    // the frame that faulted.
    if (!state->reachedFault)
    {
        if (pc != state->context->Rip)
            return _URC_NO_REASON;
        state->reachedFault = true;
    }
    if (state->count >= state->maxFrames)
        return _URC_NORMAL_STOP;
    STACKFRAME& frame = state->frames[state->count++];
    frame.AddrPC = pc;
    frame.AddrFrame = _Unwind_GetCFA(unwind);
    ReadParams(frame.AddrFrame, frame);
    return _URC_NO_REASON;
}

// A frame needs two words, the saved frame pointer and the return address. With known bounds, high
// at 0x8000 and 8-byte words, the last frame accepted is 0x7FF0.
bool Readable(std::uint64_t frame, std::uintptr_t low, std::uintptr_t high, bool bounded)
{
    if (frame == 0 || frame % kWordBytes != 0)
        return false;
    if (bounded && (frame < low || frame + 2 * kWordBytes > high))
        return false;
    std::uint64_t words[2];
    return ReadProcessMemorySafely(frame, words, sizeof words);
}

} // namespace

int StackWalk(const CONTEXT& context, STACKFRAME* frames, int maxFrames, int& error)
{
    WalkState state;
    state.context = &context;
    state.frames = frames;
    state.maxFrames = maxFrames;
    const _Unwind_Reason_Code end = _Unwind_Backtrace(Step, &state);
    error = end == _URC_END_OF_STACK || end == _URC_NORMAL_STOP ? 0 : static_cast<int>(end);
    // Step stores frames only after it has met context.Rip, so there is nothing to give here.
    // `error` may still be 0, if the unwinder came to the outermost frame.
    if (!state.reachedFault)
        return 0;
    return state.count;
}

int WalkFramePointerChain(const CONTEXT& context, FramePointerFrame* frames, int maxFrames)
{
    if (maxFrames <= 0)
        return 0;
    std::uintptr_t low = 0;
    std::uintptr_t high = 0;
    const bool bounded = GetThreadStackBounds(GetCurrentThreadId(), low, high);
    std::uint64_t pc = context.Rip;
    std::uint64_t frame = context.Rbp;
    int count = 0;
    // Stored before any stack word is read, so a bad Rbp still leaves the faulting instruction
    // listed.
    frames[count++] = {pc, frame};
    if (!Readable(frame, low, high, bounded))
        return count;
    while (count < maxFrames)
    {
        std::uint64_t words[2] = {};
        if (!ReadProcessMemorySafely(frame, words, sizeof words))
            break;
        const std::uint64_t next = words[0];
        pc = words[1];
        // Each frame must lie strictly above the last, so a chain that loops or points back ends
        // here. The return address just read is dropped with it.
        if (next <= frame || !Readable(next, low, high, bounded))
            break;
        frame = next;
        frames[count++] = {pc, frame};
    }
    return count;
}

} // namespace Platform
