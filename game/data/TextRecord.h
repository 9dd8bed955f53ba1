// TextRecord: one entry of the string table: the text and the small placement adjustment
// (offsets and a font-size step) that the localisers may give each entry. MarketText: the two
// texts of a shop item.
#pragma once

#include "engine/core/String.h"

struct TextRecord
{
    // The key as read, upper-cased (numbered and market entries keep their prefix).
    String id;
    String text;
    // Pixels added to every position at which the text is drawn or measured.
    int x = 0;
    int y = 0;
    // Added to the font's size while the text is drawn or measured; 0 leaves it alone.
    int size = 0;
};

struct MarketText
{
    TextRecord name;
    TextRecord description;
};
