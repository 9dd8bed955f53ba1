// CloverField: the field whose clover feeds the sheep at their feeding pan; the player buys it
// as "cloverfield".
#pragma once

#include "homestead/Field.h"

class CloverField : public Field
{
public:
    explicit CloverField(Level* level);

    // A Clover at the field's crop position.
    gc<HandObject*> CreateCrop() override;
    FPoint* GetWorkPoint(FPoint* out, int n) override;
    FPoint* GetAltPoint(FPoint* out, int n) override;
    Vesk::Image* GetStageImage(int n) override;
    FPoint* GetStageImageOffset(FPoint* out, int n) override;
};
