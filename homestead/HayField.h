// HayField: the field whose hay feeds the cows at their feeding pan; the player buys it
// as "hayfield".
#pragma once

#include "homestead/Field.h"

class HayField : public Field
{
public:
    explicit HayField(Level* level);

    // A Hay at the field's crop position.
    gc<HandObject*> CreateCrop() override;
    FPoint* GetWorkPoint(FPoint* out, int n) override;
    FPoint* GetAltPoint(FPoint* out, int n) override;
    // The bare ground always, the haystack over it while the field stands, a little higher
    // than the picture's own offset.
    void Draw(Graphics* g) override;
};
