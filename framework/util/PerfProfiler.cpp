// The process-wide section profiler.
#include "framework/util/PerfProfiler.h"

#include "framework/util/Common.h"
#include "framework/util/PerfTimer.h"
#include "platform/system/Clock.h"

#include <array>
#include <cctype>
#include <cstdio>
#include <map>

namespace
{

constexpr double kMillisecondsPerSecond = 1000.0;
constexpr double kPercent = 100.0;
constexpr std::size_t kMaxPendingEvents = 4096;
constexpr std::size_t kResultLineSize = 512;

// Orders names without regard to case, the shorter first when one is the beginning of the other.
// Neither of "Draw" and "draw" is less than the other, so they share one section, shown under the
// spelling that began first.
struct NoCaseLess
{
    bool operator()(const std::string& a, const std::string& b) const
    {
        std::size_t n = a.size() < b.size() ? a.size() : b.size();
        for (std::size_t i = 0; i < n; ++i)
        {
            // tolower is undefined for negative values other than EOF, and a plain char may be
            // negative, hence the cast.
            int ca = std::tolower(static_cast<unsigned char>(a[i]));
            int cb = std::tolower(static_cast<unsigned char>(b[i]));
            if (ca != cb)
                return ca < cb;
        }
        return a.size() < b.size();
    }
};

struct ProfilerState
{
    bool running = false;
    std::uint64_t startTime = 0;
    std::uint64_t overhead = 0;
    double totalTime = 0.0;
    std::array<PerfEvent, kMaxPendingEvents> events;
    std::size_t pendingEvents = 0;
    std::map<std::string, PerfSection, NoCaseLess> sections;
};

ProfilerState& State()
{
    static ProfilerState state;
    return state;
}

// Only the outermost begin and end of a name are timed, so recursion is not counted twice. Begins
// at 100 and 150 with ends at 180 and 300 give two calls, a total of 200 and a longest of 200.
void ProcessEvent(ProfilerState& state, const PerfEvent& event)
{
    if (event.mIsBegin)
    {
        PerfSection& section = state.sections[event.mName];
        ++section.mCalls;
        if (++section.mDepth == 1)
            section.mStartTime = event.mTimeStamp;
        return;
    }
    auto found = state.sections.find(event.mName);
    // An end whose name has had no begin in this run is dropped.
    if (found == state.sections.end())
        return;
    PerfSection& section = found->second;
    if (--section.mDepth == 0)
    {
        std::uint64_t interval = event.mTimeStamp - section.mStartTime;
        section.mTotal += interval;
        if (static_cast<double>(interval) > section.mLongest)
            section.mLongest = static_cast<double>(interval);
    }
}

void ProcessQueue(ProfilerState& state)
{
    std::uint64_t begin = Platform::ReadTimeStampCounter();
    for (std::size_t i = 0; i < state.pendingEvents; ++i)
        ProcessEvent(state, state.events[i]);
    state.pendingEvents = 0;
    state.overhead += Platform::ReadTimeStampCounter() - begin;
}

void QueueEvent(const char* name, bool isBegin)
{
    ProfilerState& state = State();
    if (!state.running || name == nullptr)
        return;
    // The stamp is read before a full queue is emptied, so that work does not delay the time of
    // the event that set it off.
    std::uint64_t stamp = Platform::ReadTimeStampCounter();
    if (state.pendingEvents == kMaxPendingEvents)
        ProcessQueue(state);
    state.events[state.pendingEvents++] = PerfEvent{name, stamp, isBegin};
}

} // namespace

void PerfProfiler::Start()
{
    ProfilerState& state = State();
    state.sections.clear();
    state.pendingEvents = 0;
    state.overhead = 0;
    state.running = true;
    // Read last, so that clearing the previous run is not timed.
    state.startTime = Platform::ReadTimeStampCounter();
}

void PerfProfiler::Stop()
{
    ProfilerState& state = State();
    std::uint64_t stopTime = Platform::ReadTimeStampCounter();
    // Events still waiting must reach their sections before the loop below converts the sums.
    ProcessQueue(state);
    state.running = false;
    // At 3,000,000,000 ticks per second this is 3,000,000, so 6,000,000 ticks become 2 ms.
    double ticksPerMs = static_cast<double>(PerfTimer::GetCPUSpeed()) / kMillisecondsPerSecond;
    state.totalTime = static_cast<double>(stopTime - state.overhead - state.startTime) / ticksPerMs;
    for (auto& [name, section] : state.sections)
    {
        section.mTotalMs = static_cast<double>(section.mTotal) / ticksPerMs;
        // The unit changes in place, from ticks to milliseconds, so this conversion belongs once
        // to each Start.
        section.mLongest = section.mLongest / ticksPerMs;
    }
}

bool PerfProfiler::IsRunning()
{
    return State().running;
}

std::string PerfProfiler::GetResults()
{
    const ProfilerState& state = State();
    std::string results = Vesk::StrFormat("Total Time: %.2f\n", state.totalTime);
    for (const auto& [name, section] : state.sections)
    {
        // 50 ms out of 200 gives 25 percent. Nested sections each count their full time, so the
        // shares can add up to more than 100.
        double share = state.totalTime > 0.0 ? section.mTotalMs / state.totalTime * kPercent : 0.0;
        double average = section.mCalls > 0 ? section.mTotalMs / section.mCalls : 0.0;
        char line[kResultLineSize];
        std::snprintf(line, sizeof line, "%s (%d calls, %%%.2f time): %.2f (%.2f avg, %.2f longest)\n",
                      name.c_str(), section.mCalls, share, section.mTotalMs, average, section.mLongest);
        results += line;
    }
    return results;
}

void PerfProfiler::BeginSection(const char* name)
{
    QueueEvent(name, true);
}

void PerfProfiler::EndSection(const char* name)
{
    QueueEvent(name, false);
}
