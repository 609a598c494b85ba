#include "courses/CourseGround.h"

#include "bundle/Palette.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>
#include <utility>

namespace tessera
{
namespace courses
{

namespace
{

using bundle::Colour;
using bundle::mix;
using bundle::putU32;
using bundle::Random;
using bundle::rgb;

/** Heights of the layers over the ground: each covers the one below, all under the race's lines. */
const double RUN_OFF_HEIGHT = 0.01;
const double ROAD_HEIGHT = 0.02;
const double STRIPE_HEIGHT = 0.025;
const double KERB_HEIGHT = 0.03;
const double FINISH_HEIGHT = 0.04;
/** The longest piece of road: kerbs in bends change colour, and stripes cross the road, by pieces. */
const double PIECE = 2;
/** Every this many pieces the road has a stripe of its other tone. */
const int STRIPE_EVERY = 4;
/** A bend at a point of the line larger than this (radians) gives its segments two-colour kerbs. */
const double BEND = 5 * 3.14159265358979323846 / 180;

/**
 * Flat faces facing up: quads in vertex colours gathered into the mesh's first part, and one
 * textured rectangle at the ground into its second. The layers are written from the top down:
 * the camera is always above the floor, so the layer that shows is drawn first and the depth test
 * turns away the layers under it before their pixels are coloured, where drawing them from the
 * ground up would colour each pixel of the road three or four times.
 */
class FloorBuilder
{
public:
    /** A convex quadrilateral at height z, turned to face up. */
    void quad(std::array<Point, 4> corners, double z, Colour colour)
    {
        double area = 0;
        for (std::size_t i = 0; i < 4; ++i)
        {
            const Point& a = corners[i];
            const Point& b = corners[(i + 1) % 4];
            area += a.x * b.y - b.x * a.y;
        }
        if (std::fabs(area) < 1e-9)
            return; // a piece folded flat on the inside of a bend covers nothing
        if (area < 0)
            std::reverse(corners.begin(), corners.end());
        if ((_quads.size() + 2) * 4 > 65535)
            throw std::logic_error("a floor too large for 16-bit indices");
        _quads.push_back({corners, z, colour});
    }

    /**
     * The one textured quad of the floor, at z = 0, drawn as the mesh's second part after every
     * layer over it: `texture` runs from (0, 0) at `min` to (1, 1) at `max`.
     */
    void texturedRectangle(Point min, Point max) { _textured = {min, max}; }

    bundle::Mesh mesh() const
    {
        // Pieces of one layer keep the order they were laid in, as overlapping pieces (folds on
        // the inside of a bend) show the first one drawn.
        std::vector<Quad> quads = _quads;
        std::stable_sort(quads.begin(), quads.end(), [](const Quad& a, const Quad& b) { return a.z > b.z; });
        bundle::Mesh mesh;
        mesh.format = {{bundle::POSITION, 3}, {bundle::NORMAL, 3}, {bundle::COLOR, 3}, {bundle::TEXCOORD0, 2}};
        const auto add = [&mesh](bundle::MeshPart& part, const std::array<Point, 4>& corners, double z,
                                 const Colour& colour, const std::array<Point, 4>& texture)
        {
            const std::uint32_t first = static_cast<std::uint32_t>(mesh.vertices.size() / VERTEX_FLOATS);
            for (std::size_t i = 0; i < 4; ++i)
                for (double v : {corners[i].x, corners[i].y, z, 0.0, 0.0, 1.0, colour.r, colour.g, colour.b,
                                 texture[i].x, texture[i].y})
                    mesh.vertices.push_back(static_cast<float>(v));
            for (std::uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u})
                part.indices.push_back(first + i);
        };
        bundle::MeshPart layers;
        for (const Quad& quad : quads)
            add(layers, quad.corners, quad.z, quad.colour, {});
        bundle::MeshPart textured;
        const auto& [min, max] = _textured;
        add(textured, {{min, {max.x, min.y}, max, {min.x, max.y}}}, 0, Colour(), {{{0, 0}, {1, 0}, {1, 1}, {0, 1}}});
        mesh.parts = {layers, textured};
        mesh.computeBounds();
        return mesh;
    }

private:
    struct Quad
    {
        std::array<Point, 4> corners;
        double z;
        Colour colour;
    };

    static constexpr std::size_t VERTEX_FLOATS = 11;

