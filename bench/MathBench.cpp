// Costs of the math library: products, point transforms, slerp, culling and curves; and the
// point transform and the matrix operators against the same arithmetic written inline here.
#include "Interleaved.h"
#include "math/BoundingSphere.h"
#include "math/Curve.h"
#include "math/Frustum.h"
#include "math/Matrix.h"
#include "math/Quaternion.h"

#include <benchmark/benchmark.h>

#include <vector>

using namespace tessera;

namespace
{

// Combines a translation, a rotation by 0.7 about the axis (1, 2, 3) as given, and the non-uniform
// scale (1.5, 0.5, 2), so that the benchmarks work on a general affine matrix rather than an
// identity or a pure translation.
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
    // Transposing the copy makes the two operands differ, so the product is not a matrix times
    // itself.
    b.transpose();
    Matrix dst;
    for (auto _ : state)
    {
        Matrix::multiply(a, b, &dst);
        // The inputs never change, so DoNotOptimize keeps dst live and ClobberMemory forces its
        // store; without them the compiler could hoist or drop the repeated multiply.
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
        // The point is transformed in place, so each pass feeds on the last one's result and the
        // call cannot be hoisted out of the loop.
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
    // t sweeps 0.1, 0.11, … and wraps to 0.1 once it passes 0.9, so slerp sees about 81 different
    // fractions rather than one constant.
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
    // The frustum is taken from the combined view-projection, with the eye at (0, 5, 10) looking
    // at the origin.
    const Frustum frustum(projection * view);
    // The spheres form an 8×8 grid on y = 0 with x and z running from -16 to 12 in steps of 4; for
    // example i = 9 gives x = 1·4 − 16 = −12 and z = 1·4 − 16 = −12, with radius 1.5.
    BoundingSphere spheres[64];
    for (int i = 0; i < 64; ++i)
    {
        spheres[i].set(Vector3(static_cast<float>(i % 8) * 4 - 16, 0, static_cast<float>(i / 8) * 4 - 16), 1.5f);
    }
    int index = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(frustum.intersects(spheres[index]));
        // Because 64 is a power of two, the mask wraps the index over 0..63 just as % 64 would,
        // cycling through every sphere.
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
    // Components 3 to 6 of every 10-float key are the quaternion x, y, z and w, as laid out in
    // value below; 0 to 2 are translation and 7 to 9 are scale.
    curve->setQuaternionOffset(3);
    for (unsigned int i = 0; i < points; ++i)
    {
        const Quaternion rotation(Vector3(0, 1, 0), 0.3f * static_cast<float>(i));
        const float value[10] = {static_cast<float>(i), 0, 1, rotation.x, rotation.y, rotation.z, rotation.w, 1, 1, 1};
        // Key times are spaced evenly from 0 to 1 as i/15; for example key 3 falls at 0.2.
        curve->setPoint(i, static_cast<float>(i) / (points - 1), value, type);
    }
    float dst[10];
    float time = 0.0f;
    for (auto _ : state)
    {
        curve->evaluate(time, dst);
        benchmark::DoNotOptimize(dst);
        // Time advances by 0.0137 and, once past 0.99, restarts at 0.005, so successive passes
        // land at different places between keys.
        time = time > 0.99f ? 0.005f : time + 0.0137f;
    }
    state.SetItemsProcessed(state.iterations());
    // The curve comes from create, so it is released only after timing ends.
    curve->release();
}
BENCHMARK(CurveEvaluate)->Arg(Curve::LINEAR)->Arg(Curve::SMOOTH)->Arg(Curve::BEZIER)->Arg(Curve::BOUNCE_OUT);

// --- the engine against plain inline arithmetic ------------------------------------------------

constexpr int BATCH = 4096;

// Sixteen floats in the order plainTransformPoint and plainMultiply index them: column-major, with
// the translation at 12, 13 and 14.
struct PlainMatrix
{
    float m[16];
};

struct PlainPoint
{
    float x, y, z;
};

inline void plainTransformPoint(const PlainMatrix& a, PlainPoint* p)
{
    // The coordinates are copied first because p->x is overwritten before y and z are used.
    const float x = p->x, y = p->y, z = p->z;
    p->x = x * a.m[0] + y * a.m[4] + z * a.m[8] + a.m[12];
    p->y = x * a.m[1] + y * a.m[5] + z * a.m[9] + a.m[13];
    p->z = x * a.m[2] + y * a.m[6] + z * a.m[10] + a.m[14];
}

// Element (row, column) is the sum over k of a[k·4 + row] · b[column·4 + k], which is the
// column-major product a·b.
inline PlainMatrix plainMultiply(const PlainMatrix& a, const PlainMatrix& b)
{
    PlainMatrix r;
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 4; ++row)
            r.m[column * 4 + row] = a.m[row] * b.m[column * 4] + a.m[4 + row] * b.m[column * 4 + 1] +
                                    a.m[8 + row] * b.m[column * 4 + 2] + a.m[12 + row] * b.m[column * 4 + 3];
    return r;
}

