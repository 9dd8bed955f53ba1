// The drawings of the screens between the days: the level map with its road, the shop's frame,
// the small scenes ("vignettes") that the briefings and help pages show, the comic pages, and
// the bonus games' scenes with their hidden animals.
#pragma once

#include "tools/hm-content/ArtBase.h"

#include <string>
#include <vector>

namespace Art
{

struct Box
{
    double x = 0, y = 0, w = 0, h = 0;
};

// A picture made of layers: "vignette BACKDROP | RECIPE @ X Y W H [*SCALE] [flip] | ...". The
// backdrop is a card (meadow, yard, field, water, night, paper); each layer draws an ordinary
// recipe into the box W x H, scaled and put at (X, Y), mirrored with "flip", at the frame
// "#INDEX/COUNT" of an animation's drawing. False when a layer names a recipe no drawer knows.
bool DrawVignette(cairo_t* cr, int width, int height, const std::string& spec);

// A comic page: the part's picture with an empty balloon or caption box under each text's
// rectangle (the game lays the texts over them).
struct ComixBalloon
{
    Box text;
    double angle = 0.0; // the sign of the last page is turned about the text's point
};
bool DrawComixPage(cairo_t* cr, int width, int height, int part, const std::vector<ComixBalloon>& balloons);

// A bonus game's hiding place: something of the scene that a hidden animal stands behind. The
// same hiding place is drawn into the background and cut out of the animal's picture.
enum class Cover
{
    Bush,
    Reeds,
    Hay,
    Rock,
    Stump,
    Fence,
    Flowers,
    Crates,
};

struct Hideout
{
    Cover kind = Cover::Bush;
    Box box;       // screen place of the cover's shape
    int seed = 0;  // the shape's details
    bool night = false;
};

// The scene's background (800 x 600) with every hiding place drawn into it.
void DrawBonusScene(cairo_t* cr, int width, int height, const std::string& scene, bool night, int seed,
                    const std::vector<Hideout>& hideouts);
// The shape of a hiding place alone, as a path (for cutting it out of an animal's picture).
void HideoutPath(cairo_t* cr, const Hideout& hideout);
// Darkens and blues a picture already drawn into the context, as the night scenes are.
void NightTint(cairo_t* cr, int width, int height);

} // namespace Art
