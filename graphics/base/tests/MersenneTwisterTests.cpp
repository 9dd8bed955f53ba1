// The Mersenne Twister: seeding and the published output sequence.
#include "graphics/base/MersenneTwister.h"

#include <gtest/gtest.h>

using Vesk::MersenneTwister;

TEST(MersenneTwister, ZeroSeedStandsForTheDefault)
{
    MersenneTwister zero;
    zero.Seed(0);
    MersenneTwister fixed;
    fixed.Seed(4357);
    EXPECT_EQ(zero.State(), fixed.State());
    EXPECT_EQ(fixed.State()[0], 4357u);
    EXPECT_EQ(fixed.State()[1], 2621793274u);
    EXPECT_EQ(MersenneTwister().State(), fixed.State());
    // The process-wide generator starts seeded like a new one.
    EXPECT_EQ(Vesk::GetMersenneTwister().State()[0], 4357u);
}

TEST(MersenneTwister, DrawsFollowThePublishedSequence)
{
    MersenneTwister generator;
    generator.Seed(5489);
    EXPECT_EQ(generator.Next(), 3499211612u);
    for (int i = 2; i < 10000; ++i)
        generator.Next();
    EXPECT_EQ(generator.Next(), 4123659995u);

    // Seeding again restarts the sequence.
    generator.Seed(5489);
    EXPECT_EQ(generator.Next(), 3499211612u);
}
