// Cloud: a drifting decoration of the loading screen and the main menu, a picture that bobs up
// and down around its place. The screens that own clouds move them and step their phase.
#pragma once

class Graphics;

namespace Vesk
{
class Image;
}

struct Cloud
{
    // A new cloud with a random picture among the four cloud pictures (the first and the last
    // half as likely as the middle two, by the rounding of the random draw), a random height
    // of 5 to 20 and a random phase, at x 0.
    static Cloud Random();

    // The whole picture in its own pixel size at (x, y + 10 sin(phase)), the phase in radians.
    void Draw(Graphics* g) const;

    Vesk::Image* image = nullptr; // a resource's picture, not owned
    float phase = 0.0f;
    float x = 0.0f;
    float y = 0.0f;
};
