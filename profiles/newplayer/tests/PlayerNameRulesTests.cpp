// The new player's name: trimmed, limited to the field's length, and refused when empty or
// already another player's (letter case not counting).
#include "game/data/Player.h"
#include "profiles/newplayer/PlayerNameRules.h"

#include <gtest/gtest.h>

namespace
{

struct CleanCase
{
    String typed;
    String kept;
};

class PlayerNameClean : public ::testing::TestWithParam<CleanCase>
{
};

TEST_P(PlayerNameClean, TrimsAndLimits)
{
    EXPECT_EQ(CleanPlayerName(GetParam().typed), GetParam().kept);
}

INSTANTIATE_TEST_SUITE_P(Names, PlayerNameClean,
                         ::testing::Values(CleanCase{u"ANNA", u"ANNA"}, CleanCase{u"  ANNA  ", u"ANNA"},
                                           CleanCase{u"\tAN NA\r\n", u"AN NA"}, CleanCase{u"     ", u""},
                                           CleanCase{u"", u""}, CleanCase{u"\u00A0\u3000ANNA\u2003", u"ANNA"},
                                           // Cut to nine, and trimmed again at the cut.
                                           CleanCase{u"ABCDEFGHIJKL", u"ABCDEFGHI"},
                                           CleanCase{u"ABCDEFGH IJ", u"ABCDEFGH"},
                                           CleanCase{u"   ABCDEFGHIJ", u"ABCDEFGHI"},
                                           // A character outside the 16-bit range is never cut in half.
                                           CleanCase{u"ABCDEFGH\U0001F600", u"ABCDEFGH"}));

gc<Player*> Named(const char16_t* name)
{
    gc<Player*> player(new Player(nullptr));
    player->name = name;
    return player;
}

TEST(PlayerNameCheckTest, RefusesEmptyAndTakenNames)
{
    List<gc<Player*>> players;
    EXPECT_EQ(CheckNewPlayerName(u"", players), PlayerNameProblem::kEmpty);
    EXPECT_EQ(CheckNewPlayerName(u"ANNA", players), PlayerNameProblem::kNone);

    players.Add(Named(u"Anna"));
    players.Add(gc<Player*>());
    players.Add(Named(u"BERT"));
    EXPECT_EQ(CheckNewPlayerName(u"ANNA", players), PlayerNameProblem::kTaken);
    EXPECT_EQ(CheckNewPlayerName(u"bert", players), PlayerNameProblem::kTaken);
    EXPECT_EQ(CheckNewPlayerName(u"ANNE", players), PlayerNameProblem::kNone);
    EXPECT_EQ(CheckNewPlayerName(u"", players), PlayerNameProblem::kEmpty);
    // Cyrillic letters are compared without case too.
    players.Add(Named(u"\u0410\u041D\u042F"));
    EXPECT_EQ(CheckNewPlayerName(u"\u0430\u043D\u044F", players), PlayerNameProblem::kTaken);
}

} // namespace
