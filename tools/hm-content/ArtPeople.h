// The three people of the homestead drawn as one figure with pose parameters: the girl, Grand
// the grandfather and Marta. A figure is drawn in its own unit space (the girl is 40 x 92
// units) scaled into the frame with the feet on the bottom edge; left-facing views are drawn
// and the engine mirrors them for the right.
#pragma once

#include "tools/hm-content/ArtBase.h"

namespace Art
{

enum class Person
{
    Girl,
    Grand,
    Marta
};

enum class View
{
    Back,
    BackLeft,
    Left,
    FrontLeft,
    Front
};

enum class Hold
{
    None,
    Bucket,
    Pumpkin,
    Hoe,
    Spray,
    Scissors,
    Razor,
    Basket,
    Scythe,
    Hay,
    Seedling
};

struct Pose
{
    View view = View::Front;
    double walk = -1;    // phase 0..1 of a step cycle, or -1 standing
    double blink = 0;    // 0 open .. 1 closed
    double headTilt = 0; // radians
    double headTurn = 0; // -1 .. 1 sideways look
    double bob = 0;      // whole figure up (units)
    double armLeft = 0;  // swing of the left arm (radians, forwards positive)
    double armRight = 0;
    bool arms = true; // false: body only, the hands are separate layers
    bool body = true; // false: only the arms (hand layers)
    bool leftArm = true, rightArm = true;
    Hold holdLeft = Hold::None, holdRight = Hold::None;
    double toolAngle = 0; // how a held tool is turned
    bool sitting = false;
    double mouth = 0; // 0 closed .. 1 open
    double footLift = 0;
};

// Unit size of a person: width and height of the standing figure.
void PersonSize(Person who, double& w, double& h);

// Draws the figure with its feet at (x, y) scaled by s.
void DrawPerson(cairo_t* cr, Person who, const Pose& pose, double x, double y, double s);

// Where the eyes of a front-facing figure lie relative to its feet, in units.
void EyeCentres(Person who, double& lx, double& rx, double& y, double& r);

} // namespace Art
