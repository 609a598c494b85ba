/*
 * Builds the game's low-poly model bundles in code. A MeshBuilder turns faces, boxes, prisms,
 * cones and rough icosahedra into flat-shaded vertices, with one index part per material. Each
 * model function fills one builder. addModel turns a builder into a mesh plus a node that names
 * it, bundleOf writes a list of named builders through one BundleWriter, and gameModelBundles
 * returns three files of bytes. A builder needs material() before its first face. rock and tree
 * draw from a fixed-seed Random, so each run writes the same shapes.
 */
#include "bundle/ModelBuilder.h"

#include "bundle/Palette.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <stdexcept>
#include <utility>

namespace tessera
{
namespace bundle
{

namespace
{

// Angles are in radians throughout: circle, the car's wheels and the sky's rings all turn degrees
// or fractions of a turn into radians with this.
const double PI = 3.14159265358979323846;

// A point or direction in tiles, z up; passed and returned by value, so the operators below never
// alias their arguments.
struct Vec3
{
    double x = 0;
    double y = 0;
    double z = 0;
};

Vec3 operator+(Vec3 a, Vec3 b)
{
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
Vec3 operator-(Vec3 a, Vec3 b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
Vec3 operator*(Vec3 a, double s)
{
    return {a.x * s, a.y * s, a.z * s};
}
double dot(Vec3 a, Vec3 b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
double length(Vec3 a)
{
    return std::sqrt(dot(a, a));
}

/** Newell's normal of a polygon, counter-clockwise seen from its front; not normalised. */
Vec3 polygonNormal(const std::vector<Vec3>& points)
{
    // Each edge (a, b) adds its share of Newell's sum. Example: the square (0,0,0), (1,0,0),
    // (1,1,0), (0,1,0) gives (0,0,2), whose length is twice the area. A zero result therefore
    // marks a degenerate face.
    Vec3 n;
    for (std::size_t i = 0; i < points.size(); ++i)
    {
        const Vec3& a = points[i];
        // The modulo joins the last point back to the first, closing the polygon.
        const Vec3& b = points[(i + 1) % points.size()];
        n.x += (a.y - b.y) * (a.z + b.z);
        n.y += (a.z - b.z) * (a.x + b.x);
        n.z += (a.x - b.x) * (a.y + b.y);
    }
    return n;
}

Vec3 centroid(const std::vector<Vec3>& points)
{
    // The mean of the corners; for a convex face it lies on the face and serves as the face's
    // reference point when orienting it.
    Vec3 c;
    for (const Vec3& p : points)
        c = c + p;
    return c * (1.0 / points.size());
}

/**
 * Gathers flat-shaded faces into one mesh: every face gets vertices of its own with the face's
 * normal, and the faces of each material go into a part of their own.
 */
class MeshBuilder
{
public:
    /** Faces that follow go into the part of this material (made on first use). */
    void material(const std::string& name)
    {
        // A linear search: choosing a name seen before reopens its part, so one material can
        // collect faces over several separate runs.
        for (std::size_t i = 0; i < _materials.size(); ++i)
            if (_materials[i] == name)
            {
                _part = i;
                return;
            }
        // _materials and _parts grow together, so part i belongs to material i; mesh() and
        // materials() rely on this pairing for the node.
        _materials.push_back(name);
        _parts.emplace_back();
        _part = _parts.size() - 1;
    }

    /** A flat convex polygon in one colour, turned so that its front faces away from `inside`. */
    void face(std::vector<Vec3> points, Colour colour, Vec3 inside)
    {
        // centroid − inside points outward. A negative dot means the counter-clockwise normal
        // points inward, so reversing the corners flips it.
        if (dot(polygonNormal(points), centroid(points) - inside) < 0)
            std::reverse(points.begin(), points.end());
        polygon(points, std::vector<Colour>(points.size(), colour));
    }

    /** The same, turned so that its front faces the point `viewer`. */
    void faceToward(std::vector<Vec3> points, std::vector<Colour> colours, Vec3 viewer)
    {
        // Here the comparison is with the direction toward the viewer. The colours are reversed
        // along with the points so that each colour stays on its own corner.
        if (dot(polygonNormal(points), viewer - centroid(points)) < 0)
        {
            std::reverse(points.begin(), points.end());
            std::reverse(colours.begin(), colours.end());
        }
        polygon(points, colours);
    }

    /** A box between two corners. */
    void box(Vec3 low, Vec3 high, Colour colour)
    {
        // The bottom rectangle at low.z, swept up by the box's height. A flat box (high.z equal to
        // low.z) has zero-area sides, which polygon() rejects.
        extrude({{low.x, low.y, low.z}, {high.x, low.y, low.z}, {high.x, high.y, low.z}, {low.x, high.y, low.z}},
                {0, 0, high.z - low.z}, colour, colour);
    }

    /** A prism: the convex polygon `base` swept along `along`, caps in one colour, sides in another. */
    void extrude(const std::vector<Vec3>& base, Vec3 along, Colour caps, Colour sides)
    {
        // The middle of the prism. Because the base is convex, it lies inside the solid, so face()
        // turns every cap and side outward.
        const Vec3 inside = centroid(base) + along * 0.5;
        std::vector<Vec3> top;
        for (const Vec3& p : base)
            top.push_back(p + along);
        face(base, caps, inside);
        face(top, caps, inside);
        for (std::size_t i = 0; i < base.size(); ++i)
        {
            const std::size_t j = (i + 1) % base.size();
            // The side between base edge i→j and the same edge on the top.
            face({base[i], base[j], top[j], top[i]}, sides, inside);
        }
    }

    /** A cone over a regular polygon of `sides` corners in the plane z = base.z. */
    void cone(Vec3 base, double radius, double height, int sides, double turn, Colour colour)
    {
        const std::vector<Vec3> ring = circle(base, radius, sides, turn);
        const Vec3 apex = base + Vec3{0, 0, height};
        // A third of the way up the axis: inside the cone for a positive height, so the base and
        // the slopes all face outward.
        const Vec3 inside = base + Vec3{0, 0, height / 3};
        face(ring, colour, inside);
        for (std::size_t i = 0; i < ring.size(); ++i)
            face({ring[i], ring[(i + 1) % ring.size()], apex}, colour, inside);
    }

    /** A rough ball: an icosahedron with its corners pushed in and out, in two tones. */
    void lump(Vec3 centre, Vec3 radii, Random& random, double roughness, Colour a, Colour b)
    {
        // The golden ratio. The twelve corners below are the cyclic permutations of (0, ±1, ±t),
        // an icosahedron's vertices.
        const double t = (1 + std::sqrt(5.0)) / 2;
        std::vector<Vec3> corners = {{-1, t, 0},  {1, t, 0},  {-1, -t, 0}, {1, -t, 0}, {0, -1, t},  {0, 1, t},
                                     {0, -1, -t}, {0, 1, -t}, {t, 0, -1},  {t, 0, 1},  {-t, 0, -1}, {-t, 0, 1}};
        for (Vec3& c : corners)
        {
            // Dividing by length(c) puts each corner on the unit sphere. The random factor then
            // scales it: roughness 0.18 gives between 0.82 and 1.18 of the radius, before the
            // per-axis radii stretch it.
            const double k = random.between(1 - roughness, 1 + roughness) / length(c);
            c = centre + Vec3{c.x * k * radii.x, c.y * k * radii.y, c.z * k * radii.z};
        }
        // The winding of these triangles does not matter, since face() reorients each against
        // centre.
        static const int faces[20][3] = {{0, 11, 5}, {0, 5, 1},  {0, 1, 7},   {0, 7, 10}, {0, 10, 11},
                                         {1, 5, 9},  {5, 11, 4}, {11, 10, 2}, {10, 7, 6}, {7, 1, 8},
                                         {3, 9, 4},  {3, 4, 2},  {3, 2, 6},   {3, 6, 8},  {3, 8, 9},
                                         {4, 9, 5},  {2, 4, 11}, {6, 2, 10},  {8, 6, 7},  {9, 8, 1}};
        // Each triangle draws once for its tone, after one draw per corner: 32 draws per lump, in
        // this fixed order, so one seed always gives one shape.
        for (const auto& f : faces)
            face({corners[f[0]], corners[f[1]], corners[f[2]]}, random.next() < 0.5 ? a : b, centre);
    }

    // Corners at angles turn + 2πi/sides, counter-clockwise seen from +z, in the plane of centre;
    // sides ≤ 0 gives an empty ring.
    static std::vector<Vec3> circle(Vec3 centre, double radius, int sides, double turn)
    {
        std::vector<Vec3> ring;
        for (int i = 0; i < sides; ++i)
        {
            const double a = turn + 2 * PI * i / sides;
            ring.push_back(centre + Vec3{radius * std::cos(a), radius * std::sin(a), 0});
        }
        return ring;
    }

    Mesh mesh() const
    {
        Mesh mesh;
        // Nine floats per vertex (position, normal, colour), in the order polygon() appends them.
        mesh.format = {{POSITION, 3}, {NORMAL, 3}, {COLOR, 3}};
        mesh.vertices = _vertices;
        for (const std::vector<std::uint32_t>& indices : _parts)
        {
            MeshPart part;
            part.indices = indices;
            mesh.parts.push_back(part);
        }
        mesh.computeBounds();
        return mesh;
    }

    const std::vector<std::string>& materials() const { return _materials; }

private:
    // Appends one vertex per corner, all carrying the face's unit normal, then fans the face into
    // triangles in the current part. It throws when no material is set, when the face is
    // degenerate, or when indices would pass 16 bits.
    void polygon(const std::vector<Vec3>& points, const std::vector<Colour>& colours)
    {
        if (_parts.empty())
            throw std::logic_error("a face needs a material first");
        const Vec3 n = polygonNormal(points);
        const double l = length(n);
        if (l < 1e-12)
            throw std::logic_error("a degenerate face");
        const Vec3 normal = n * (1 / l);
        // Nine floats per vertex, so this is the index the face's first new vertex will get.
        const std::uint32_t first = static_cast<std::uint32_t>(_vertices.size() / 9);
        if (first + points.size() > 65535)
            throw std::logic_error("a mesh too large for 16-bit indices");
        for (std::size_t i = 0; i < points.size(); ++i)
        {
            for (double v : {points[i].x, points[i].y, points[i].z, normal.x, normal.y, normal.z, colours[i].r,
                             colours[i].g, colours[i].b})
                _vertices.push_back(static_cast<float>(v));
        }
        std::vector<std::uint32_t>& indices = _parts[_part];
        // Fan triangulation, valid for convex faces: n corners give n − 2 triangles. A pentagon
        // gives (f, f+1, f+2), (f, f+2, f+3) and (f, f+3, f+4).
        for (std::uint32_t i = 1; i + 1 < points.size(); ++i)
        {
            indices.push_back(first);
            indices.push_back(first + i);
            indices.push_back(first + i + 1);
        }
    }

    // Interleaved vertices, nine floats each, shared by every part.
    std::vector<float> _vertices;
    std::vector<std::string> _materials;
    // One index list per material, in the order of _materials.
    std::vector<std::vector<std::uint32_t>> _parts;
    // The part that polygon() currently appends to; set only by material().
    std::size_t _part = 0;
};

/** One model: its node and its mesh, written as "<name>" and "<name>Mesh". */
void addModel(BundleWriter& writer, const std::string& name, const MeshBuilder& builder)
{
    // The node refers to its mesh by this id, and its materials follow the parts' order.
    writer.addMesh(name + "Mesh", builder.mesh());
    Node node;
    node.id = name;
    node.model.mesh = name + "Mesh";
    node.model.materials = builder.materials();
    writer.addNode(node);
}

// Cars: +y forward, origin one tile above the ground.
const double GROUND = -1.0;

MeshBuilder car(Colour paint)
{
    MeshBuilder b;
    const Colour glass = rgb(0x1D2B3A);
    const Colour trim = rgb(0xF4F4F0);

    // The body is the (y, z) profile below at x = −half, extruded 2·half = 1.2 across, so it spans
    // x −0.6 to 0.6.
    b.material("CarBody");
    // Side profile (y, z) of the body, swept across the car.
    const double half = 0.6;
    std::vector<Vec3> body;
    for (auto [y, z] : std::initializer_list<std::pair<double, double>>{
             {-1.0, -0.84}, {1.0, -0.84}, {1.1, -0.64}, {1.0, -0.5}, {-0.98, -0.46}, {-1.06, -0.62}})
        body.push_back({-half, y, z});
    b.extrude(body, {2 * half, 0, 0}, paint, paint);
    // A stripe over the bonnet, and lamps front and back.
    b.box({-0.12, 0.3, -0.52}, {0.12, 0.96, -0.465}, trim);
    for (double side : {-1.0, 1.0})
    {
        const double inner = 0.3 * side;
        const double outer = 0.5 * side;
        // min and max keep the low corner below the high one on both sides: for side −1, the box
        // runs from x −0.5 to −0.3.
        b.box({std::min(inner, outer), 1.0, -0.66}, {std::max(inner, outer), 1.1, -0.58}, rgb(0xFFF3B0));
        b.box({std::min(inner, outer), -1.08, -0.62}, {std::max(inner, outer), -0.98, -0.54}, rgb(0xFF2A2A));
    }

    b.material("CarCabin");
    const double cabin = 0.48;
    // A trapezoid: its bottom from y −0.74 to 0.36 at z −0.47, its top from 0.1 to −0.6 at z
    // −0.16.
    const std::vector<std::pair<double, double>> profile = {{-0.74, -0.47}, {0.36, -0.47}, {0.1, -0.16}, {-0.6, -0.16}};
    std::vector<Vec3> left, right;
    for (auto [y, z] : profile)
    {
        left.push_back({-cabin, y, z});
        right.push_back({cabin, y, z});
    }
    // A point between the two glass sides, so both turn outward and the band of faces between them
    // faces away from the cabin's middle.
    const Vec3 inside = {0, -0.2, -0.3};
    b.face(left, glass, inside);
    b.face(right, glass, inside);
    for (std::size_t i = 0; i < profile.size(); ++i)
    {
        const std::size_t j = (i + 1) % profile.size();
        // The roof (edge 2 to 3) in the car's paint, the windows dark.
        b.face({left[i], left[j], right[j], right[i]}, i == 2 ? paint : glass, inside);
    }

    b.material("Wheel");
    const double radius = 0.3;
    // Octagons with a flat side down, resting on the ground.
    const double axle = GROUND + radius * std::cos(PI / 8);
    for (double x : {-1.0, 1.0})
        for (double y : {-0.64, 0.64})
        {
            std::vector<Vec3> tyre;
            for (int i = 0; i < 8; ++i)
            {
                const double a = PI / 8 + 2 * PI * i / 8;
                // Each tyre runs from x ±0.46 outward by 0.24 to ±0.70. The hub at ±0.705 stands
                // just beyond the tyre's outer cap, not on it.
                tyre.push_back({x * 0.46, y + radius * std::cos(a), axle + radius * std::sin(a)});
            }
            b.extrude(tyre, {x * 0.24, 0, 0}, rgb(0x26262B), rgb(0x26262B));
            std::vector<Vec3> hub;
            for (int i = 0; i < 8; ++i)
            {
                const double a = PI / 8 + 2 * PI * i / 8;
                hub.push_back({x * 0.705, y + 0.15 * std::cos(a), axle + 0.15 * std::sin(a)});
            }
            b.face(hub, rgb(0xC8CCD2), {0, y, axle});
        }
    return b;
}

MeshBuilder sky()
{
    // A dome around the course that the camera sees from inside: pale at the horizon, deep
    // blue overhead. It stands on the floor, which reaches past it on every side (to 620 tiles):
    // nothing below the horizon could show, and the renderer would test each pixel of it against
    // the floor in front.
    MeshBuilder b;
    b.material("Sky");
    const double radius = 600;
    const int segments = 24;
    // Elevations in degrees, six bands from the horizon to the pole.
    const std::vector<double> elevations = {0, 8, 18, 30, 45, 62, 90};
    const Colour haze = rgb(0xDDF1FF);
    const Colour horizon = rgb(0xBFE4FF);
    const Colour zenith = rgb(0x2F6FD0);
    auto colourAt = [&](double elevation)
    {
        if (elevation <= 0)
            return haze;
        // Exponent 0.7 moves the colour toward the zenith sooner: at 45°, 0.5^0.7 ≈ 0.62 of the
        // way.
        return mix(horizon, zenith, std::pow(elevation / 90, 0.7));
    };
    auto point = [&](double elevation, int segment)
    {
        const double e = elevation * PI / 180;
        // Segment 24 gives a full turn, meeting segment 0 and closing each band.
        const double a = 2 * PI * segment / segments;
        return Vec3{radius * std::cos(e) * std::cos(a), radius * std::cos(e) * std::sin(a), radius * std::sin(e)};
    };
    for (std::size_t ring = 0; ring + 1 < elevations.size(); ++ring)
    {
        const double low = elevations[ring];
        const double high = elevations[ring + 1];
        for (int s = 0; s < segments; ++s)
        {
            // The band reaching 90° closes at the pole: its upper corners all but coincide there,
            // so each segment is a triangle to point(high, 0) rather than a quad.
            if (high >= 90)
                b.faceToward({point(low, s), point(low, s + 1), point(high, 0)},
                             {colourAt(low), colourAt(low), colourAt(high)}, {0, 0, 0});
            else
                b.faceToward({point(low, s), point(low, s + 1), point(high, s + 1), point(high, s)},
                             {colourAt(low), colourAt(low), colourAt(high), colourAt(high)}, {0, 0, 0});
        }
    }
    return b;
}

MeshBuilder rock(std::uint32_t seed, Vec3 radii, Colour a, Colour b)
{
    MeshBuilder m;
    m.material("Rock");
    Random random(seed);
    // Sunk a little, so it sits in the ground rather than on a point.
    m.lump({0, 0, radii.z * 0.6}, radii, random, 0.18, a, b);
    return m;
}

MeshBuilder pine()
{
    MeshBuilder b;
    b.material("Bark");
    // A hexagonal trunk, 0.16 in radius and 0.8 tall, with caps and sides in different browns.
    b.extrude(MeshBuilder::circle({0, 0, 0}, 0.16, 6, 0), {0, 0, 0.8}, rgb(0x6E4527), rgb(0x7B4F2E));
    b.material("Leaves");
    // Three overlapping cones, each higher and narrower, turned 0, 0.4 and 0.8 radians so that
    // their corners do not line up.
    b.cone({0, 0, 0.55}, 1.05, 1.5, 7, 0.0, rgb(0x2E9A46));
    b.cone({0, 0, 1.25}, 0.82, 1.35, 7, 0.4, rgb(0x37AE50));
    b.cone({0, 0, 1.95}, 0.58, 1.2, 7, 0.8, rgb(0x45C25C));
    return b;
}

MeshBuilder tree()
{
    MeshBuilder b;
    b.material("Bark");
    b.extrude(MeshBuilder::circle({0, 0, 0}, 0.17, 6, 0), {0, 0, 1.4}, rgb(0x6E4527), rgb(0x7B4F2E));
    b.material("Leaves");
    // A fixed seed, so every Tree has the same crown.
    Random random(7);
    b.lump({0, 0, 2.15}, {1.1, 1.1, 0.95}, random, 0.12, rgb(0x6CC24A), rgb(0x58AE3A));
    return b;
}

MeshBuilder barrier()
{
    // A 2-tile section of kerb-coloured blocks, along x.
    MeshBuilder b;
    b.material("Barrier");
    const int blocks = 4;
    for (int i = 0; i < blocks; ++i)
    {
        // Four blocks of 0.5 each span x −1 to 1, alternating in colour by parity.
        const double x0 = -1.0 + 2.0 * i / blocks;
        b.box({x0, -0.18, 0}, {x0 + 2.0 / blocks, 0.18, 0.75}, i % 2 == 0 ? rgb(0xE53935) : rgb(0xF5F5F5));
    }
    // A cap slightly longer and wider than the blocks, covering their tops.
    b.box({-1.02, -0.2, 0.75}, {1.02, 0.2, 0.82}, rgb(0xD7DADF));
    return b;
}

MeshBuilder finishGate()
{
    // Two posts 7 tiles apart with a chequered banner between them, high above the cars.
    MeshBuilder b;
    b.material("GatePost");
    for (double side : {-1.0, 1.0})
    {
        // The posts stand at x = ±3.5, each with a wider foot and head.
        const double x = 3.5 * side;
        b.box({x - 0.2, -0.2, 0}, {x + 0.2, 0.2, 3.5}, rgb(0xE53935));
        b.box({x - 0.3, -0.3, 0}, {x + 0.3, 0.3, 0.3}, rgb(0xF5F5F5));
        b.box({x - 0.26, -0.26, 3.5}, {x + 0.26, 0.26, 3.62}, rgb(0xF5F5F5));
    }
    b.material("GateBanner");
    const double left = -3.3;
    const double right = 3.3;
    const double bottom = 2.6;
    const double top = 3.4;
    const double depth = 0.06;
    const int columns = 12;
    const int rows = 2;
    const Vec3 inside = {0, 0, (bottom + top) / 2};
    for (int c = 0; c < columns; ++c)
        for (int r = 0; r < rows; ++r)
        {
            const double x0 = left + (right - left) * c / columns;
            const double x1 = left + (right - left) * (c + 1) / columns;
            const double z0 = bottom + (top - bottom) * r / rows;
            const double z1 = bottom + (top - bottom) * (r + 1) / rows;
            // A chequer by parity of c + r: neighbours across a row or a column always differ.
            const Colour colour = (c + r) % 2 == 0 ? rgb(0x1A1A1A) : rgb(0xFAFAFA);
            // Each square is drawn on both faces of the banner, turned away from its mid-plane, so
            // the pattern shows from either side.
            for (double y : {-depth, depth})
                b.face({{x0, y, z0}, {x1, y, z0}, {x1, y, z1}, {x0, y, z1}}, colour, inside);
        }
    const Colour edge = rgb(0xFAFAFA);
    // The top and bottom strips close the banner's long edges; its ends at x = ±3.3 stay open.
    b.face({{left, -depth, top}, {right, -depth, top}, {right, depth, top}, {left, depth, top}}, edge, inside);
    b.face({{left, -depth, bottom}, {right, -depth, bottom}, {right, depth, bottom}, {left, depth, bottom}}, edge,
           inside);
    return b;
}

// One writer per file, with models written in list order.
std::vector<std::uint8_t> bundleOf(const std::vector<std::pair<std::string, MeshBuilder>>& models)
{
    BundleWriter writer;
    for (const auto& [name, builder] : models)
        addModel(writer, name, builder);
    return writer.bytes();
}

} // namespace

std::vector<GeneratedFile> gameModelBundles()
{
    std::vector<GeneratedFile> files;
    // Node names must match the names the game looks for; each call to car builds a fresh body
    // with its own paint.
    files.push_back({"models/Cars.qmf", bundleOf({{"BotPlayer", car(rgb(0xFFC21A))},
                                                  {"BotRed", car(rgb(0xE5302A))},
                                                  {"BotBlue", car(rgb(0x1F6FE5))}})});
    files.push_back({"models/Sky.qmf", bundleOf({{"Sky", sky()}})});
    files.push_back(
        {"models/Decorations.qmf", bundleOf({{"Rock", rock(11, {0.9, 0.75, 0.6}, rgb(0x8E949C), rgb(0x7A8089))},
                                             {"Boulder", rock(23, {1.6, 1.3, 1.1}, rgb(0xA0968A), rgb(0x8A8176))},
                                             {"Pine", pine()},
                                             {"Tree", tree()},
                                             {"Barrier", barrier()},
                                             {"WIND", finishGate()}})});
    return files;
}

} // namespace bundle
} // namespace tessera
