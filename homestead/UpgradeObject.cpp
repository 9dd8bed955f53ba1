/*
 * Draws the homestead's purchasable scenery, one small class per piece, at fixed screen
 * coordinates. The shared base keeps the owned and preview flags, fades the glow and asks the
 * level whether a pen has animals; each Draw combines those answers to choose a picture or none.
 * Pieces on the left reuse the pictures of the right side, mirrored.
 */
#include "homestead/UpgradeObject.h"

#include "engine/core/Matrix.h"
#include "engine/render/Graphics.h"
#include "game/resources/ResourceBinding.h"
#include "gameplay/Level.h"
#include "gameplay/ResourcePicture.h"
#include "homestead/CowCorral.h"
#include "homestead/SheepCorral.h"

#include <algorithm>

namespace
{

// The caller must pass a valid g, which is dereferenced without a test; a picture that is absent
// is skipped.
void DrawPlain(Graphics* g, Vesk::Image* image, float x, float y)
{
    if (Vesk::MemoryImage* picture = AsPicture(image))
        DrawImageAt(*g, picture, x, y);
}

// The whole picture flipped left to right, at its own size.
void DrawMirrored(Graphics* g, Vesk::Image* image, float x, float y)
{
    // The source rectangle is in fractions of the picture: it starts at the right edge, 1, and has
    // width -1, so it is read from right to left.
    if (Vesk::MemoryImage* picture = AsPicture(image))
        DrawImagePart(*g, picture, FRect(x, y, picture->mWidth, picture->mHeight), FRect(1.0, 0.0, -1.0, 1.0),
                      Color::White);
}

} // namespace

// Without a level both pen tests return false, so pieces that depend on a pen need the other
// constructor.
UpgradeObject::UpgradeObject() : LiveObject(nullptr, 0.0f, 0.0f) {}

UpgradeObject::UpgradeObject(Level* level) : LiveObject(level, 0.0f, 0.0f) {}

UpgradeObject::~UpgradeObject() = default;

void UpgradeObject::Update()
{
    // A glow of 1 is gone after about 100 updates and then stays at 0.
    Flash = std::max(Flash - 0.01f, 0.0f);
}

bool UpgradeObject::CowPenHasAnimals() const
{
    return Owner != nullptr && Owner->CowCorral && !Owner->CowCorral->IsEmpty();
}

bool UpgradeObject::SheepPenHasAnimals() const
{
    return Owner != nullptr && Owner->SheepCorral && !Owner->SheepCorral->IsEmpty();
}

void MainArea::Draw(Graphics* g)
{
    if (IsShown())
        DrawPlain(g, IMAGE_MAINSTUFF_MAINAREA, 224, 199);
}

void Tiles::Draw(Graphics* g)
{
    if (IsShown())
        DrawPlain(g, IMAGE_MAINSTUFF_TILE, 0, 191);
}

void Entrance::Draw(Graphics* g)
{
    if (IsShown())
        DrawPlain(g, IMAGE_MAINSTUFF_ENTRANCE, 570, 261);
}

void StoneVeg::Draw(Graphics* g)
{
    if (IsShown())
        DrawPlain(g, IMAGE_MAINSTUFF_STONEVEG, 503, 363);
}

void DownShelter::Draw(Graphics* g)
{
    if (IsShown())
        DrawPlain(g, IMAGE_MAINSTUFF_SHELTER_RIGHT_DOWN, 573, 323);
    else
        DrawPlain(g, IMAGE_RIGHT_SHELVE1_DOWN, 565, 311);
}

void RightGrass::Draw(Graphics* g)
{
    // Does not ask IsShown, so neither a purchase nor the preview affects this grass.
    DrawPlain(g, IMAGE_MAINSTUFF_SHELTER_GRASS, 564, 336);
}

void LeftGrass::Draw(Graphics* g)
{
    if (SheepPenHasAnimals())
        DrawMirrored(g, IMAGE_MAINSTUFF_SHELTER_GRASS, 0, 335);
}

void UpShelter::Draw(Graphics* g)
{
    if (IsShown())
        DrawPlain(g, IMAGE_MAINSTUFF_SHELTER_RIGHT_UP, 572, 233);
    else
        DrawPlain(g, IMAGE_RIGHT_SHELVE1_UP, 547, 225);
}

void CowDownShelter::Draw(Graphics* g)
{
    // An empty pen hides the shelter altogether, even when it is owned.
    if (!CowPenHasAnimals())
        return;
    if (IsShown())
        DrawMirrored(g, IMAGE_MAINSTUFF_SHELTER_RIGHT_DOWN, 0, 323);
    else
        DrawMirrored(g, IMAGE_RIGHT_SHELVE1_DOWN, Position.x, Position.y);
}

void CowUpShelter::Draw(Graphics* g)
{
    if (!CowPenHasAnimals())
        return;
    if (IsShown())
        DrawMirrored(g, IMAGE_MAINSTUFF_SHELTER_RIGHT_UP, 0, 233);
    else
        DrawMirrored(g, IMAGE_RIGHT_SHELVE1_UP, Position.x, Position.y);
}

void DownFlowersShelter::Draw(Graphics* g)
{
    if (!IsShown())
        return;
    // The right-hand box needs no animals; only the mirrored copy on the left depends on the cow
    // pen.
    DrawPlain(g, IMAGE_MAINSTUFF_FLOWERS_DOWN, 581, 321);
    if (CowPenHasAnimals())
        DrawMirrored(g, IMAGE_MAINSTUFF_FLOWERS_DOWN, 0, 321);
}

void UpFlowersShelter::Draw(Graphics* g)
{
    if (!IsShown())
        return;
    DrawPlain(g, IMAGE_MAINSTUFF_FLOWERS_UP, 577, 230);
    if (CowPenHasAnimals())
        DrawMirrored(g, IMAGE_MAINSTUFF_FLOWERS_UP, 0, 230);
}
