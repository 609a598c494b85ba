#include "courses/CourseBuilder.h"

#include "bundle/Palette.h"
#include "courses/CourseGround.h"
#include "courses/CourseRoutes.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <stdexcept>

namespace tessera
{
namespace courses
{

namespace
{

const double PI = 3.14159265358979323846;

using bundle::Random;

/** A corner of the course's outline, rounded off by an arc of this radius (in tiles). */
struct Corner
{
    double x;
    double y;
    double radius;
};

/**
 * A rock or boulder beside the line: where along the lap (0 to 1) and how far from it at least,
 * away from the map's centre when positive (never nearer than the road's kerbs allow). The blue
 * bot leans toward the centre, so obstacles on that side keep further off.
 */
struct Obstacle
{
    const char* name;
    double along;
    double offset;
};

/**
 * One race. The outline's corners are listed in driving order; the closing edge, from the last
 * corner to the first, is the home straight and runs along the map's y axis. The grid, the
 * finish gate and the start of the centre line sit on it.
 */
struct Design
{
    int width;
    int height;
    std::vector<Corner> corners;
    /** Where the home straight's finish gate is (whole tiles, on the straight). */
    Point gate;
    std::vector<Obstacle> obstacles;
    /** Barriers this far outside every curve. */
    double barrierOffset;
    /** Trees and pines scattered over the free ground, and the seed that scatters them. */
    int trees;
    unsigned seed;
    /** Tiles per unit of the corners, radii and gate above (the gate must land on whole tiles). */
    double scale;
    /** The colours of the race's floor, with its road. */
    GroundStyle ground;
    /**
     * The red bot's lap, in seconds, as the game's steering drives it: the slowest of the frame
     * rates a player may have. The check of routes drives the course at the lap's length over it.
     */
    double redLap;
};

/** Tiles from the gate to the start of the line, and from there to the player on the grid. */
const double GATE_TO_LINE = 6;
const double LINE_TO_GRID = 5;
/**
 * The wall across the home straight between the gate and the grid: this many tiles past the gate,
 * from the map's edge on the outer side, across the straight and on over the infield until it
 * comes this near another part of the line. The gate is reached by driving a lap, never by
 * reversing from the grid: going round the wall's end means crossing the infield twice at the
 * crawl the race leaves a car beyond 6 tiles from the line.
 */
const double GATE_TO_WALL = 3;
const double WALL_CLEARANCE = 10;
/** Barriers round a curve stand this far apart along it, with room for a car between them. */
const double BARRIER_SPACING = 6.5;
/**
 * The least room between two pieces of scenery (their boxes): more than a car's box measures
 * across however it is turned, so that no car can touch two at once and be wedged between them.
 */
const double GAP = 3.0;
/** Scenery keeps this much room to the map's edge, where cars stop dead. */
const double EDGE_ROOM = 3.0;
/** The longest piece of a straight on the line. */
const double STRAIGHT_PIECE = 10;
/** The grid's lateral offset: the game spreads its three bots from 1.5 tiles left of START. */
const double GRID_SIDE = 1;

double polylineDistance(const std::vector<Point>& line, Point p)
{
    double best = length(p - line.front());
    for (std::size_t i = 1; i < line.size(); ++i)
        best = std::min(best, segmentDistance(line[i - 1], line[i], p));
    return best;
}

struct Placed
{
    std::string name;
    Point at;
    int angle;
};

/**
 * Half the size of each piece of scenery's model along its own x and y (a little over the
 * models' boxes, which the race's contact tests use), in tiles.
 */
Point halfSize(const std::string& name)
{
    if (name == "Rock")
        return {1.1, 0.95};
    if (name == "Boulder")
        return {1.95, 1.6};
    if (name == "Pine")
        return {1.1, 1.1};
    if (name == "Tree")
        return {1.3, 1.3};
    if (name == "Barrier")
        return {1.05, 0.22};
    return {0, 0};
}

/** The corners of a piece's box on the map, in order round it. */
std::vector<Point> corners(const Placed& piece)
{
    const Point half = halfSize(piece.name);
    const double a = piece.angle * PI / 180;
    const Point along = {std::cos(a), std::sin(a)};
    const Point across = left(along);
    std::vector<Point> box;
    for (auto [u, v] : {std::pair{-1, -1}, {1, -1}, {1, 1}, {-1, 1}})
        box.push_back(piece.at + along * (u * half.x) + across * (v * half.y));
    return box;
}

bool segmentsCross(Point a, Point b, Point c, Point d)
{
    const double d1 = cross(b - a, c - a);
    const double d2 = cross(b - a, d - a);
    const double d3 = cross(d - c, a - c);
    const double d4 = cross(d - c, b - c);
    return ((d1 > 0) != (d2 > 0)) && ((d3 > 0) != (d4 > 0));
}

bool insideBox(const std::vector<Point>& box, Point p)
{
    bool positive = false;
    bool negative = false;
    for (std::size_t i = 0; i < box.size(); ++i)
    {
        const double side = cross(box[(i + 1) % box.size()] - box[i], p - box[i]);
        positive = positive || side > 0;
        negative = negative || side < 0;
    }
    return !(positive && negative);
}

/** The room between two pieces' boxes; 0 when they touch or overlap. */
double boxGap(const Placed& first, const Placed& second)
{
    const std::vector<Point> a = corners(first);
    const std::vector<Point> b = corners(second);
    if (insideBox(a, b[0]) || insideBox(b, a[0]))
        return 0;
    double gap = 1e9;
    for (std::size_t i = 0; i < a.size(); ++i)
        for (std::size_t j = 0; j < b.size(); ++j)
        {
            const Point a0 = a[i], a1 = a[(i + 1) % a.size()];
            const Point b0 = b[j], b1 = b[(j + 1) % b.size()];
            if (segmentsCross(a0, a1, b0, b1))
                return 0;
            gap = std::min({gap, segmentDistance(a0, a1, b0), segmentDistance(a0, a1, b1), segmentDistance(b0, b1, a0),
                            segmentDistance(b0, b1, a1)});
        }
    return gap;
}

/** A course laid out in whole tiles: its centre line and everything placed around it. */
struct Layout
{
    std::vector<Point> line;
    Point start;
    int heading = 0;
    Point gate;
    std::vector<Placed> objects;
};

class CourseLayout
{
    struct Curve
    {
        Point corner;
        double turn;
        double radius;
        Point centre;
        Point entry;
        Point exit;
    };

public:
    explicit CourseLayout(const Design& design) : _design(design)
    {
        for (Corner& c : _design.corners)
            c = {c.x * design.scale, c.y * design.scale, c.radius * design.scale};
        _design.gate = _design.gate * design.scale;
    }