    std::vector<Quad> _quads;
    std::pair<Point, Point> _textured;
};

/** The checker: 8-tile squares, 45 across (x) and 40 deep (y), centred on the origin. */
const double SQUARE = 8;
const int COLUMNS = 45;
const int ROWS = 40;
const double HALF_WIDTH = SQUARE * COLUMNS / 2;
const double HALF_HEIGHT = SQUARE * ROWS / 2;

/**
 * The checker's rectangle, drawn with the checker texture (one texel a square), then a plain
 * border out to the sky dome.
 */
void checker(FloorBuilder& floor, const GroundStyle& style)
{
    floor.texturedRectangle({-HALF_WIDTH, -HALF_HEIGHT}, {HALF_WIDTH, HALF_HEIGHT});
    const Colour far = rgb(style.far);
    const double edge = 620;
    const std::array<std::array<double, 4>, 4> border = {{{-edge, -edge, edge, -HALF_HEIGHT},
                                                          {-edge, HALF_HEIGHT, edge, edge},
                                                          {-edge, -HALF_HEIGHT, -HALF_WIDTH, HALF_HEIGHT},
                                                          {HALF_WIDTH, -HALF_HEIGHT, edge, HALF_HEIGHT}}};
    for (const auto& [x0, y0, x1, y1] : border)
        floor.quad({{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}}, 0, far);
}

/**
 * The road round the closed loop of the line: for every point, the unit direction of the
 * segment leaving it and the mitred offset to its left (one tile beside both segments meeting
 * there), so that the bands beside the line join without gaps.
 */
struct Loop
{
    std::vector<Point> points;
    std::vector<Point> directions;
    std::vector<Point> mitres;
    std::vector<double> turns;

    explicit Loop(const std::vector<Point>& line)
    {
        for (const Point& p : line)
            if (points.empty() || length(p - points.back()) > 1e-9)
                points.push_back(p);
        while (points.size() > 1 && length(points.front() - points.back()) < 1e-9)
            points.pop_back();
        const std::size_t n = points.size();
        if (n < 3)
            throw std::logic_error("a course line of fewer than three points");
        for (std::size_t i = 0; i < n; ++i)
            directions.push_back(unit(points[(i + 1) % n] - points[i]));
        for (std::size_t i = 0; i < n; ++i)
        {
            const Point in = directions[(i + n - 1) % n];
            const Point out = directions[i];
            const Point sum = left(in) + left(out);
            const Point mitre = length(sum) < 1e-9 ? left(out) : unit(sum);
            // Never more than twice as far out as a side: a sharp point would throw the road wide.
            mitres.push_back(mitre * std::min(2.0, 1 / std::max(0.5, dot(mitre, left(out)))));
            turns.push_back(std::fabs(std::atan2(in.x * out.y - in.y * out.x, dot(in, out))));
        }
    }

