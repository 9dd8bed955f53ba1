// Pictures decoded ahead of the one thread that loads them in order: a few threads of their own
// decode the next pictures of a list while the loader still works on earlier ones, and the loader
// takes each decoded picture as it comes to its name. A picture that was not decoded ahead (not
// listed, taken already, or given up on) is decoded by the loader itself, as without any help, so
// what the loader ends up with never depends on the threads.
#pragma once

#include "graphics/imagefiles/Image.h"

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace ImageLib
{

class DecodeAhead
{
public:
    // A picture to decode as LoadImageByName decodes it, with its alpha files, in this colour.
    struct Request
    {
        std::string name;
        std::uint32_t alphaComposeColor = 0;
    };

    DecodeAhead() = default;
    ~DecodeAhead();
    DecodeAhead(const DecodeAhead&) = delete;
    DecodeAhead& operator=(const DecodeAhead&) = delete;

    // Stops any earlier list, then decodes these pictures in their order on `threads` threads,
    // never more than `window` pictures beyond the last one taken. Nothing starts without threads.
    void Start(std::vector<Request> requests, int threads, std::size_t window);
    // The picture of this request, waited for while it is being decoded; none when the list does
    // not hold it or it was taken before. The picture may be null: the name did not load.
    std::optional<std::unique_ptr<Image>> Take(const std::string& name, std::uint32_t alphaComposeColor);
    // Waits for the threads and drops whatever was decoded and never taken.
    void Stop();

private:
    enum class State
    {
        kWaiting,
        kDecoding,
        kDone,
        kTaken
    };
    struct Item
    {
        Request request;
        State state = State::kWaiting;
        std::unique_ptr<Image> image;
        // Passed over by the loader while it was being decoded: dropped once it is done.
        bool passedOver = false;
    };

    void Work();

    std::mutex mMutex;
    std::condition_variable mChanged;
    std::vector<Item> mItems;
    std::vector<std::thread> mThreads;
    std::size_t mNext = 0;    // the first item no thread has begun
    std::size_t mReached = 0; // one past the last item taken
    std::size_t mWindow = 0;
    std::uint64_t mGeneration = 0; // counts the lists stopped
    bool mStopping = false;
};

} // namespace ImageLib
