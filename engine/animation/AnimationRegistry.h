// AnimationRegistry: every sprite animation of the game by name. The loading thread registers the
// packs (one XML file per sheet) before the main thread looks anything up; after that the table
// belongs to the main thread. Keys are lower case, so lookups ignore the letter case.
#pragma once

#include "engine/animation/AnimationData.h"
#include "engine/core/String.h"
#include "engine/core/gc.h"

#include <map>
#include <vector>

namespace Vesk
{
class VeskAppBase;
}

class AnimationRegistry
{
public:
    // The application's main window owns the registry's message boxes (none without one).
    explicit AnimationRegistry(Vesk::VeskAppBase* app);

    // Registers every animation of the pack at path (lower-cased, ".xml" appended), each under
    // the lower-cased prefix followed by its lower-cased name; a name registered before is
    // replaced. A pack that cannot be opened registers nothing. A damaged pack is refused
    // whole: nothing of it is registered, what was registered before stays, and the file name
    // and line are kept in the load errors. True when the pack was read to its end.
    bool Load(const String& prefix, const String& path);

    // The animation registered under the name, in any letter case. An unknown name with warn
    // set shows a message box and gives the empty reference; with warn off it throws the
    // engine's failure signal.
    gc<AnimationData> Get(const String& name, bool warn);

    int Count() const { return static_cast<int>(animations.size()); }
    // One text per refused pack: "file, line N: what was wrong".
    const std::vector<String>& GetLoadErrors() const { return loadErrors; }

    Vesk::VeskAppBase* application;
    std::map<String, gc<AnimationData>> animations;

private:
    std::vector<String> loadErrors;
};

// The lookup the game uses: Get with warn on.
gc<AnimationData> GetAnimation(AnimationRegistry& registry, const String& name);
