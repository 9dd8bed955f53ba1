// LessByThirdFloat: the order of the (row, column, distance) records the buildings' deformation
// mesh sorts nearest first.
#pragma once

struct RowColumnDistance
{
    int row = 0;
    int column = 0;
    float distance = 0.0f;
};

// a's distance below b's; false when they are equal or either is not a number, so that such
// records never move ahead of others.
bool LessByThirdFloat(const RowColumnDistance& a, const RowColumnDistance& b);