    std::size_t size() const { return points.size(); }
};

void road(FloorBuilder& floor, const Loop& loop, const GroundStyle& style)
{
    const std::size_t n = loop.size();
    int piece = 0;
    for (std::size_t i = 0; i < n; ++i)
    {
        const std::size_t j = (i + 1) % n;
        const Point a = loop.points[i];
        const Point b = loop.points[j];
        // A band from `inner` to `outer` tiles to the left of the line (negative: to its right),
        // between the fractions t0 and t1 of the segment.
        auto band = [&](double t0, double t1, double inner, double outer, double z, Colour colour)
        {
            const Point p0 = a + (b - a) * t0;
            const Point p1 = a + (b - a) * t1;
            const Point m0 = loop.mitres[i] * (1 - t0) + loop.mitres[j] * t0;
            const Point m1 = loop.mitres[i] * (1 - t1) + loop.mitres[j] * t1;
            floor.quad({{p0 + m0 * inner, p1 + m1 * inner, p1 + m1 * outer, p0 + m0 * outer}}, z, colour);
        };
        band(0, 1, -RUN_OFF_OUTSIDE, RUN_OFF_OUTSIDE, RUN_OFF_HEIGHT, rgb(style.runOff));
        band(0, 1, -ROAD_HALF_WIDTH, ROAD_HALF_WIDTH, ROAD_HEIGHT, rgb(style.road));
        const bool bend = loop.turns[i] > BEND || loop.turns[j] > BEND;
        if (!bend)
        {
            band(0, 1, ROAD_HALF_WIDTH, KERB_OUTSIDE, KERB_HEIGHT, rgb(style.edge));
            band(0, 1, -KERB_OUTSIDE, -ROAD_HALF_WIDTH, KERB_HEIGHT, rgb(style.edge));
        }
        const int pieces = static_cast<int>(std::ceil(length(b - a) / PIECE - 1e-9));
        for (int k = 0; k < pieces; ++k, ++piece)
        {
            const double t0 = static_cast<double>(k) / pieces;
            const double t1 = static_cast<double>(k + 1) / pieces;
            if (piece % STRIPE_EVERY == 0)
                band(t0, t1, -ROAD_HALF_WIDTH, ROAD_HALF_WIDTH, STRIPE_HEIGHT, rgb(style.roadStripe));
            if (bend)
            {
                const Colour kerb = rgb(piece % 2 == 0 ? style.kerb : style.edge);
                band(t0, t1, ROAD_HALF_WIDTH, KERB_OUTSIDE, KERB_HEIGHT, kerb);
                band(t0, t1, -KERB_OUTSIDE, -ROAD_HALF_WIDTH, KERB_HEIGHT, kerb);
            }
        }
    }
}

/** Two rows of black and white squares across the road under the gate, the gate's way round. */
void finishLine(FloorBuilder& floor, const Loop& loop, Point gate)
{
    // The line closes from its last point, the gate, to its first, along the home straight.
    const Point along = loop.directions[loop.size() - 1];
    const Point across = left(along);
    const int columns = static_cast<int>(std::lround(2 * ROAD_HALF_WIDTH));
    const double side = 2 * ROAD_HALF_WIDTH / columns;
    for (int row = 0; row < 2; ++row)
        for (int column = 0; column < columns; ++column)
        {
            const Point corner = gate + along * (side * (row - 1)) + across * (side * column - ROAD_HALF_WIDTH);
            const Colour colour = rgb((row + column) % 2 == 0 ? 0x1A1A1A : 0xF4F4F0);
            floor.quad({{corner, corner + along * side, corner + along * side + across * side, corner + across * side}},
                       FINISH_HEIGHT, colour);
        }
}

std::uint8_t channel(double value)
{
    return static_cast<std::uint8_t>(std::lround(std::clamp(value, 0.0, 1.0) * 255));
}

} // namespace

std::vector<std::uint8_t> checkerTexture(const GroundStyle& style)
{
    // A DDS file: the magic, a 124-byte header, then rows of R, G, B bytes from the checker's
    // lowest y up, which is how GL lays out a texture's rows from t = 0.
    std::vector<std::uint8_t> bytes = {'D', 'D', 'S', ' '};
    const std::uint32_t CAPS = 0x1, HEIGHT = 0x2, WIDTH = 0x4, PITCH = 0x8, PIXEL_FORMAT = 0x1000;
    const std::uint32_t RGB = 0x40, TEXTURE = 0x1000;
    putU32(bytes, 124);
    putU32(bytes, CAPS | HEIGHT | WIDTH | PITCH | PIXEL_FORMAT);
    putU32(bytes, ROWS);
    putU32(bytes, COLUMNS);
    putU32(bytes, COLUMNS * 3);
    for (int i = 0; i < 13; ++i) // depth, mipmap count, 11 reserved
        putU32(bytes, 0);
    putU32(bytes, 32); // the pixel format's size
    putU32(bytes, RGB);
    putU32(bytes, 0); // no four-character code
    putU32(bytes, 24);
    for (std::uint32_t mask : {0x0000FFu, 0x00FF00u, 0xFF0000u, 0u})
        putU32(bytes, mask);
    putU32(bytes, TEXTURE);
    for (int i = 0; i < 4; ++i) // caps 2 to 4, reserved
        putU32(bytes, 0);
    // Each square's tone a little off, so the pattern reads as ground rather than a board.
    Random random(style.seed);
    const Colour far = rgb(style.far);
    for (int row = 0; row < ROWS; ++row)
        for (int column = 0; column < COLUMNS; ++column)
        {
            const Colour base = rgb((row + column) % 2 == 0 ? style.light : style.dark);
            const Colour tone = mix(base, far, random.between(0.0, 0.18));
            for (double value : {tone.r, tone.g, tone.b})
                bytes.push_back(channel(value));
        }
    return bytes;
}

bundle::Mesh groundMesh(const std::vector<Point>& line, Point gate, const GroundStyle& style)
{
    FloorBuilder floor;
    checker(floor, style);
    const Loop loop(line);
    road(floor, loop, style);
    finishLine(floor, loop, gate);
    return floor.mesh();
}

} // namespace courses
} // namespace tessera