inline PlainMatrix plainAdd(const PlainMatrix& a, const PlainMatrix& b)
{
    PlainMatrix r;
    for (int i = 0; i < 16; ++i)
        r.m[i] = a.m[i] + b.m[i];
    return r;
}

// The matrix is copied element by element from Matrix's m array in the same order, so both sides
// start from identical numbers.
PlainMatrix plain(const Matrix& m)
{
    PlainMatrix p;
    for (int i = 0; i < 16; ++i)
        p.m[i] = m.m[i];
    return p;
}

/** Points through one matrix, a batch at a time. */
void TransformPointAgainstInline(benchmark::State& state)
{
    const Matrix m = sampleTransform();
    const PlainMatrix pm = plain(m);
    std::vector<Vector3> points(BATCH);
    std::vector<PlainPoint> plainPoints(BATCH);
    for (int i = 0; i < BATCH; ++i)
    {
        // Both point sets start from the same coordinates, for example i = 20 gives (7, 6, 0);
        // each set is transformed in place, so later runs work on the results of earlier ones on
        // both sides alike.
        points[i].set(static_cast<float>(i % 13), static_cast<float>(i % 7), static_cast<float>(i % 5));
        plainPoints[i] = {points[i].x, points[i].y, points[i].z};
    }
    bench::interleave(
        state, "Matrix::transformPoint of 4,096 points",
        [&]
        {
            for (Vector3& point : points)
                m.transformPoint(&point);
            benchmark::DoNotOptimize(points.data());
            benchmark::ClobberMemory();
        },
        [&]
        {
            for (PlainPoint& point : plainPoints)
                plainTransformPoint(pm, &point);
            benchmark::DoNotOptimize(plainPoints.data());
            benchmark::ClobberMemory();
        });
}
BENCHMARK(TransformPointAgainstInline)->Iterations(2000);

/** A chain of products and sums through the operators, as code that composes transforms writes them. */
void MatrixOperatorsAgainstInline(benchmark::State& state)
{
    std::vector<Matrix> matrices(BATCH);
    std::vector<PlainMatrix> plainMatrices(BATCH);
    for (int i = 0; i < BATCH; ++i)
    {
        Matrix::createTranslation(static_cast<float>(i % 3), 1, 2, &matrices[i]);
        matrices[i].rotateY(0.001f * static_cast<float>(i));
        plainMatrices[i] = plain(matrices[i]);
    }
    Matrix result;
    // The plain result starts as a copy of a default-constructed Matrix.
    PlainMatrix plainResult = plain(result);
    bench::interleave(
        state, "Matrix operators * and + over 4,096 matrices",
        [&]
        {
            Matrix acc;
            // The loop forms 4,095 products of neighbouring matrices and adds each one to the
            // running sum.
            for (int i = 0; i + 1 < BATCH; ++i)
                acc = matrices[i] * matrices[i + 1] + acc;
            result = acc;
            benchmark::DoNotOptimize(result);
        },
        [&]
        {
            // The plain sum starts from Matrix::identity() converted to the plain form.
            PlainMatrix acc = plain(Matrix::identity());
            for (int i = 0; i + 1 < BATCH; ++i)
                acc = plainAdd(plainMultiply(plainMatrices[i], plainMatrices[i + 1]), acc);
            plainResult = acc;
            benchmark::DoNotOptimize(plainResult);
        });
}
BENCHMARK(MatrixOperatorsAgainstInline)->Iterations(500);

} // namespace
