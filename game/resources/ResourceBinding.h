// The resource globals and their two bindings. Game code reaches its fonts, images and sounds
// through one program-wide global per resource id of the groups "Intro" and "Game", named
// exactly as the manifest names the resource (IMAGE_BACK1, SOUND_MENU_CLICK, FONT_GAMEFONT):
// font ids hold the resource manager's font, image ids (and PARTICLES_STANDART, the particle
// systems' texture, declared by the engine) the image of the resource's handle, sound ids the
// sound manager's id of the sample. The globals own nothing: the resource manager keeps every
// resource until it is destroyed at shut-down, and no group is unloaded before.
//
// Each binding looks every id of its group up once, in its table's order, and stores what the
// manager gives. The first id the manager cannot give (unknown, or not loaded) ends it: the
// manager has recorded its "... resource not found: ID" text, the globals before that id hold
// their new values and the others keep theirs.
//
// Threads: BindIntroResources runs on the main thread before the loading thread exists;
// BindGameResources on the loading thread at the end of loading, and the main thread reads the
// "Game" globals only once the loading thread has finished. No lock is taken.
#pragma once

#include "engine/effects/ParticleSystem.h"

#include <cstddef>
#include <span>

namespace Vesk
{
class Font;
class Image;
class ResourceManager;
} // namespace Vesk

#define HM_FONT(group, id) extern Vesk::Font* id;
#define HM_IMAGE(group, id) extern Vesk::Image* id;
#define HM_PARTICLE_IMAGE(group, id)
#define HM_SOUND(group, id) extern int id;
#include "game/resources/ResourceIds.inc"
#undef HM_FONT
#undef HM_IMAGE
#undef HM_PARTICLE_IMAGE
#undef HM_SOUND

enum class ResourceGroup
{
    Intro,
    Game,
};

enum class ResourceKind
{
    Font,
    Image, // PARTICLES_STANDART is bound as an image
    Sound,
};

// One id of a binding table and the global it sets: exactly one of the three targets is set.
struct ResourceBinding
{
    const char* id;
    ResourceGroup group;
    ResourceKind kind;
    Vesk::Font** font;
    Vesk::Image** image;
    int* sound;
};

inline constexpr std::size_t kIntroResourceCount = 11;
inline constexpr std::size_t kGameResourceCount = 919;

// The bindings of a group, in binding order.
std::span<const ResourceBinding> GetResourceBindings(ResourceGroup group);

// Binds the 11 ids of group "Intro" through the manager; false at the first id it cannot give.
bool BindIntroResources(Vesk::ResourceManager* manager);
// Binds the 918 ids of group "Game" the same way.
bool BindGameResources(Vesk::ResourceManager* manager);
