// The engine's matrix product and point transform: every image draw composes transforms and
// every vertex of the standard shader goes through the transform.
#include "engine/core/Matrix.h"

#include <benchmark/benchmark.h>

namespace
{

void MatrixProduct(benchmark::State& state)
{
    Matrix a = Matrix::Transform2D({400, 300, 0}, Matrix::RotationZ(0.3f) * Matrix::Scaling(1.5f));
    Matrix b = Matrix::Orthographic(800, -600, 1, 100) * Matrix::Translation(-1, 1, 0);
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(a);
        benchmark::DoNotOptimize(b);
        Matrix c = a * b;
        benchmark::DoNotOptimize(c);
    }
}
BENCHMARK(MatrixProduct);

void TransformPoints(benchmark::State& state)
{
    Matrix m = Matrix::Transform2D({400, 300, 0}, Matrix::RotationZ(0.3f)) *
               Matrix::Orthographic(800, -600, 1, 100) * Matrix::Translation(-1, 1, 0);
    Vector3 points[300];
    for (int i = 0; i < 300; ++i)
        points[i] = Vector3(static_cast<float>(i), static_cast<float>(i * 2 % 600), 0);
    for (auto _ : state)
    {
        for (const Vector3& p : points)
        {
            Vector3 q = TransformCoord(p, m);
            benchmark::DoNotOptimize(q);
        }
    }
    state.SetItemsProcessed(state.iterations() * 300);
}
BENCHMARK(TransformPoints);

} // namespace