    Layout build()
    {
        traceLine();
        placeGrid();
        placeBarriers();
        placeObstacles();
        placeTrees();
        return _layout;
    }

private:
    /** The arcs of every corner, joined by straights, sampled and rounded to whole tiles. */
    void traceLine()
    {
        const std::vector<Corner>& corners = _design.corners;
        const std::size_t n = corners.size();
        const Point home = unit(point(corners[0]) - point(corners[n - 1]));
        if (home.x != 0)
            throw std::logic_error("the home straight must run along the map's y axis");
        const Point lineStart = _design.gate + home * GATE_TO_LINE;
        std::vector<Point> raw = {lineStart};
        std::vector<double> tangents(n);
        for (std::size_t i = 0; i < n; ++i)
        {
            const Point previous = point(corners[(i + n - 1) % n]);
            const Point here = point(corners[i]);
            const Point next = point(corners[(i + 1) % n]);
            const Point in = unit(here - previous);
            const Point out = unit(next - here);
            const double turn = std::atan2(cross(in, out), dot(in, out));
            const double r = corners[i].radius;
            tangents[i] = r * std::tan(std::fabs(turn) / 2);
            const Point entry = here - in * tangents[i];
            const Point centre = entry + left(in) * (turn > 0 ? r : -r);
            // Chords of about five tiles at least, so that rounding to whole tiles bends no
            // segment much.
            const double step = std::max(20.0 * PI / 180, 2 * std::asin(std::min(1.0, 2.5 / r)));
            const int pieces = static_cast<int>(std::ceil(std::fabs(turn) / step - 1e-9));
            for (int k = 0; k <= pieces; ++k)
                raw.push_back(centre + rotated(entry - centre, turn * k / pieces));
            _curves.push_back({here, turn, r, centre, entry, here + out * tangents[i]});
        }
        for (std::size_t i = 0; i < n; ++i)
        {
            const double edge = length(point(corners[(i + 1) % n]) - point(corners[i]));
            if (tangents[i] + tangents[(i + 1) % n] > edge)
                throw std::logic_error("two corners' curves overlap");
        }
        const Point firstCurve = point(corners[0]) - home * tangents[0];
        const Point lastCurve = point(corners[n - 1]) + home * tangents[n - 1];
        if (dot(_design.gate - lastCurve, home) < 2 || dot(firstCurve - lineStart, home) < LINE_TO_GRID + 8)
            throw std::logic_error("the gate and the grid do not fit on the home straight");
        raw.push_back(_design.gate);
        // Straights are cut into short pieces: a bot aims at the end of the piece it is on and
        // reads the bend there, and a straight point has none, so it drives on at full throttle
        // until the last piece before a curve.
        std::vector<Point> cut = {raw.front()};
        for (std::size_t i = 1; i < raw.size(); ++i)
        {
            const double l = length(raw[i] - raw[i - 1]);
            const int pieces = static_cast<int>(std::ceil(l / STRAIGHT_PIECE - 1e-9));
            for (int k = 1; k <= pieces; ++k)
                cut.push_back(raw[i - 1] + (raw[i] - raw[i - 1]) * (static_cast<double>(k) / pieces));
        }
        for (const Point& p : cut)
        {
            const Point rounded = {std::round(p.x), std::round(p.y)};
            if (_layout.line.empty() || length(rounded - _layout.line.back()) > 0)
                _layout.line.push_back(rounded);
        }
        _home = home;
    }

