// HintManager: the hints that teach the game while it is played. One manager lives for the whole
// run; it reads every hint once at start-up from "properties\hints.xml", shows at most one at a
// time, closes it after its display time or on "CONTINUE", remembers per level which hints were
// shown, and shows the timed ones by the level's clock. The components of a level decide when a
// hint is due and ask for it by its id; the play screen asks whether the current hint stops its
// clock or waits for a click, passes the pointer and the clicks on, and draws the hint last.
//
// The file:
//     <hints>
//         <time value="12"/>
//         <hint id="310" x="250" y="200" px="400" py="320" level="1" click/>
//         <hint id="500" startlevel="3" endlevel="0" starttime="20" delay="8" large flipx/>
//     </hints>
// Only elements directly inside the root "hints" count; names are read in any letter case.
// "hint" attributes: id; stop (a boolean text, default true); x, y (the window's corner); px, py
// (the pointing hand; both below 0, the default, is no hand and no spotlight); startlevel or
// level and endlevel (1-based; no endlevel: the start level only, 0 or less: no upper bound);
// starttime and delay (seconds: a timed hint, which never stops the clock); circlex, circley
// (the spotlight's offset from the hand) and circlescale (per cent); click, large, flipx and
// flipy are flags whose presence counts, whatever their value. "time" value: the seconds every
// hint stays (10); the last one decides. Numbers are decimal integers with an optional minus: a
// value that is none is dropped and its member keeps its default. A later hint with the same id
// replaces the earlier one. A damaged file keeps the hints read before the damage and says where
// it broke on the debugger output; a missing one leaves no hints, and every request for an id
// the file does not define does nothing.
//
// Main thread only, inside the framework's update, drawing and input calls.
#pragma once

#include "engine/core/FRect.h"
#include "engine/core/String.h"
#include "engine/core/gc.h"
#include "game/data/FileProblems.h"
#include "game/data/TextRecord.h"

#include <map>

class Animation;
class Font;
class Game;
class Graphics;

class HintManager
{
public:
    static constexpr const char16_t* kFileName = u"properties\\hints.xml";
    // The honey good marks its hint itself.
    static constexpr int kHoneyHintId = 2220;
    // Level indices of a hint without an upper bound end here.
    static constexpr int kNoEndLevel = 100000;

    struct Hint
    {
        // Lays the window's check box and button out, notes which of them the point is over
        // (with the hover sound when it comes onto one) and tells whether the point lies in the
        // window.
        bool HitTest(HintManager& manager, float x, float y);
        // The spotlight, the window with its text, check box and button, and the hand, faded by
        // the hint's visibility.
        void Draw(HintManager& manager, Graphics& g) const;

        int Id = -1;
        bool Stop = true;
        float WindowX = 0.0f;
        float WindowY = 0.0f;
        float PointerX = -1.0f;
        float PointerY = -1.0f;
        float CircleX = 0.0f;
        float CircleY = 0.0f;
        float CircleScale = 1.0f;
        // Level indices (0-based), both ends included.
        int StartLevel = 0;
        int EndLevel = 0;
        // Shown, or passed over, in this level.
        bool Shown = false;
        // Level time in seconds at which a timed hint shows; -1: not timed.
        float StartTime = -1.0f;
        // Seconds a timed hint stays in its window of the level's time.
        float Delay = 10.0f;
        // The day cannot end while it shows.
        bool Click = false;
        bool Small = true;
        bool FlipX = false;
        bool FlipY = false;
        // Visibility 0..1.
        float Fade = 0.0f;
        // Seconds until the hint closes itself.
        float TimeLeft = 10.0f;
        TextRecord HintText;
        TextRecord ContinueLabel;
        gc<Animation*> Pointer;
        // The check box and the button with their labels, as the last hit test laid them out.
        FRect CheckRect;
        FRect ContinueRect;
        bool CheckHover = false;
        bool ContinueHover = false;
    };

    explicit HintManager(Game* game);
    ~HintManager();
    HintManager(const HintManager&) = delete;
    HintManager& operator=(const HintManager&) = delete;

    // Reads the hints file (above); no hint is current afterwards. The game reads it from the
    // working folder before any archive is added, so it is always the loose file. What went
    // wrong with a damaged file (the hints before the damage are kept); a missing file is no
    // fault: the game runs without hints.
    GameFileProblem Load(const String& fileName = kFileName);
    // A new level (or bonus game): nothing current, nothing shown, each hint a fresh hand; the
    // label fonts are made anew from the game's thin font.
    void ResetForLevel();

    // Shows the hint when hints may show (there is a current level, it is the newest the player
    // has opened, hints are on), the hint is defined, not yet shown in this level and the level
    // lies in its range; a hint current before is marked shown without closing. When hints may
    // not show, the current hint (if another) closes.
    void ShowHint(int id);
    // Closes the hint when it is the current one, marking it shown; any other does nothing.
    void CloseHint(int id);
    bool IsShown(int id) const;
    void ClearShown(int id);
    void MarkHoneyHintShown();
    // The current hint's switches; false without one.
    bool IsCurrentStop() const;
    bool IsCurrentClick() const;
    // Where the hint's hand points; components call it every update to follow their object.
    void SetHintPoint(int id, float x, float y);
    // The hint shows in that level index only.
    void SetHintLevel(int id, int level);
    // The timed hints by the level's elapsed seconds: each shows inside its window of time and
    // closes outside it.
    void UpdateTimedHints(float time);
    // Whether hints may show at all now (see ShowHint).
    bool HintsAllowed() const;

    // Hit test of the current hint at the point (false without one); lays out and notes the
    // hover of its check box and button.
    bool HitTest(float x, float y);
    // A click on the current hint where the last hit test left the pointer: the check box
    // switches hints for the player, the button closes the hint. ClosedByClick tells afterwards
    // whether no hint is current.
    void OnClick();

    // Once per update on every screen: the current hint's hand moves, its time runs down, it
    // fades in and closes when its time is up; every other hint fades out.
    void Update();
    // Every hint still visible, in id order.
    void Draw(Graphics& g);

    // The current hint, or null.
    Hint* Current();
    const Hint* Current() const;
    Hint* Find(int id);
    const Hint* Find(int id) const;

    Game* game;
    std::map<int, Hint> Hints;
    int CurrentId = -1;
    float DisplayTime = 10.0f;
    gc<Font*> CheckFont;
    gc<Font*> ContinueFont;
    bool HintsOn = true;
    bool ClosedByClick = false;

private:
    // The current level's index, or nothing without a current level definition.
    bool CurrentLevelIndex(int& index) const;
    static bool InRange(const Hint& hint, int levelIndex);
};
