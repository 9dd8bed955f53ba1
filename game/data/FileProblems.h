// Telling the player about a problem with their files, or with the game's own: the one way the
// game does it, for every screen and loader. The text always goes to the log (the debugger
// output and standard error); the first time its cause comes up in a start it is also shown in
// a message box at once, over the game's window. Headless the box's text goes to standard error
// as "[caption] text" and the answer a test queued comes back (platform/window/MessageBox.h).
// Later problems of a cause already told go to the log alone, so that a full disk, say, shows
// one box and not one at every save.
//
// A screen that shows a problem in its own message (a name field, a list) logs it with
// LogFileProblem instead, and no box comes up.
//
// Main thread only.
#pragma once

#include "engine/core/String.h"

#include <string>

// The caption of every box.
inline constexpr const char* kFileProblemCaption = "Hollowmere";

// The causes that more than one place tells. Any other text names a cause of its own (a file's
// path, for a damaged file found at the start).
inline constexpr const char* kSaveProblem = "saving";

// Logs the text and, unless the cause was told already in this start, shows it in a box. True
// when a box came up.
bool TellFileProblem(const std::string& cause, const std::string& text);
// The text to the log alone.
void LogFileProblem(const std::string& text);
// The text of a failed save of the player's files: "Your progress could not be saved: ", the
// reason and the file (a native path, or empty for none).
std::string SaveProblemText(const std::string& reason, const std::string& file);
// What the last error of the calling thread says, in words (Platform::DescribeError).
std::string LastErrorReason();

// What a reader of one of the game's own files (its texts, prices, hints, levels, recipes)
// found wrong: the parser's error text and line. No error: the file was read whole, or it is
// missing where the game may do without it.
struct GameFileProblem
{
    // As the game names it ("properties\level05.xml").
    std::string file;
    String error;
    int line = 0;

    bool Failed() const { return !error.empty(); }
};
// "The game's file ... could not be read (error, line N); the game cannot start without it."
std::string GameFileProblemText(const GameFileProblem& problem);

// A new start: every cause may be told again. The game's construction calls it.
void ForgetToldFileProblems();