    void placeGrid()
    {
        const Point lineStart = _layout.line.front();
        // The game puts the player at START - 1.5 tiles across and the others 3 and 6 tiles to
        // its side, 3 tiles along y; the line runs between them.
        _layout.start = {lineStart.x - GRID_SIDE, lineStart.y + _home.y * LINE_TO_GRID};
        if (_home.y > 0)
            _layout.start.y = lineStart.y + 2;
        _layout.heading = _home.y < 0 ? 0 : 180;
        _layout.gate = _design.gate;
        _layout.objects.push_back({"START", _layout.start, _layout.heading});
        _layout.objects.push_back({"WIND", _design.gate, _layout.heading});
        placeWall();
    }

    /**
     * Barriers end to end across the home straight between the gate and the grid, in one
     * straight row, so a car that reverses from the grid meets a flat wall and no corner. The
     * first piece ends on the map's edge beside the straight (where a car's centre may stand, so
     * no car passes); the row runs on across the straight and the infield and stops short of the
     * course's other side, or at the map's other edge.
     */
    void placeWall()
    {
        const double y = _design.gate.y + _home.y * GATE_TO_WALL;
        const double hw = _design.width / 2.0;
        const double outward = _design.gate.x > 0 ? 1 : -1;
        bool crossed = false;
        bool clear = false;
        for (double x = outward * (hw - 1); std::fabs(x) <= hw - 1; x -= outward * 2)
        {
            const Point piece = {x, y};
            const double distance = polylineDistance(_layout.line, piece);
            crossed = crossed || (x - _design.gate.x) * outward <= 0;
            if (!crossed && distance < WALL_CLEARANCE && std::fabs(x - _design.gate.x) > WALL_CLEARANCE)
                throw std::logic_error("the wall behind the gate would cross the course outside the home straight");
            clear = clear || (crossed && distance >= WALL_CLEARANCE);
            if (clear && distance < WALL_CLEARANCE)
                break;
            _layout.objects.push_back({"Barrier", piece, 0});
        }
    }

