// The four race maps as the race reads them: each parses with the game's TMX reader and holds
// what a race needs (a centre line, the grid, the finish gate, scenery the template scene can
// clone); the line bends gently enough to drive, the scenery keeps clear of it, and both
// computer-driven bots, driven by the game's model, get once round and through the gate without
// touching anything. A picture of each course (course_L<n>.png: the line and the 6-tile band
// where the player keeps full speed, the scenery, the grid, the gate and the bots' paths) is left
// in the build folder for a look.
#include "RaceDrive.h"
#include "tools/BundleBytes.h"
#include "tools/PngOut.h"

#include "bundle/ModelBuilder.h"
#include "courses/CourseBuilder.h"
#include "courses/CourseRoutes.h"

#include "core/FileSystem.h"
#include "core/Properties.h"
#include "support/SourceDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

using namespace tessera;
using namespace course_test;

namespace
{

const int LEVELS = 4;

std::string mapPath(int level)
{
    const std::string n = std::to_string(level);
    return std::string(TESSERA_RESOURCE_DIR) + "/L" + n + "/L" + n + "Map.tmx";
}

/** The ids of the template scene's top-level nodes. */
std::set<std::string> templateNodes()
{
    std::set<std::string> ids;
    // Read as the game reads it: below the resource path.
    const std::string previous = FileSystem::getResourcePath();
    FileSystem::setResourcePath(TESSERA_RESOURCE_DIR "/../");
    std::unique_ptr<Properties> file(Properties::create("res/StaticObjects.scene"));
    FileSystem::setResourcePath(previous.c_str());
    if (!file)
        return ids;
    Properties* scene =
        file->getNamespace() && std::string(file->getNamespace()) == "scene" ? file.get() : file->getNextNamespace();
    if (!scene)
        return ids;
    while (Properties* node = scene->getNextNamespace())
        if (std::string(node->getNamespace()) == "node" && node->getId())
            ids.insert(node->getId());
    return ids;
}

/** The x, y boxes of the scenery models, read from the generated bundles. */
std::map<std::string, Footprint> sceneryFootprints()
{
    std::map<std::string, Footprint> footprints;
    for (const tessera::bundle::GeneratedFile& file : tessera::bundle::gameModelBundles())
    {
        if (file.path != "models/Decorations.qmf")
            continue;
        const bundle_test::Header header = bundle_test::readHeader(file.bytes);
        for (const bundle_test::Reference& r : header.references)
        {
            if (r.type != 34)
                continue;
            bundle_test::ByteReader in(file.bytes, r.offset);
            const bundle_test::MeshRecord mesh = bundle_test::readMesh(in);
            const std::string name = r.id.substr(0, r.id.size() - 4); // "<name>Mesh"
            footprints[name] = {{(mesh.box[0] + mesh.box[3]) / 2, (mesh.box[1] + mesh.box[4]) / 2},
                                {(mesh.box[3] - mesh.box[0]) / 2, (mesh.box[4] - mesh.box[1]) / 2}};
        }
    }
    return footprints;
}

struct Picture
{
    int scale = 6;
    int width;
    int height;
    float left;
    float top;
    std::vector<std::uint8_t> pixels;

    explicit Picture(const Course& course)
        : width(course.width * 6), height(course.height * 6), left(-static_cast<float>(course.width / 2)),
          top(-static_cast<float>(course.height / 2)), pixels(static_cast<std::size_t>(width) * height * 3)
    {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
            {
                // The map's tiles in two greens, a checker of 4 tiles.
                const bool dark = ((x / scale / 4) + (y / scale / 4)) % 2 == 0;
                put(x, y, dark ? 0x4E8A3A : 0x5C9A46);
            }
    }

    void put(int x, int y, std::uint32_t rgb)
    {
        if (x < 0 || y < 0 || x >= width || y >= height)
            return;
        std::uint8_t* p = &pixels[(static_cast<std::size_t>(y) * width + x) * 3];
        p[0] = static_cast<std::uint8_t>(rgb >> 16);
        p[1] = static_cast<std::uint8_t>(rgb >> 8);
        p[2] = static_cast<std::uint8_t>(rgb);
    }

