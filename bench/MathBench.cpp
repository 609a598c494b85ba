#include "math/BoundingSphere.h"
#include "math/Curve.h"
#include "math/Frustum.h"
#include "math/Matrix.h"
#include "math/Quaternion.h"

#include <benchmark/benchmark.h>

using namespace tessera;

namespace
{

Matrix sampleTransform()
{
    Matrix m;
    Matrix::createTranslation(1, 2, 3, &m);
    m.rotate(Vector3(1, 2, 3), 0.7f);
    m.scale(1.5f, 0.5f, 2.0f);
    return m;
}

void MatrixMultiply(benchmark::State& state)
{
    const Matrix a = sampleTransform();
    Matrix b = sampleTransform();
    b.transpose();
    Matrix dst;
    for (auto _ : state)
    {
        Matrix::multiply(a, b, &dst);
        benchmark::DoNotOptimize(dst);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(MatrixMultiply);

void MatrixTransformPoint(benchmark::State& state)
{
    const Matrix m = sampleTransform();
    Vector3 point(1, 2, 3);
    for (auto _ : state)
    {
        m.transformPoint(&point);
        benchmark::DoNotOptimize(point);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(MatrixTransformPoint);

void QuaternionSlerp(benchmark::State& state)
{
    const Quaternion a(Vector3(0, 1, 0), 0.3f);
    const Quaternion b(Vector3(1, 1, 0), 2.1f);
    Quaternion dst;
    float t = 0.1f;
    for (auto _ : state)
    {
        Quaternion::slerp(a, b, t, &dst);
        benchmark::DoNotOptimize(dst);
        t = t > 0.9f ? 0.1f : t + 0.01f;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(QuaternionSlerp);

void FrustumSphereTest(benchmark::State& state)
{
    Matrix projection;
    Matrix::createPerspective(60.0f, 1.5f, 0.1f, 100.0f, &projection);
    Matrix view;
    Matrix::createLookAt(Vector3(0, 5, 10), Vector3::zero(), Vector3::unitY(), &view);
    const Frustum frustum(projection * view);
    BoundingSphere spheres[64];
    for (int i = 0; i < 64; ++i)
    {
        spheres[i].set(Vector3(static_cast<float>(i % 8) * 4 - 16, 0, static_cast<float>(i / 8) * 4 - 16), 1.5f);
    }
    int index = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(frustum.intersects(spheres[index]));
        index = (index + 1) & 63;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(FrustumSphereTest);

/** A rotation channel: translation, quaternion and scale over sixteen keys. */
void CurveEvaluate(benchmark::State& state)
{
    const auto type = static_cast<Curve::InterpolationType>(state.range(0));
    const unsigned int points = 16;
    Curve* curve = Curve::create(points, 10);
    curve->setQuaternionOffset(3);
    for (unsigned int i = 0; i < points; ++i)
    {
        const Quaternion rotation(Vector3(0, 1, 0), 0.3f * static_cast<float>(i));
        const float value[10] = {static_cast<float>(i), 0, 1, rotation.x, rotation.y, rotation.z, rotation.w, 1, 1, 1};
        curve->setPoint(i, static_cast<float>(i) / (points - 1), value, type);
    }
    float dst[10];
    float time = 0.0f;
    for (auto _ : state)
    {
        curve->evaluate(time, dst);
        benchmark::DoNotOptimize(dst);
        time = time > 0.99f ? 0.005f : time + 0.0137f;
    }
    state.SetItemsProcessed(state.iterations());
    curve->release();
}
BENCHMARK(CurveEvaluate)->Arg(Curve::LINEAR)->Arg(Curve::SMOOTH)->Arg(Curve::BEZIER)->Arg(Curve::BOUNCE_OUT);

} // namespace
