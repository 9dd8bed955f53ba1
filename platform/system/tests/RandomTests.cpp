// The C runtime's generator: its sequences from known seeds and its range.
#include "platform/system/Random.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace
{

// Checks the generator against fixed values: seeding and then drawing must repeat a recorded
// sequence, a draw on another thread must move that same sequence on, and a long run must keep to
// its range. Each test seeds first, because the state is shared and earlier draws would shift its
// values.
TEST(Random, KnownSequences)
{
    struct Case
    {
        unsigned seed;
        std::vector<int> first;
    };
    const Case cases[] = {
        {1, {41, 18467, 6334, 26500, 19169}},
        {0, {38, 7719, 21238, 2437, 8855}},
    };
    for (const Case& c : cases)
    {
        Platform::srand(c.seed);
        std::vector<int> got;
        for (std::size_t i = 0; i < c.first.size(); ++i)
            got.push_back(Platform::rand());
        EXPECT_EQ(got, c.first) << "seed " << c.seed;
    }
}

TEST(Random, OneGeneratorForTheProcess)
{
    Platform::srand(1);
    int fromOtherThread = -1;
    std::thread other([&] { fromOtherThread = Platform::rand(); });
    other.join();
    EXPECT_EQ(fromOtherThread, 41);
    // With a state per thread this draw would be 41 again.
    EXPECT_EQ(Platform::rand(), 18467);
}

TEST(Random, StaysInRangeOfTheProgramsRandMax)
{
    Platform::srand(12345);
    int highest = 0;
    for (int i = 0; i < 100000; ++i)
    {
        int value = Platform::rand();
        ASSERT_GE(value, 0);
        ASSERT_LE(value, RAND_MAX);
        highest = std::max(highest, value);
    }
    // Staying in range is not enough: a generator with a narrower range would fail here.
    EXPECT_GT(highest, Platform::kRandMax - 100);
}

} // namespace
