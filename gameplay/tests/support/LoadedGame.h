// The game object with the whole content set loaded, as the end of loading leaves it, shared by
// the tests of one program: loading takes a while, and the objects of a level only read what it
// made. A test suite loads it in its suite set-up and lets it go in its tear-down.
#pragma once

class Game;

namespace GameplayTesting
{

// Loads the game once (from the build's bin folder, with user folders of its own); false, with
// the reason reported as a test failure, when the content set is not built or loading fails.
bool LoadGame();
// The loaded game, or null.
Game* LoadedGame();
// Lets the game go and puts the folders and the working folder back.
void UnloadGame();

} // namespace GameplayTesting