    /** A row of barriers round the outside of every curve, along the curve. */
    void placeBarriers()
    {
        for (const Curve& c : _curves)
        {
            const double r = c.radius;
            const Point centre = c.centre;
            const double outer = r + _design.barrierOffset;
            const Point from = c.corner - centre;
            const double spread = std::fabs(c.turn) * 0.8;
            // Spaced out rather than end to end: rounded to whole tiles, a row of touching
            // barriers would leave notches where a car can be caught.
            const int count = std::max(1, static_cast<int>(outer * spread / BARRIER_SPACING));
            for (int k = 0; k <= count; ++k)
            {
                const double a = -spread / 2 + spread * k / count;
                const Point radial = rotated(unit(from), a);
                const Point at = centre + radial * outer;
                const double degrees = std::atan2(radial.y, radial.x) * 180 / PI + 90;
                place("Barrier", at, static_cast<int>(std::lround(degrees)) % 360, _design.barrierOffset - 0.5);
            }
        }
    }

    /** The rocks and boulders the design names, beside the line. */
    void placeObstacles()
    {
        std::vector<double> lengths = {0};
        for (std::size_t i = 1; i < _layout.line.size(); ++i)
            lengths.push_back(lengths.back() + length(_layout.line[i] - _layout.line[i - 1]));
        for (const Obstacle& o : _design.obstacles)
        {
            // Bots cut curves and swing out of them: obstacles stand beside straights only.
            double lap = o.along;
            while (lap < 1 && !onStraight(pointAt(lengths, lap * lengths.back())))
                lap += 0.005;
            const double s = lap * lengths.back();
            std::size_t i = 1;
            while (i + 1 < lengths.size() && lengths[i] < s)
                ++i;
            const Point a = _layout.line[i - 1];
            const Point b = _layout.line[i];
            const double t = (s - lengths[i - 1]) / std::max(1e-9, lengths[i] - lengths[i - 1]);
            const Point along = unit(b - a);
            const Point onLine = a + (b - a) * t;
            Point outward = left(along);
            if (dot(outward, onLine) < 0)
                outward = outward * -1;
            // Off the road and its kerbs, on the run-off: a car that keeps to the road passes
            // every obstacle, and one that leaves it meets them, one at a time.
            const int turn = static_cast<int>(std::lround(o.along * 7919)) % 360;
            const double side = o.offset < 0 ? -1 : 1;
            double offset = std::fabs(o.offset);
            auto onRoad = [&](double tiles)
            {
                const Point at = onLine + outward * (side * tiles);
                const Placed piece = {o.name, {std::round(at.x), std::round(at.y)}, turn};
                for (const Point& corner : corners(piece))
                    if (polylineDistance(_layout.line, corner) < KERB_OUTSIDE + 0.2)
                        return true;
                return false;
            };
            while (onRoad(offset))
                offset += 0.25;
            place(o.name, onLine + outward * (side * offset), turn, KERB_OUTSIDE);
        }
    }

    Point pointAt(const std::vector<double>& lengths, double s) const
    {
        std::size_t i = 1;
        while (i + 1 < lengths.size() && lengths[i] < s)
            ++i;
        const double t = (s - lengths[i - 1]) / std::max(1e-9, lengths[i] - lengths[i - 1]);
        return _layout.line[i - 1] + (_layout.line[i] - _layout.line[i - 1]) * t;
    }