    /** A filled disc of `radius` tiles at a map position (y down, as the map editor shows it). */
    void disc(Vec at, float radius, std::uint32_t rgb)
    {
        const float cx = (at.x - left) * scale;
        const float cy = (at.y - top) * scale;
        const float r = std::max(0.7f, radius * scale);
        for (int y = static_cast<int>(cy - r) - 1; y <= static_cast<int>(cy + r) + 1; ++y)
            for (int x = static_cast<int>(cx - r) - 1; x <= static_cast<int>(cx + r) + 1; ++x)
                if ((x + 0.5f - cx) * (x + 0.5f - cx) + (y + 0.5f - cy) * (y + 0.5f - cy) <= r * r)
                    put(x, y, rgb);
    }

    void line(Vec a, Vec b, float radius, std::uint32_t rgb)
    {
        const int steps = static_cast<int>(length(b - a) * scale) + 1;
        for (int i = 0; i <= steps; ++i)
            disc(a + (b - a) * (static_cast<float>(i) / steps), radius, rgb);
    }
};

/** A picture of the course, with the bots' paths when a race is given and a route when one is. */
void drawCourse(const Course& course, const Race* race, const std::map<std::string, Footprint>& footprints,
                const std::string& path, const std::vector<tessera::courses::Point>& route = {})
{
    Picture picture(course);
    for (const std::vector<Vec>& line : course.lines)
        for (std::size_t i = 1; i < line.size(); ++i)
            picture.line(line[i - 1], line[i], 6.0f, 0x8FB870);
    for (const std::vector<Vec>& line : course.lines)
        for (std::size_t i = 1; i < line.size(); ++i)
            picture.line(line[i - 1], line[i], 0.35f, 0xF4F4F0);
    if (race)
        for (const course_test::Bot& bot : race->bots())
            for (const Vec& p : bot.path)
                picture.disc(p, 0.12f, bot.kind == 1 ? 0xE5302A : 0x1F6FE5);
    for (std::size_t i = 1; i < route.size(); ++i)
        picture.line({static_cast<float>(route[i - 1].x), static_cast<float>(route[i - 1].y)},
                     {static_cast<float>(route[i].x), static_cast<float>(route[i].y)}, 0.3f, 0xFF8C00);
    for (const Piece& piece : course.pieces)
    {
        const float a = piece.angle * 0.017453292f;
        const Vec along = {std::cos(a), std::sin(a)};
        if (piece.name == "WIND")
            picture.line(piece.at - along * 3.5f, piece.at + along * 3.5f, 0.5f, 0x111111);
        else if (piece.name == "Barrier")
            picture.line(piece.at - along, piece.at + along, 0.25f, 0xE53935);
        else if (footprints.count(piece.name))
        {
            const Footprint& f = footprints.at(piece.name);
            picture.disc(piece.at, std::min(f.half.x, f.half.y),
                         piece.name == "Rock"      ? 0x8E949C
                         : piece.name == "Boulder" ? 0xA0968A
                         : piece.name == "Pine"    ? 0x1F6E32
                                                   : 0x6CC24A);
        }
    }
    if (course.hasStart)
    {
        const float a = course.heading * 0.017453292f;
        const Vec heading = {static_cast<float>(-std::sin(-a)), static_cast<float>(-std::cos(a))};
        picture.line(course.start, course.start + heading * 4, 0.3f, 0xFFC21A);
        picture.disc(course.start, 0.8f, 0xFFC21A);
    }
    bundle_test::writePng(path, picture.width, picture.height, 3, picture.pixels);
}

class CourseMapTest : public ::testing::TestWithParam<int>
{
protected:
    void SetUp() override
    {
        _map.parseFile(mapPath(GetParam()));
        ASSERT_FALSE(_map.hasError()) << _map.getErrorText();
        _course = readCourse(_map);
    }

