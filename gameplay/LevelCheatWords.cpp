// The typed cheat words of the play screen: each shows the "CHEAT CODE" caption and applies its
// command to the homestead through the same flags and states that the ordinary rules read.
#include "gameplay/Level.h"

#include "game/app/Game.h"
#include "game/data/PlayerProgress.h"
#include "game/data/TextRecord.h"
#include "gameplay/JumpingLetters.h"
#include "homestead/CloverField.h"
#include "homestead/Field.h"
#include "homestead/GrainField.h"
#include "homestead/HayField.h"

namespace
{

constexpr int kCheatMoney = 1000;

} // namespace

void Level::OnCheatWord(const String& word)
{
    // Every word shows the caption, also one that matches no command.
    TextRecord text;
    text.text = u"CHEAT CODE";
    Effects.Add(gc<GameObject*>(new JumpingLetters(game, text, true, Color::Yellow, gc<Font*>())));

    // The field's state alone changes: nothing is paid, sounded or hinted.
    auto setStage = [](Field* field, int stage) {
        if (field != nullptr)
            field->stage = stage;
    };
    if (word == u"qzj")
        setStage(CloverField.Get(), kFieldFull);
    else if (word == u"qzv")
        setStage(CloverField.Get(), kFieldEmpty);
    else if (word == u"wqy")
        setStage(GrainField.Get(), kFieldFull);
    else if (word == u"wqu")
        setStage(GrainField.Get(), kFieldEmpty);
    else if (word == u"xjw")
        setStage(HayField.Get(), kFieldFull);
    else if (word == u"xjk")
        setStage(HayField.Get(), kFieldEmpty);
    else if (word == u"qx")
    {
        if (PlayerProgress* progress = CurrentProgress())
            progress->AddExtraMoney(kCheatMoney);
    }
    else if (word == u"vyxq")
        BlastCursorEnabled = true;
    else if (word == u"zkq")
    {
        ForceDayOver = true;
        GoalsMet = true;
    }
}
