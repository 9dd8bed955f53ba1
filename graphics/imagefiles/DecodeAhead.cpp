// The decoding threads and the loader's side of the list they share.
#include "graphics/imagefiles/DecodeAhead.h"

#include "graphics/imagefiles/ImageLib.h"

#include <utility>

namespace ImageLib
{

DecodeAhead::~DecodeAhead()
{
    Stop();
}

void DecodeAhead::Start(std::vector<Request> requests, int threads, std::size_t window)
{
    Stop();
    if (threads <= 0 || requests.empty())
        return;
    {
        std::lock_guard lock(mMutex);
        mItems.clear();
        mItems.reserve(requests.size());
        for (Request& request : requests)
            mItems.push_back(Item{std::move(request), State::kWaiting, nullptr});
        mNext = 0;
        mReached = 0;
        mWindow = window > 0 ? window : 1;
        mStopping = false;
    }
    for (int i = 0; i < threads; ++i)
        mThreads.emplace_back([this] { Work(); });
}

void DecodeAhead::Stop()
{
    {
        std::lock_guard lock(mMutex);
        mStopping = true;
    }
    mChanged.notify_all();
    for (std::thread& thread : mThreads)
        thread.join();
    mThreads.clear();
    std::lock_guard lock(mMutex);
    mItems.clear();
    ++mGeneration;
    mNext = 0;
    mReached = 0;
}

void DecodeAhead::Work()
{
    std::unique_lock lock(mMutex);
    for (;;)
    {
        mChanged.wait(lock, [&] {
            return mStopping || mNext >= mItems.size() || mNext < mReached + mWindow;
        });
        if (mStopping || mNext >= mItems.size())
            return;
        Item& item = mItems[mNext++];
        if (item.state != State::kWaiting)
            continue; // the loader came to it first
        item.state = State::kDecoding;
        const Request request = item.request;
        lock.unlock();
        std::unique_ptr<Image> image = LoadImageByName(request.name, true, request.alphaComposeColor);
        lock.lock();
        if (item.passedOver)
        {
            item.state = State::kTaken;
        }
        else
        {
            item.image = std::move(image);
            item.state = State::kDone;
        }
        mChanged.notify_all();
    }
}

std::optional<std::unique_ptr<Image>> DecodeAhead::Take(const std::string& name, std::uint32_t alphaComposeColor)
{
    std::unique_lock lock(mMutex);
    auto matches = [&](const Item& item) {
        return item.state != State::kTaken && item.request.alphaComposeColor == alphaComposeColor &&
               item.request.name == name;
    };
    // The loader goes down the list: its next picture is nearly always the first one not taken.
    std::size_t found = mItems.size();
    for (std::size_t i = mReached; i < mItems.size() && found == mItems.size(); ++i)
        if (matches(mItems[i]))
            found = i;
    for (std::size_t i = 0; i < mReached && found == mItems.size(); ++i)
        if (matches(mItems[i]))
            found = i;
    if (found == mItems.size())
        return std::nullopt;

    // A list stopped meanwhile (another thread's Stop) is gone with its items.
    const std::uint64_t generation = mGeneration;
    mChanged.wait(lock, [&] { return mGeneration != generation || mItems[found].state != State::kDecoding; });
    if (mGeneration != generation)
        return std::nullopt;
    Item& item = mItems[found];
    std::optional<std::unique_ptr<Image>> taken;
    // One no thread has begun is the loader's to decode: waiting for it would gain nothing.
    if (item.state == State::kDone)
        taken = std::move(item.image);
    item.state = State::kTaken;
    if (found >= mReached)
    {
        // The pictures passed over will not be asked for again in order: they are dropped (their
        // memory let go, those not begun never decoded), and a late ask decodes afresh.
        for (std::size_t i = mReached; i < found; ++i)
        {
            if (mItems[i].state == State::kDecoding)
            {
                mItems[i].passedOver = true;
                continue;
            }
            mItems[i].image.reset();
            mItems[i].state = State::kTaken;
        }
        mReached = found + 1;
    }
    lock.unlock();
    mChanged.notify_all();
    return taken;
}

} // namespace ImageLib
