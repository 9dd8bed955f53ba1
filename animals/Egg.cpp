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
    // An egg left lying spoils once its ring has filled.
    OnField = true;
}

void Egg::GetPickupAction(ObjectAction* out) const
{
    if (out == nullptr)
        return;
    out->x = Position.x;
    out->y = Position.y + kPickupBelow;
    out->target = const_cast<Egg*>(this);
    out->action = 1;
}
