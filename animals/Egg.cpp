#include "animals/Egg.h"

#include "gameplay/ObjectAction.h"

namespace
{
// The girl picks an egg up standing this far below it.
constexpr float kPickupBelow = 10.0f;
} // namespace

Egg::Egg(Level* level, int nestIndex, float x, float y, LiveObject* layer)
    : HandObject(level, x, y), nest(nestIndex), Layer(layer)
{
    MarkClass(ObjectClass::Egg);
    // An egg left lying spoils once its ring has filled.
    OnField = true;
}

void GetGroundPickupAction(LiveObject* good, ObjectAction* out)
{
    if (out == nullptr || good == nullptr)
        return;
    out->x = good->Position.x;
    out->y = good->Position.y + kPickupBelow;
    out->target = good;
    out->action = 1;
}

void Egg::GetPickupAction(ObjectAction* out) const
{
    GetGroundPickupAction(const_cast<Egg*>(this), out);
}
