// The 2D transform that avoids matrix products while it stays simple.
#include "graphics/base/Transform.h"

namespace Vesk
{

void Transform::CalcMatrix()
{
    if (!mNeedCalcMatrix)
        return;
    mNeedCalcMatrix = false;
    mMatrix.LoadIdentity();
    if (mHaveScale)
    {
        mMatrix.m[0][0] = mScaleX;
        mMatrix.m[1][1] = mScaleY;
    }
    else if (mHaveRot)
    {
        mMatrix.Rotate(mRot);
    }
}

void Transform::MakeComplex()
{
    if (mComplex)
        return;
    mComplex = true;
    CalcMatrix();
}

void Transform::Rotate(float angle)
{
    if (!mComplex && mHaveScale)
        MakeComplex();
    if (mComplex)
    {
        mMatrix.Rotate(angle);
        return;
    }
    mRot += angle;
    mHaveRot = true;
    mNeedCalcMatrix = true;
}

void Transform::Scale(float sx, float sy)
{
    // A negative x factor stays simple only when it makes the recorded x scale exactly -1,
    // a mirror.
    if (!mComplex && (mHaveRot || sy < 0.0f || (sx < 0.0f && mScaleX * sx != -1.0f)))
        MakeComplex();
    if (mComplex)
    {
        mMatrix.Scale(sx, sy);
        return;
    }
    mScaleX *= sx;
    mScaleY *= sy;
    mHaveScale = true;
    mNeedCalcMatrix = true;
}

const Matrix3& Transform::GetMatrix()
{
    CalcMatrix();
    return mMatrix;
}

} // namespace Vesk
