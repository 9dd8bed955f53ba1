// TextRecord: one entry of the string table: the text and the small placement adjustment
// (offsets and a font-size step) that the localisers may give each entry. MarketText: the two
// texts of a shop item.
#pragma once

#include "engine/core/FRect.h"
#include "engine/core/Matrix.h"
#include "engine/core/String.h"
#include "engine/core/gc.h"

class Font;
class Graphics;

// Measuring and drawing apply the record's adjustment: the size step for the length of the call
// (the font's size is the same afterwards), the offsets to every position.
struct TextRecord
{
    // The rectangle the text takes laid out at (0, 0), offsets not applied; nothing is drawn.
    FRect Measure(const gc<Font>& font) const;
    // The rectangle the text takes laid out at (x + record x, y + record y); nothing is drawn.
    FRect MeasureAt(float x, float y, const gc<Font>& font) const;
    // The bounds DrawInRect would give the text with these flags in the rectangle (moved by the
    // offsets); nothing is drawn. What a screen measures to tell whether a text fits its place.
    FRect MeasureInRect(int flags, const FRect& rect, const gc<Font>& font) const;
    // The text laid out in the rectangle moved by the offsets (its size kept), by the layout
    // flags (kText...) and under the transform. A null font draws nothing.
    void DrawInRect(Graphics& g, int flags, const Matrix& m, const FRect& rect, const gc<Font>& font) const;
    // One line with its top-left corner at (x, y) plus the offsets.
    void DrawAtPoint(Graphics& g, float x, float y, const Matrix& m, const gc<Font>& font) const;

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