    /** Whether a point of the line lies on a straight, 12 tiles or more from every curve. */
    bool onStraight(Point p) const
    {
        for (const Curve& c : _curves)
        {
            const double tangent = c.radius * std::tan(std::fabs(c.turn) / 2);
            if (std::fabs(length(p - c.centre) - c.radius) < 1.5 && length(p - c.corner) < tangent + 1)
                return false;
            if (length(p - c.entry) < 12 || length(p - c.exit) < 12)
                return false;
        }
        return true;
    }

    /** Trees and pines over the free ground, clear of the course. */
    void placeTrees()
    {
        Random random(_design.seed);
        const double hw = _design.width / 2.0;
        const double hh = _design.height / 2.0;
        int placed = 0;
        for (int attempt = 0; attempt < _design.trees * 20 && placed < _design.trees; ++attempt)
        {
            const Point at = {random.between(-hw + 3, hw - 3), random.between(-hh + 3, hh - 3)};
            const char* name = random.next() < 0.55 ? "Pine" : "Tree";
            const int turn = static_cast<int>(random.between(0, 360));
            if (place(name, at, turn, 10))
                ++placed;
        }
    }

    /**
     * Places an object at the nearest whole tile when it keeps `clearance` tiles from the line,
     * room for a car (GAP) from every other piece of scenery and from the map's edge, and stays
     * off the grid and the gate.
     */
    bool place(const char* name, Point at, int angle, double clearance)
    {
        const Placed piece = {name, {std::round(at.x), std::round(at.y)}, (angle % 360 + 360) % 360};
        const Point tile = piece.at;
        const double hw = _design.width / 2.0;
        const double hh = _design.height / 2.0;
        for (const Point& corner : corners(piece))
            if (std::fabs(corner.x) > hw - EDGE_ROOM || std::fabs(corner.y) > hh - EDGE_ROOM)
                return false;
        if (polylineDistance(_layout.line, tile) < clearance)
            return false;
        if (length(tile - _layout.gate) < 10 || length(tile - _layout.start) < 10)
            return false;
        for (const Placed& other : _layout.objects)
            if (other.name != "START" && other.name != "WIND" && boxGap(piece, other) < GAP)
                return false;
        _layout.objects.push_back(piece);
        return true;
    }

    static Point point(const Corner& c) { return {c.x, c.y}; }

