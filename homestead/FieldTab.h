// FieldTab: the small sign with a field's sowing price. It shows while the field is empty and
// for sale, plays once and fades out when the field is bought. Its field updates and draws it;
// the level never holds it in its lists.
#pragma once

#include "engine/core/gc.h"
#include "gameplay/LiveObject.h"

class Animation;
class Graphics;
class Level;

class FieldTab : public LiveObject
{
public:
    // The tab's top-left corner at (x, y), showing the picture.
    FieldTab(Level* level, float x, float y, gc<Animation> picture);
    ~FieldTab() override;

    // At rest on its first frame while for sale; after a purchase the picture plays once and
    // the tab fades out.
    void Update() override;
    // The price centred above the picture, and the picture, both at the tab's opacity.
    void Draw(Graphics* g) override;

    // Opacity of the tab and its text.
    float fade = 0.0f;
    // False while the field is for sale; true after a purchase.
    bool active = true;
    // The number shown: the field's sowing price.
    int price = 0;
};
