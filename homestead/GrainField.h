// GrainField: the field whose grain feeds the geese at their feeding pan; the player buys it
// as "grainfield".
#pragma once

#include "homestead/Field.h"

class GrainField : public Field
{
public:
    explicit GrainField(Level* level);

    // A Grain at the field's crop position.
    gc<HandObject*> CreateCrop() override;
    FPoint* GetWorkPoint(FPoint* out, int n) override;
    FPoint* GetAltPoint(FPoint* out, int n) override;
    Vesk::Image* GetStageImage(int n) override;
    FPoint* GetStageImageOffset(FPoint* out, int n) override;
};
