// The upper area's feed fields with the girl between them: while she walks along the building
// row she is drawn in the gap between the fields that her position gives, so that the fields in
// front of her cover her and those behind her do not.
#include "gameplay/Level.h"

#include "gameplay/Girl.h"

namespace
{

// Above this line she is behind every field.
constexpr float kBehindFieldsY = 150.0f;
// The fields' sides: outside them she is in front of all three; between them she stands in front
// of the clover field, or in front of the grain field, or behind it again on its right.
constexpr float kFieldsLeftX = 275.0f;
constexpr float kFieldsRightX = 490.0f;
constexpr float kCloverRightX = 380.0f;
constexpr float kGrainRightX = 450.0f;

} // namespace

int Level::GirlFieldOrder() const
{
    if (!Girl || !Girl->OnGraph)
        return -1;
    float x = Girl->Position.x;
    float y = Girl->Position.y;
    if (y < kBehindFieldsY)
        return 0;
    if (x < kFieldsLeftX || x > kFieldsRightX)
        return 3;
    if (x < kCloverRightX)
        return 1;
    if (x < kGrainRightX)
        return 2;
    return 0;
}

void Level::DrawGirlInFieldGap(Graphics& g, int gap)
{
    if (!ShopPreview && Girl && GirlFieldOrder() == gap)
        Girl->Draw(&g);
}