    TmxMap _map;
    Course _course;
    std::map<std::string, Footprint> _footprints = sceneryFootprints();
};

TEST_P(CourseMapTest, HoldsWhatTheRaceNeeds)
{
    EXPECT_GT(_map.getTileWidth(), 0);
    EXPECT_GT(_map.getTileHeight(), 0);
    EXPECT_EQ(_map.getWidth() % 2, 0);
    EXPECT_EQ(_map.getHeight() % 2, 0);
    ASSERT_FALSE(_map.getObjectGroups().empty());
    EXPECT_TRUE(_course.problems.empty());
    ASSERT_FALSE(_course.lines.empty());
    for (const std::vector<Vec>& line : _course.lines)
        EXPECT_GE(line.size(), 8u);
    EXPECT_TRUE(_course.hasStart);
    const std::set<std::string> templates = templateNodes();
    int finishes = 0;
    for (const Piece& piece : _course.pieces)
    {
        finishes += piece.name == "WIND";
        EXPECT_TRUE(templates.count(piece.name)) << piece.name << " has no template node";
    }
    EXPECT_EQ(finishes, 1);
    // Every position lies on a whole tile, so nothing depends on how pixels are divided.
    for (const TmxObject& object : _map.getObjectGroups().front().objects)
    {
        EXPECT_EQ(object.x % _map.getTileWidth(), 0) << object.name;
        EXPECT_EQ(object.y % _map.getTileHeight(), 0) << object.name;
    }
}

TEST_P(CourseMapTest, LineBendsGentlyAndSceneryKeepsClear)
{
    ASSERT_FALSE(_course.lines.empty());
    const std::vector<Vec>& line = _course.lines.front();
    float lap = 0;
    for (std::size_t i = 1; i < line.size(); ++i)
    {
        const Vec a = line[i] - line[i - 1];
        lap += length(a);
        EXPECT_GE(length(a), 2.0f) << "segment " << i;
        if (i + 1 < line.size())
        {
            const Vec b = line[i + 1] - line[i];
            const float turn = std::fabs(std::atan2(a.x * b.y - a.y * b.x, dot(a, b))) * 57.29578f;
            EXPECT_LE(turn, 36.0f) << "at point " << i;
        }
    }
    EXPECT_GE(lap, 250.0f);
    const float hw = static_cast<float>(_course.width / 2);
    const float hh = static_cast<float>(_course.height / 2);
    for (const Piece& piece : _course.pieces)
    {
        EXPECT_TRUE(piece.at.x > -hw && piece.at.x < hw && piece.at.y > -hh && piece.at.y < hh) << piece.name;
        if (piece.name == "WIND")
        {
            // The finish closes the line, a lap away from where the line begins.
            EXPECT_LE(length(piece.at - line.back()), 1.0f);
            EXPECT_GE(length(piece.at - line.front()), 6.0f);
            continue;
        }
        EXPECT_GE(lineDistance(line, piece.at, nullptr), 3.0f)
            << piece.name << " at " << piece.at.x << ", " << piece.at.y;
    }
    // No other part of the course passes near the grid.
    std::vector<Vec> rest(line.begin() + 2, line.end() - 2);
    EXPECT_GE(lineDistance(rest, _course.start, nullptr), 12.0f);
}

/** The length of the course's line, from the grid round to the gate. */
float lapLength(const Course& course)
{
    const std::vector<Vec>& line = course.lines.front();
    float lap = 0;
    for (std::size_t i = 1; i < line.size(); ++i)
        lap += length(line[i] - line[i - 1]);
    return lap;
}

TEST_P(CourseMapTest, BothComputerBotsDriveOnceRoundWithoutTouchingAnything)
{
    const float lap = lapLength(_course);
    // The driving model steps with each frame's time, so the bots' paths shift with the frame rate.
    for (int framesPerSecond : {30, 60, 144})
    {
        SCOPED_TRACE(std::to_string(framesPerSecond) + " frames a second");
        Race race(_course, _footprints);
        race.run(120, framesPerSecond);
        const std::string picture = "course_L" + std::to_string(GetParam()) + ".png";
        if (framesPerSecond == 60)
            drawCourse(_course, &race, _footprints, picture);
        for (const course_test::Bot& bot : race.bots())
        {
            SCOPED_TRACE(bot.kind == 1 ? "red" : "blue");
            EXPECT_GE(bot.finishTime, 0.0f) << "never reached the finish (see " << picture << ")";
            EXPECT_EQ(bot.hits, 0) << "touched " << bot.firstHit;
            // A real lap: no faster than the bots' top speed (35 tiles a second, two steps a frame).
            EXPECT_GE(bot.finishTime, lap / 70.0f);
            if (framesPerSecond == 60)
                std::printf("L%d %s: %.1f s for %.0f tiles, %.1f tiles from the line at most, %.1f from %s at least\n",
                            GetParam(), bot.kind == 1 ? "red" : "blue", bot.finishTime, lap, bot.farthestFromLine,
                            bot.closest, bot.closestTo.c_str());
        }
    }
}

/** The corners of a piece's box on the map, in order round it. */
std::vector<Vec> boxCorners(const Piece& piece, const Footprint& footprint)
{
    const float a = piece.angle * 0.017453292f;
    const Vec along = {std::cos(a), std::sin(a)};
    const Vec across = {-along.y, along.x};
    std::vector<Vec> box;
    for (auto [u, v] : {std::pair{-1.0f, -1.0f}, {1.0f, -1.0f}, {1.0f, 1.0f}, {-1.0f, 1.0f}})
        box.push_back(piece.at + along * (footprint.centre.x + u * footprint.half.x) +
                      across * (footprint.centre.y + v * footprint.half.y));
    return box;
}

/** The room between two boxes (convex, corners in order); 0 when they touch or overlap. */
float boxGap(const std::vector<Vec>& a, const std::vector<Vec>& b)
{
    auto side = [](Vec p, Vec q, Vec r) { return (q.x - p.x) * (r.y - p.y) - (q.y - p.y) * (r.x - p.x); };
    auto inside = [&](const std::vector<Vec>& box, Vec p)
    {
        bool positive = false, negative = false;
        for (std::size_t i = 0; i < box.size(); ++i)
        {
            const float s = side(box[i], box[(i + 1) % box.size()], p);
            positive = positive || s > 0;
            negative = negative || s < 0;
        }
        return !(positive && negative);
    };
    if (inside(a, b[0]) || inside(b, a[0]))
        return 0;
    float gap = 1e9f;
    for (std::size_t i = 0; i < a.size(); ++i)
        for (std::size_t j = 0; j < b.size(); ++j)
        {
            const Vec a0 = a[i], a1 = a[(i + 1) % a.size()], b0 = b[j], b1 = b[(j + 1) % b.size()];
            if ((side(a0, a1, b0) > 0) != (side(a0, a1, b1) > 0) && (side(b0, b1, a0) > 0) != (side(b0, b1, a1) > 0))
                return 0;
            gap = std::min({gap, segmentDistance(a0, a1, b0), segmentDistance(a0, a1, b1), segmentDistance(b0, b1, a0),
                            segmentDistance(b0, b1, a1)});
        }
    return gap;
}

TEST_P(CourseMapTest, NoTwoPiecesOfSceneryCanWedgeACarBetweenThem)
{
    // A car's box (1.4 x 2.2) measures at most its diagonal across. Two pieces closer than that
    // can hold a car touching both, which the race's contact handling never lets go of, unless
    // they are pieces of one straight wall: barriers end to end in a line, turned alike.
    const float carAcross = 2 * BOT_RADIUS;
    std::vector<std::pair<const Piece*, std::vector<Vec>>> boxes;
    for (const Piece& piece : _course.pieces)
        if (piece.name != "WIND" && _footprints.count(piece.name))
            boxes.emplace_back(&piece, boxCorners(piece, _footprints.at(piece.name)));
    int walls = 0;
    for (std::size_t i = 0; i < boxes.size(); ++i)
        for (std::size_t j = i + 1; j < boxes.size(); ++j)
        {
            const Piece& a = *boxes[i].first;
            const Piece& b = *boxes[j].first;
            const float gap = boxGap(boxes[i].second, boxes[j].second);
            if (gap >= carAcross)
                continue;
            const float turn = a.angle * 0.017453292f;
            const Vec along = {std::cos(turn), std::sin(turn)};
            auto inLine = [&](const Piece& p)
            {
                const Vec apart = p.at - a.at;
                return p.name == "Barrier" && p.angle == a.angle &&
                       std::fabs(along.x * apart.y - along.y * apart.x) < 0.01f;
            };
            // End to end, or with more of the same wall between them.
            bool oneWall = a.name == "Barrier" && inLine(b) && length(b.at - a.at) <= 2.1f;
            for (const auto& [between, corners] : boxes)
                oneWall = oneWall || (a.name == "Barrier" && inLine(b) && inLine(*between) &&
                                      dot(between->at - a.at, b.at - between->at) > 0);
            walls += oneWall;
            EXPECT_TRUE(oneWall) << a.name << " at " << a.at.x << ", " << a.at.y << " and " << b.name << " at "
                                 << b.at.x << ", " << b.at.y << " leave " << gap << " tiles between them";
        }
    EXPECT_GE(walls, 1) << "the wall between the gate and the grid";
}

TEST_P(CourseMapTest, ReversingFromTheGridMeetsAWallBeforeTheGate)
{
    // Straight back from anywhere across the grid and the road beside it (the band where a car
    // keeps its speed, 6 tiles either side of the line, and a car's width more), the first thing
    // a car touches is a barrier, never the finish.
    ASSERT_TRUE(_course.hasStart);
    const float a = _course.heading * 0.017453292f;
    // The heading the race gives the bots: (0, -1) turned by the grid's angle.
    const Vec forward = {std::sin(a), -std::cos(a)};
    const Vec across = {-forward.y, forward.x};
    // From where the line starts, just behind the grid's last row.
    const Vec behindGrid = _course.lines.front().front();
    int walled = 0;
    for (float side = -8.0f; side <= 8.0f; side += 0.25f)
    {
        const Vec from = behindGrid + across * side;
        std::string first;
        for (float back = 0; back < 40 && first.empty(); back += 0.1f)
        {
            const Vec p = from - forward * back;
            for (const Piece& piece : _course.pieces)
            {
                const auto footprint = piece.name == "WIND" ? Footprint{{0, 0}, {3.5f, 0.5f}} : _footprints[piece.name];
                if (clearance(piece, footprint, p) < 0)
                {
                    first = piece.name;
                    break;
                }
            }
        }
        EXPECT_NE(first, "WIND") << "reversing " << side << " tiles beside the line reaches the finish";
        walled += first == "Barrier";
    }
    EXPECT_EQ(walled, 65) << "a barrier behind every place across the road";
}

/** What a route from the grid to the gate has to go by on the course, the scenery as big as its models. */
tessera::courses::RouteMap routeMap(const Course& course, const std::map<std::string, Footprint>& footprints)
{
    tessera::courses::RouteMap map;
    map.width = course.width;
    map.height = course.height;
    for (const Vec& p : course.lines.front())
        map.line.push_back({p.x, p.y});
    // The player takes the first place of the grid, 1.5 tiles left of START.
    map.grid = {course.start.x - 1.5, course.start.y};
    for (const Piece& piece : course.pieces)
    {
        const double a = piece.angle * 0.017453292;
        if (piece.name == "WIND")
        {
            map.gate = {{piece.at.x, piece.at.y}, {3.5, 0.5}, piece.angle};
            continue;
        }
        const auto footprint = footprints.find(piece.name);
        if (footprint == footprints.end())
            continue;
        const Vec c = footprint->second.centre;
        map.scenery.push_back(
            {{piece.at.x + c.x * std::cos(a) - c.y * std::sin(a), piece.at.y + c.x * std::sin(a) + c.y * std::cos(a)},
             {footprint->second.half.x, footprint->second.half.y},
             piece.angle});
    }
    return map;
}

/** The red bot's lap as the race drives it: the slowest of the frame rates a player may have. */
float slowestRedLap(const Course& course, const std::map<std::string, Footprint>& footprints)
{
    float slowest = 0;
    for (int framesPerSecond : {20, 30, 45, 60})
    {
        Race race(course, footprints);
        race.run(120, framesPerSecond);
        for (const course_test::Bot& bot : race.bots())
            if (bot.kind == 1)
                slowest = bot.finishTime < 0 ? 1e9f : std::max(slowest, bot.finishTime);
    }
    return slowest;
}

TEST_P(CourseMapTest, NoWayRoundTheSceneryBeatsTheLap)
{
    // The check the generator makes of each course, on the committed map: the road driven at the
    // red bot's average speed over its lap, beyond 6 tiles of the line the crawl of 20 frames a
    // second, round every piece of scenery. From the grid, no route to the gate, round the wall
    // behind it or across the infield, is quicker than the lap. The red lap the generator takes is
    // the one the race drives. A picture of the quickest route, route_L<n>.png, is left beside the
    // course's.
    ASSERT_TRUE(_course.hasStart);
    const double red = tessera::courses::redLapTimes().at(static_cast<std::size_t>(GetParam() - 1));
    EXPECT_NEAR(red, slowestRedLap(_course, _footprints), 0.05);
    tessera::courses::RouteMap map = routeMap(_course, _footprints);
    map.roadSpeed = lapLength(_course) / red;
    const tessera::courses::RouteTimes times = tessera::courses::routeTimes(map);
    drawCourse(_course, nullptr, _footprints, "route_L" + std::to_string(GetParam()) + ".png", times.fastestRoute);
    EXPECT_GT(times.lap, 0.0) << "the gate cannot be reached along the course";
    EXPECT_GE(times.fastest, times.lap * (1 - 1e-9))
        << "a way round the scenery takes " << times.fastest << " s, the lap " << times.lap << " s";
    std::printf("L%d: at %.1f tiles a second the lap takes %.2f s, the quickest way from the grid to the gate %.2f s\n",
                GetParam(), map.roadSpeed, times.lap, times.fastest);
}

/** A map with its race's route map, the road at the red bot's average speed as the race drives it. */
tessera::courses::RouteMap routeMapOf(const std::string& path)
{
    TmxMap tmx;
    tmx.parseFile(path);
    EXPECT_FALSE(tmx.hasError()) << tmx.getErrorText();
    const Course course = readCourse(tmx);
    const std::map<std::string, Footprint> footprints = sceneryFootprints();
    tessera::courses::RouteMap map = routeMap(course, footprints);
    map.roadSpeed = lapLength(course) / slowestRedLap(course, footprints);
    return map;
}

TEST(CourseRoutesTest, FindsTheWayRoundTheEndOfAWallThatStopsShortOfTheHairpin)
{
    // Course 3 as it was: the gate on the straight beside the hairpin, the wall behind it across
    // the infield to 10 tiles short of the hairpin's last leg. Reversing from the grid along the
    // wall, round its inner end onto that leg and back into the gate beat the red bot's lap at 45
    // frames a second and fewer.
    const tessera::courses::RouteMap map =
        routeMapOf(tessera::test::sourceDir() + "/tests/courses/data/L3WallWithAWayRound.tmx");
    const tessera::courses::RouteTimes times = tessera::courses::routeTimes(map);
    ASSERT_GT(times.lap, 0.0);
    EXPECT_LT(times.fastest, times.lap * 0.7);
    // Round the wall's inner end (x = 39, y = 47), between it and the hairpin's leg at x = 30.
    bool roundTheEnd = false;
    for (const tessera::courses::Point& p : times.fastestRoute)
        roundTheEnd = roundTheEnd || (p.x > 30 && p.x < 40 && std::fabs(p.y - 47) < 1.5);
    EXPECT_TRUE(roundTheEnd);
}

TEST(CourseRoutesTest, AShortWallIsDrivenRound)
{
    // The wall behind the gate as it was, 12 tiles to either side of the line: reversing round
    // its end and into the gate from behind beats the lap by far.
    TmxMap tmx;
    tmx.parseFile(mapPath(1));
    ASSERT_FALSE(tmx.hasError());
    Course course = readCourse(tmx);
    Vec gate;
    for (const Piece& piece : course.pieces)
        if (piece.name == "WIND")
            gate = piece.at;
    std::vector<Piece> kept;
    for (const Piece& piece : course.pieces)
        if (!(piece.name == "Barrier" && piece.angle == 0 && std::fabs(piece.at.y - gate.y) < 4 &&
              std::fabs(piece.at.x - gate.x) > 12.5f))
            kept.push_back(piece);
    course.pieces = kept;
    tessera::courses::RouteMap map = routeMap(course, sceneryFootprints());
    map.roadSpeed = lapLength(course) / tessera::courses::redLapTimes().front();
    const tessera::courses::RouteTimes times = tessera::courses::routeTimes(map);
    EXPECT_GT(times.lap, 0.0);
    EXPECT_LT(times.fastest, times.lap);
    // The crawl beyond the line's band: about 10.4 tiles a second at 20 frames a second, about 4
    // at 60, slower the more frames a second.
    EXPECT_NEAR(tessera::courses::crawlSpeed(20), 10.4, 0.05);
    EXPECT_NEAR(tessera::courses::crawlSpeed(60), 3.9, 0.1);
    EXPECT_GT(tessera::courses::crawlSpeed(20), tessera::courses::crawlSpeed(30));
    EXPECT_GT(tessera::courses::crawlSpeed(30), tessera::courses::crawlSpeed(60));
}

TEST_P(CourseMapTest, BotsThatNeverBrakeAreNeverHeldByTheScenery)
{
    // Flat out through every bend the bots run wide onto the run-off and into the barriers
    // outside the curves; they may bounce off, but nothing may hold them: both still finish.
    for (int framesPerSecond : {30, 60, 144})
    {
        SCOPED_TRACE(std::to_string(framesPerSecond) + " frames a second");
        Race race(_course, _footprints);
        race.neverBrake();
        race.run(120, framesPerSecond);
        for (const course_test::Bot& bot : race.bots())
        {
            SCOPED_TRACE(bot.kind == 1 ? "red" : "blue");
            EXPECT_GE(bot.finishTime, 0.0f) << "held after touching " << bot.firstHit;
            EXPECT_LT(bot.hits, 30) << "bounced again and again off " << bot.firstHit;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, CourseMapTest, ::testing::Range(1, LEVELS + 1),
                         [](const ::testing::TestParamInfo<int>& info) { return "L" + std::to_string(info.param); });

} // namespace
