// DecodeAhead: pictures decoded on threads of their own come out as the loader's own decoding
// gives them, each once, and a picture the list does not hold is left to the loader.
#include "graphics/imagefiles/DecodeAhead.h"
#include "graphics/imagefiles/ImageLib.h"
#include "graphics/imagefiles/tests/support/ImageFixtures.h"
#include "testing/TempFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace
{

using Request = ImageLib::DecodeAhead::Request;

std::vector<std::uint32_t> PixelsOf(const ImageLib::Image& image)
{
    return std::vector<std::uint32_t>(image.GetBits(), image.GetBits() + image.mWidth * image.mHeight);
}

class DecodeAheadTest : public ::testing::Test
{
protected:
    // Pictures 0 .. count-1 of their own colours, every third with an alpha file beside it and
    // every fifth an alpha file alone (a picture in the compose colour).
    std::vector<Request> Pictures(int count, std::uint32_t composeColour = 0x00336699)
    {
        std::vector<Request> requests;
        for (int i = 0; i < count; ++i)
        {
            const std::string name = "pics/p" + std::to_string(i);
            const std::vector<std::uint32_t> pixels(6, 0xFF000000u | static_cast<std::uint32_t>(i * 0x010203));
            if (i % 5 != 4)
                folder.Write(name + ".tga", ImageFixtures::MakeTga({.width = 3, .height = 2}, pixels));
            if (i % 3 == 0 || i % 5 == 4)
                folder.Write("pics/_p" + std::to_string(i) + ".tga",
                             ImageFixtures::MakeTga({.width = 3, .height = 2},
                                                    std::vector<std::uint32_t>(6, 0xFF000000u | (i * 7 & 0xFF))));
            requests.push_back({folder.Str() + name, composeColour});
        }
        return requests;
    }

    Testing::TempFolder folder;
};

TEST_F(DecodeAheadTest, PicturesTakenInOrderAreTheLoadersOwn)
{
    // Few threads, a short window: the threads wait for the loader again and again.
    for (const auto& [threads, window] : {std::pair{1, std::size_t(1)}, std::pair{3, std::size_t(2)},
                                          std::pair{4, std::size_t(64)}})
    {
        const std::vector<Request> requests = Pictures(40);
        ImageLib::DecodeAhead ahead;
        ahead.Start(requests, threads, window);
        for (const Request& request : requests)
        {
            auto taken = ahead.Take(request.name, request.alphaComposeColor);
            const auto own = ImageLib::LoadImageByName(request.name, true, request.alphaComposeColor);
            ASSERT_NE(own, nullptr);
            // The first one may be the loader's to decode, if no thread has begun it yet.
            if (!taken)
                continue;
            ASSERT_NE(*taken, nullptr) << request.name;
            EXPECT_EQ(PixelsOf(**taken), PixelsOf(*own)) << request.name;
            // Taken once only.
            EXPECT_FALSE(ahead.Take(request.name, request.alphaComposeColor).has_value());
        }
    }
}

TEST_F(DecodeAheadTest, WhatTheListDoesNotHoldIsLeftToTheLoader)
{
    std::vector<Request> requests = Pictures(6);
    requests.push_back({folder.Str() + "pics/missing", 0x00FFFFFF});
    ImageLib::DecodeAhead ahead;
    // Without threads nothing is decoded ahead.
    ahead.Start(requests, 0, 8);
    EXPECT_FALSE(ahead.Take(requests[1].name, requests[1].alphaComposeColor).has_value());

    ahead.Start(requests, 2, 8);
    // Another compose colour, or a name not listed: not this list's.
    EXPECT_FALSE(ahead.Take(requests[0].name, 0x00123456).has_value());
    EXPECT_FALSE(ahead.Take(folder.Str() + "pics/other", 0x00FFFFFF).has_value());
    // Out of order: the picture asked for, and the ones passed over are given up.
    auto fourth = ahead.Take(requests[4].name, requests[4].alphaComposeColor);
    if (fourth)
    {
        ASSERT_NE(*fourth, nullptr);
    }
    EXPECT_FALSE(ahead.Take(requests[2].name, requests[2].alphaComposeColor).has_value());
    // A name that does not load is decoded to no picture.
    auto missing = ahead.Take(requests[6].name, requests[6].alphaComposeColor);
    if (missing)
    {
        EXPECT_EQ(*missing, nullptr);
    }
    // Stopped, the list is gone.
    ahead.Stop();
    EXPECT_FALSE(ahead.Take(requests[5].name, requests[5].alphaComposeColor).has_value());
}

TEST_F(DecodeAheadTest, AStopWhileTheLoaderWaitsLetsItDecodeForItself)
{
    const std::vector<Request> requests = Pictures(30);
    for (int round = 0; round < 20; ++round)
    {
        ImageLib::DecodeAhead ahead;
        ahead.Start(requests, 3, 30);
        std::thread stopper([&] { ahead.Stop(); });
        for (const Request& request : requests)
        {
            auto taken = ahead.Take(request.name, request.alphaComposeColor);
            if (taken)
            {
                ASSERT_NE(*taken, nullptr);
            }
        }
        stopper.join();
    }
}

} // namespace
