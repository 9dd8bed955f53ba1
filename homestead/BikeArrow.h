// BikeArrow: the arrow beside the delivery vehicle that sends it off. It shows only while the
// vehicle is parked; hovered it cycles its pointing frames, and after the pointer leaves it
// runs the cycle to its end and rests on its first frame.
#pragma once

#include "gameplay/LiveObject.h"

class Graphics;
class Level;

class BikeArrow : public LiveObject
{
public:
    explicit BikeArrow(Level* level);
    ~BikeArrow() override;

    // The frame cycle (no walking).
    void Update() override;
    // Only while the vehicle is parked.
    void Draw(Graphics* g) override;
    // Sends a parked vehicle off.
    void OnClick() override;

    // Updates into the current cycle; the frame shown is this over the delay, plus one.
    int Counter = 0;

private:
    bool VehicleParked() const;
};
