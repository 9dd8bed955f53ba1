// The automatic player: plays a homestead level of the content set headless on the hand-driven
// clock through the player's own clicks only. It looks at what the screen shows (the plants'
// stages, the pans, the animals waiting, the goods lying about, the girl's hands and her queue
// of jobs) and clicks the objects where the level finds them under the pointer; it never
// changes the game's state itself. Between looks the level runs, without drawing.
//
// It plans rather than follows one order of priorities: the goals still short decide which
// plants it sows, which animals it tends and which goods it carries where (a building's input,
// the vehicle, or nowhere yet); the pens are filled before their animals wait, Grandpa is sent
// to the well and the fields ahead of the girl's need, the vehicle goes off when its load
// completes a goal or fills it, and the money goal is met with the goods that pay best for the
// girl's time. The pace says how quickly it acts: a fast player keeps one job queued behind the
// girl's running one and looks four times a second, a human one waits until she stands idle and
// takes a moment to notice.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace Testing
{

class TestHomestead;

struct Pace
{
    std::string name;
    // Updates between two looks at the screen.
    int lookEvery = 25;
    // Jobs the player leaves waiting behind the one the girl does before it adds another.
    int queued = 1;
    // Updates the player takes to notice that the girl has nothing left to do, drawn from this
    // range for each pause (the human's waste).
    int reactMin = 0;
    int reactMax = 0;
};

// About 2 to 2.5 s of game time a job, never idle: one job queued, four looks a second.
Pace FastPace();
// About 3 to 4 s a job: the girl's queue runs empty, and the player notices it a second or two later.
Pace HumanPace();

struct GoalCount
{
    int kind = 0;
    int target = 0;
    int count = 0;
};

// What one play of a level came to.
struct LevelRun
{
    // The day ended with its goals met (and not by the clock).
    bool won = false;
    // The day came to its end at all within the updates given.
    bool dayOver = false;
    // Updates from "GO" to the day's end.
    int updates = 0;
    // The seconds the day clock ran, in updates (the casual mode's clock stands: 0 there), and
    // the day's length.
    int clockUpdates = 0;
    int dayUpdates = 0;
    // The money counter at the day's end, and what the level asked.
    int money = 0;
    int moneyTarget = 0;
    // Animals that walked off the homestead (each time one left).
    int animalsLost = 0;
    // Jobs the girl was given, and the clicks that gave them.
    int jobs = 0;
    // The goods goals and the animal goals with their counts at the end (money apart).
    std::vector<GoalCount> goals;
};

class AutoPlayer
{
public:
    // The homestead is a content-set level of the map (TestHomestead::Options::mapLevel) with the
    // player the level should have; seed draws the human's pauses.
    AutoPlayer(TestHomestead& home, const Pace& pace, unsigned seed = 1);
    ~AutoPlayer();
    AutoPlayer(const AutoPlayer&) = delete;
    AutoPlayer& operator=(const AutoPlayer&) = delete;

    // Plays until the day is over (and its money has been counted) or the updates run out.
    LevelRun Play(int maxUpdates);

private:
    struct State;
    std::unique_ptr<State> state;
};

} // namespace Testing
