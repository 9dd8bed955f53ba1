// The control base: hover from the owner's pointer, the rectangle's hit test.
#include "game/ui/GUIObject.h"

#include "game/ui/GameWidget.h"

GUIObject::GUIObject(GameWidget* controlOwner) : owner(controlOwner) {}

void GUIObject::Update()
{
    hover = owner != nullptr && rect.Contains(owner->pointerX, owner->pointerY);
}

bool GUIObject::HitTest(float x, float y)
{
    return rect.Contains(x, y);
}
