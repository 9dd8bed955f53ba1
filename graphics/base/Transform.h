// A 2D transform built from rotations and scales. While it stays a pure rotation or a pure
// scale (a mirror on x included) it only records the angle or the factors and builds its matrix
// on demand; the first mix of the two makes it complex, and from then on every operation
// multiplies into the matrix.
#pragma once

#include "graphics/base/Matrix3.h"

namespace Vesk
{

class Transform
{
public:
    Transform() = default;

    void Rotate(float angle);
    void Scale(float sx, float sy);
    // The current matrix, brought up to date first.
    const Matrix3& GetMatrix();

protected:
    void CalcMatrix();
    void MakeComplex();

private:
    Matrix3 mMatrix;
    bool mNeedCalcMatrix = true;
    bool mComplex = false;
    bool mHaveRot = false;
    bool mHaveScale = false;
    float mScaleX = 1.0f;
    float mScaleY = 1.0f;
    float mRot = 0.0f;
};

} // namespace Vesk