    Design _design;
    Layout _layout;
    std::vector<Curve> _curves;
    Point _home;
};

int pixel(double tiles)
{
    return static_cast<int>(std::lround(tiles)) * TILE_SIZE;
}

std::string tmxText(const Design& design, const Layout& layout)
{
    const int hw = design.width / 2;
    const int hh = design.height / 2;
    std::ostringstream out;
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        << "<map version=\"1.0\" orientation=\"orthogonal\" width=\"" << design.width << "\" height=\"" << design.height
        << "\" tilewidth=\"" << TILE_SIZE << "\" tileheight=\"" << TILE_SIZE << "\">\n"
        << " <objectgroup name=\"Course\" width=\"" << design.width << "\" height=\"" << design.height << "\">\n";
    int id = 1;
    const Point first = layout.line.front();
    out << "  <object id=\"" << id++ << "\" name=\"Line\" x=\"" << pixel(first.x + hw) << "\" y=\""
        << pixel(first.y + hh) << "\">\n   <polyline points=\"";
    for (std::size_t i = 0; i < layout.line.size(); ++i)
        out << (i ? " " : "") << pixel(layout.line[i].x - first.x) << "," << pixel(layout.line[i].y - first.y);
    out << "\"/>\n  </object>\n";
    for (const Placed& o : layout.objects)
        out << "  <object id=\"" << id++ << "\" name=\"" << o.name << "\" type=\"R=" << o.angle << "\" x=\""
            << pixel(o.at.x + hw) << "\" y=\"" << pixel(o.at.y + hh) << "\"/>\n";
    out << " </objectgroup>\n</map>\n";
    return out.str();
}

std::vector<Design> designs()
{
    std::vector<Design> all;
    // 1: a wide rounded loop with gentle bends and a few rocks well off the line.
    all.push_back({250,
                   200,
                   {{34, -28, 16}, {-20, -28, 16}, {-36, 0, 16}, {-20, 28, 16}, {34, 28, 16}},
                   {34, 10},
                   {{"Rock", 0.14, 8}, {"Boulder", 0.3, -9}, {"Rock", 0.62, 8}, {"Boulder", 0.8, -9}},
                   9.5,
                   120,
                   101,
                   2.5,
                   {0x6DB54F, 0x5EA544, 0x4C8A3A, 0xD3C49A, 0x5C5F66, 0x686B72, 0xD8322B, 0xF2F2EE, 31},
                   12.70});
    // 2: a long loop with an S-bend in its lower half and rocks closer to the line. Its forest
    // greens are dark: the road is darker still, and the run-off a lighter sand, to stand out as
    // much as on the other courses.
    all.push_back({276,
                   226,
                   {{-38, 32, 14}, {4, 32, 12}, {14, 6, 10}, {40, 2, 12}, {40, -30, 14}, {-38, -30, 14}},
                   {-38, -14},
                   {{"Rock", 0.1, 4.5},
                    {"Boulder", 0.2, -5},
                    {"Rock", 0.42, -4.5},
                    {"Boulder", 0.52, 5},
                    {"Rock", 0.66, 4.5},
                    {"Rock", 0.74, -4.5},
                    {"Boulder", 0.86, 5},
                    {"Rock", 0.92, -4.5}},
                   9.5,
                   220,
                   202,
                   2.5,
                   {0x4F8F3E, 0x427F35, 0x35662B, 0xC4A06C, 0x3C3E43, 0x484A50, 0xD8322B, 0xF2F2EE, 32},
                   14.25});
    // 3: a notched loop with a hairpin dipping into it, and obstacles on both sides. The gate sits
    // level with the room between the notch and the hairpin, so that the wall behind it runs right
    // across the infield to the far side, halfway round the lap: no way round its end, and none
    // from the notch to the hairpin, saves a car any of the lap.
    all.push_back({300,
                   250,
                   {{44, -36, 12},
                    {-8, -36, 10},
                    {-8, -8, 9},
                    {-46, -8, 10},
                    {-46, 38, 12},
                    {-6, 38, 8},
                    {-6, 14, 8},
                    {12, 14, 8},
                    {12, 38, 8},
                    {44, 38, 12}},
                   {44, 7.2},
                   {{"Rock", 0.06, 4},
                    {"Boulder", 0.1, -4.5},
                    {"Rock", 0.2, 4},
                    {"Rock", 0.3, -4},
                    {"Boulder", 0.4, 4.5},
                    {"Rock", 0.5, -4},
                    {"Boulder", 0.58, 4.5},
                    {"Rock", 0.7, 4},
                    {"Boulder", 0.8, -4.5},
                    {"Rock", 0.88, 4},
                    {"Rock", 0.95, -4}},
                   9.5,
                   110,
                   303,
                   2.5,
                   {0xD8B77E, 0xC9A46A, 0xB08A55, 0xB86A42, 0x4B4D53, 0x57595F, 0x2F6FD0, 0xF2F2EE, 33},
                   20.10});
    // 4: a hairpin, a chicane and rocks along the back straight, both sides, close past the kerbs.
    all.push_back({290,
                   246,
                   {{-50, 44, 10},
                    {-10, 44, 8},
                    {-10, 20, 8},
                    {10, 20, 8},
                    {10, 44, 8},
                    {50, 44, 10},
                    {50, 12, 9},
                    {34, -2, 9},
                    {34, -42, 10},
                    {-50, -42, 10}},
                   {-50, -20},
                   {{"Rock", 0.05, 3.5},
                    {"Boulder", 0.1, -6},
                    {"Rock", 0.2, 3.5},
                    {"Rock", 0.3, -3.5},
                    {"Boulder", 0.38, 5.5},
                    {"Rock", 0.5, -3.5},
                    {"Rock", 0.58, 3.5},
                    {"Boulder", 0.7, -6},
                    {"Rock", 0.76, 3.5},
                    {"Rock", 0.8, -3.5},
                    {"Rock", 0.84, 3.5},
                    {"Boulder", 0.88, -6},
                    {"Rock", 0.92, 3.5},
                    {"Rock", 0.96, -3.5}},
                   9.5,
                   160,
                   404,
                   2.2,
                   {0x77706A, 0x68625C, 0x55504B, 0xC2A86E, 0x2B2C30, 0x35363B, 0xD8322B, 0xF2F2EE, 34},
                   19.60});
    return all;
}

/**
 * Refuses a course on which the gate is reached from the grid quicker than by the lap: round the
 * scenery, or across the infield at the crawl the race leaves a car off the course, with the road
 * driven at the red bot's average speed.
 */
void checkRoutes(const std::string& name, const Design& design, const Layout& layout)
{
    RouteMap map;
    map.width = design.width;
    map.height = design.height;
    map.line = layout.line;
    // The game puts the player 1.5 tiles left of START.
    map.grid = {layout.start.x - 1.5, layout.start.y};
    // The finish's collision volume: 7 tiles across the gate, 1 deep.
    map.gate = {layout.gate, {3.5, 0.5}, static_cast<double>(layout.heading)};
    for (const Placed& piece : layout.objects)
        if (piece.name != "START" && piece.name != "WIND")
            map.scenery.push_back({piece.at, halfSize(piece.name), static_cast<double>(piece.angle)});
    double lap = 0;
    for (std::size_t i = 1; i < layout.line.size(); ++i)
        lap += length(layout.line[i] - layout.line[i - 1]);
    map.roadSpeed = lap / design.redLap;
    const RouteTimes times = routeTimes(map);
    std::ostringstream problem;
    if (times.lap < 0)
        problem << name << ": the gate cannot be reached from the grid along the course";
    else if (times.fastest < times.lap)
        problem << name << ": the gate is reached from the grid in " << times.fastest << " s, quicker than the lap's "
                << times.lap << " s";
    if (!problem.str().empty())
        throw std::logic_error(problem.str());
}

} // namespace

std::vector<GeneratedMap> gameCourseMaps()
{
    std::vector<GeneratedMap> maps;
    int level = 1;
    for (const Design& design : designs())
    {
        const Layout layout = CourseLayout(design).build();
        const std::string name = "L" + std::to_string(level++);
        checkRoutes(name, design, layout);
        maps.push_back({name + "/" + name + "Map.tmx", tmxText(design, layout)});
    }
    return maps;
}

std::vector<double> redLapTimes()
{
    std::vector<double> laps;
    for (const Design& design : designs())
        laps.push_back(design.redLap);
    return laps;
}

GeneratedFile gameCourseGrounds()
{
    bundle::BundleWriter writer;
    int level = 1;
    for (const Design& design : designs())
    {
        const Layout layout = CourseLayout(design).build();
        const std::string name = "Ground" + std::to_string(level++);
        // The road follows the line as the race reads it from the map: whole tiles.
        writer.addMesh(name + "Mesh", groundMesh(layout.line, layout.gate, design.ground));
        bundle::Node node;
        node.id = name;
        node.model.mesh = name + "Mesh";
        node.model.materials = {"Ground", name + "Checker"};
        writer.addNode(node);
    }
    return {"models/Ground.qmf", writer.bytes()};
}

std::vector<GeneratedFile> gameCourseCheckers()
{
    std::vector<GeneratedFile> files;
    int level = 1;
    for (const Design& design : designs())
        files.push_back({"models/Ground" + std::to_string(level++) + ".dds", checkerTexture(design.ground)});
    return files;
}

} // namespace courses
} // namespace tessera
