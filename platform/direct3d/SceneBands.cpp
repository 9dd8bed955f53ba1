#include "platform/direct3d/SceneBands.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

namespace Platform::Direct3DImpl
{

namespace
{

std::atomic<int> gBandThreads{0};
std::atomic<unsigned long long> gSharedRuns{0};

// The helper threads, made when a run first asks for them and kept to the end of the program.
// They sleep on the condition until a run comes.
class BandPool
{
public:
    ~BandPool()
    {
        {
            std::lock_guard lock(mMutex);
            mStop = true;
        }
        mWake.notify_all();
        for (std::thread& t : mThreads)
            t.join();
    }

    // Hands the bands to the helpers and returns; Finish takes part and waits for the end.
    unsigned Start(int bands, int threads, std::function<void(int, int)> work)
    {
        Finish(mRun);
        std::unique_lock lock(mMutex);
        // A helper that woke late for the run before may still be looking at it.
        mIdle.wait(lock, [&] { return mBusy == 0; });
        while (static_cast<int>(mThreads.size()) < threads - 1)
        {
            const int slot = static_cast<int>(mThreads.size()) + 1;
            mThreads.emplace_back([this, slot] { Help(slot); });
        }
        mWork = std::move(work);
        mBands = bands;
        mSlots = threads;
        mNext.store(0, std::memory_order_relaxed);
        mDone.store(0, std::memory_order_relaxed);
        mOpen = true;
        const unsigned run = ++mRun;
        lock.unlock();
        mWake.notify_all();
        return run;
    }

    bool Done(unsigned run)
    {
        return run != mRun || !mOpen || mDone.load(std::memory_order_acquire) >= mBands;
    }

    void Finish(unsigned run)
    {
        if (run != mRun || !mOpen)
            return;
        Take(mWork, mBands, 0);
        std::unique_lock lock(mMutex);
        mIdle.wait(lock, [&] { return mBusy == 0; });
        mWork = nullptr;
        mBands = 0;
        mOpen = false;
    }

private:
    void Take(const std::function<void(int, int)>& work, int bands, int slot)
    {
        for (int band = mNext.fetch_add(1, std::memory_order_relaxed); band < bands;
             band = mNext.fetch_add(1, std::memory_order_relaxed))
        {
            work(band, slot);
            mDone.fetch_add(1, std::memory_order_release);
        }
    }

    void Help(int slot)
    {
        unsigned seen = 0;
        std::unique_lock lock(mMutex);
        for (;;)
        {
            mWake.wait(lock, [&] { return mStop || mRun != seen; });
            if (mStop)
                return;
            seen = mRun;
            if (slot >= mSlots || mWork == nullptr)
                continue;
            ++mBusy;
            const std::function<void(int, int)>& work = mWork;
            const int bands = mBands;
            lock.unlock();
            Take(work, bands, slot);
            lock.lock();
            if (--mBusy == 0)
                mIdle.notify_all();
        }
    }

    std::mutex mMutex;
    std::condition_variable mWake;
    std::condition_variable mIdle;
    std::vector<std::thread> mThreads;
    // The run's work, kept until it is finished; only its starter changes it.
    std::function<void(int, int)> mWork;
    int mBands = 0;
    int mSlots = 0;
    int mBusy = 0; // helpers inside a run
    unsigned mRun = 0;
    bool mOpen = false; // a run is started and not finished
    bool mStop = false;
    std::atomic<int> mNext{0};
    std::atomic<int> mDone{0}; // bands done
};

BandPool& Pool()
{
    static BandPool pool;
    return pool;
}

// HM_DRAW_THREADS in the environment, or 0 where it holds no number from 1 to 64.
int ThreadsFromEnvironment()
{
    const char* value = std::getenv("HM_DRAW_THREADS");
    if (value == nullptr)
        return 0;
    char* end = nullptr;
    const long threads = std::strtol(value, &end, 10);
    return end != value && *end == '\0' && threads >= 1 && threads <= 64 ? static_cast<int>(threads) : 0;
}

} // namespace

int BandThreads()
{
    const int set = gBandThreads.load(std::memory_order_relaxed);
    if (set > 0)
        return set;
    static const int fromEnvironment = ThreadsFromEnvironment();
    if (fromEnvironment > 0)
        return fromEnvironment;
    // One processor is left to the program's other threads (sound, loading). The count is read
    // once: the library reads it from the system's files at every call, and this is asked for at
    // every scene.
    static const int cores = static_cast<int>(std::thread::hardware_concurrency());
    return std::clamp(cores - 1, 1, kMaxBandThreads);
}

void SetBandThreads(int threads)
{
    gBandThreads.store(std::max(threads, 0), std::memory_order_relaxed);
}

unsigned StartBands(int bands, int threads, std::function<void(int band, int slot)> work)
{
    gSharedRuns.fetch_add(1, std::memory_order_relaxed);
    return Pool().Start(bands, std::clamp(threads, 2, std::max(bands, 2)), std::move(work));
}

bool BandsDone(unsigned run)
{
    return Pool().Done(run);
}

void FinishBands(unsigned run)
{
    Pool().Finish(run);
}

unsigned long long SharedBandRuns()
{
    return gSharedRuns.load(std::memory_order_relaxed);
}

} // namespace Platform::Direct3DImpl
