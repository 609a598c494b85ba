// The races' floors as the course generator draws them from the committed maps: flat faces under
// the race's lines, out to the sky dome, and along every map's centre line a road, its edges and
// the run-off in colours of their own, set apart from each other and from the ground beyond, which
// is a checker of squares in two tones, one texel of its texture a square.
#include "RaceDrive.h"
#include "tools/BundleBytes.h"

#include "courses/CourseBuilder.h"
#include "courses/CourseGround.h"
#include "graphics/TextureFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

using namespace course_test;

namespace
{

/** A face of the floor seen from above: its corners, height and colour (0xRRGGBB). */
struct Face
{
    std::array<Vec, 3> corners;
    float z;
    std::uint32_t colour;
};

std::map<std::string, bundle_test::MeshRecord> grounds()
{
    const tessera::courses::GeneratedFile file = tessera::courses::gameCourseGrounds();
    EXPECT_EQ(file.path, "models/Ground.qmf");
    const bundle_test::Header header = bundle_test::readHeader(file.bytes);
    std::map<std::string, bundle_test::MeshRecord> meshes;
    for (const bundle_test::Reference& r : header.references)
    {
        if (r.type != 2)
            continue;
        bundle_test::ByteReader in(file.bytes, r.offset);
        const bundle_test::NodeRecord node = bundle_test::readNode(in, header);
        EXPECT_EQ(node.materials, (std::vector<std::string>{"Ground", r.id + "Checker"})) << r.id;
        bundle_test::ByteReader meshIn(file.bytes, header.find(node.mesh.substr(1)).offset);
        meshes[r.id] = bundle_test::readMesh(meshIn);
    }
    return meshes;
}

/** Each floor's checker texture, by its file's path below res/. */
std::map<std::string, tessera::TextureFile> checkers()
{
    std::map<std::string, tessera::TextureFile> textures;
    for (const tessera::courses::GeneratedFile& file : tessera::courses::gameCourseCheckers())
    {
        tessera::TextureFileError error;
        EXPECT_TRUE(
            tessera::readDds(file.bytes.data(), file.bytes.size(), file.path.c_str(), textures[file.path], error))
            << error.message;
    }
    return textures;
}

class CourseGroundTest : public ::testing::TestWithParam<int>
{
protected:
    void SetUp() override
    {
        static const std::map<std::string, bundle_test::MeshRecord> all = grounds();
        static const std::map<std::string, tessera::TextureFile> textures = checkers();
        const std::string name = "Ground" + std::to_string(GetParam());
        ASSERT_EQ(all.count(name), 1u) << name;
        _mesh = &all.at(name);
        ASSERT_EQ(textures.count("models/" + name + ".dds"), 1u) << name;
        _checker = &textures.at("models/" + name + ".dds");
        const std::string n = std::to_string(GetParam());
        TmxMap map;
        map.parseFile(std::string(TESSERA_RESOURCE_DIR) + "/L" + n + "/L" + n + "Map.tmx");
        ASSERT_FALSE(map.hasError()) << map.getErrorText();
        _course = readCourse(map);
        ASSERT_FALSE(_course.lines.empty());
    }

    /** The checker texel at texture coordinates (u, v), as nearest filtering picks it (0xRRGGBB). */
    std::uint32_t texel(float u, float v) const
    {
        const tessera::TextureLevel& level = _checker->levels.front();
        const unsigned int column = std::min(static_cast<unsigned int>(u * level.width), level.width - 1);
        const unsigned int row = std::min(static_cast<unsigned int>(v * level.height), level.height - 1);
        const unsigned char* c = &_checker->data[level.offset + (std::size_t(row) * level.width + column) * 3];
        return (std::uint32_t(c[0]) << 16) | (std::uint32_t(c[1]) << 8) | c[2];
    }

    /**
     * The colour of the highest face over a point of the map; 0xFF000000 over none. The first part
     * is coloured by its vertices, the second (the checker) by its texture.
     */
    std::uint32_t colourAt(Vec p) const
    {
        float z = -1;
        std::uint32_t colour = 0xFF000000;
        const std::uint32_t stride = _mesh->floatsPerVertex();
        for (std::size_t partIndex = 0; partIndex < _mesh->parts.size(); ++partIndex)
            for (std::size_t t = 0; t + 2 < _mesh->parts[partIndex].indices.size(); t += 3)
            {
                const bundle_test::PartRecord& part = _mesh->parts[partIndex];
                const float* v[3];
                for (int k = 0; k < 3; ++k)
                    v[k] = &_mesh->vertices[std::size_t(part.indices[t + k]) * stride];
                if (v[0][2] <= z)
                    continue;
                float sides[3];
                for (int k = 0; k < 3; ++k)
                {
                    const float* a = v[k];
                    const float* b = v[(k + 1) % 3];
                    sides[k] = (b[0] - a[0]) * (p.y - a[1]) - (b[1] - a[1]) * (p.x - a[0]);
                }
                if (sides[0] < 0 || sides[1] < 0 || sides[2] < 0)
                    continue;
                z = v[0][2];
                if (partIndex == 1)
                {
                    // Texture coordinates at p, weighted by the sub-triangle opposite each corner.
                    const float whole = sides[0] + sides[1] + sides[2];
                    float u = 0, w = 0;
                    for (int k = 0; k < 3; ++k)
                    {
                        u += v[k][9] * sides[(k + 1) % 3] / whole;
                        w += v[k][10] * sides[(k + 1) % 3] / whole;
                    }
                    colour = texel(u, w);
                    continue;
                }
                const float* c = v[0] + 6;
                colour = (std::uint32_t(std::lround(c[0] * 255)) << 16) |
                         (std::uint32_t(std::lround(c[1] * 255)) << 8) | std::uint32_t(std::lround(c[2] * 255));
            }
        return colour;
    }

    const bundle_test::MeshRecord* _mesh = nullptr;
    const tessera::TextureFile* _checker = nullptr;
    Course _course;
};

/** The largest difference of a channel, 0 to 1. */
float difference(std::uint32_t a, std::uint32_t b)
{
    int most = 0;
    for (int shift : {0, 8, 16})
        most = std::max(most, std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)));
    return most / 255.0f;
}

TEST_P(CourseGroundTest, IsFlatUnderTheLinesAndReachesTheSky)
{
    const std::uint32_t stride = _mesh->floatsPerVertex();
    ASSERT_EQ(stride, 11u) << "position, normal, colour, texture coordinates";
    ASSERT_EQ(_mesh->parts.size(), 2u) << "the layers in vertex colours, then the checker";
    for (std::size_t i = 0; i < _mesh->vertices.size(); i += stride)
    {
        const float* v = &_mesh->vertices[i];
        ASSERT_TRUE(v[2] >= 0.0f && v[2] < 0.05f) << "below the race's lines at 0.1";
        ASSERT_TRUE(v[3] == 0.0f && v[4] == 0.0f && v[5] == 1.0f) << "facing up";
    }
    for (const bundle_test::PartRecord& part : _mesh->parts)
    {
        EXPECT_EQ(part.primitiveType, 4u) << "triangles";
        for (std::size_t t = 0; t + 2 < part.indices.size(); t += 3)
        {
            const float* a = &_mesh->vertices[std::size_t(part.indices[t]) * stride];
            const float* b = &_mesh->vertices[std::size_t(part.indices[t + 1]) * stride];
            const float* c = &_mesh->vertices[std::size_t(part.indices[t + 2]) * stride];
            ASSERT_GT((b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]), 0.0f)
                << "counter-clockwise from above, so the culled side is underneath";
        }
    }
    // Under the whole sky dome (600 tiles out), which stands on the floor.
    EXPECT_LE(_mesh->box[0], -600.0f) << "out to the sky dome";
    EXPECT_GE(_mesh->box[3], 600.0f);
    EXPECT_LE(_mesh->box[1], -600.0f);
    EXPECT_GE(_mesh->box[4], 600.0f);
}

TEST_P(CourseGroundTest, RoadEdgesAndRunOffFollowTheMapsLineInColoursOfTheirOwn)
{
    using tessera::courses::KERB_OUTSIDE;
    using tessera::courses::ROAD_HALF_WIDTH;
    using tessera::courses::RUN_OFF_OUTSIDE;
    const std::vector<Vec>& line = _course.lines.front();
    // Across the road at the middle of every segment, the closing one from the gate to the
    // line's start included; a sample counts where no other part of the course is nearer.
    const struct
    {
        const char* name;
        float offset;
    } bands[] = {{"road", 0.0f},
                 {"road", float(ROAD_HALF_WIDTH - 0.6f)},
                 {"edge", float(ROAD_HALF_WIDTH + KERB_OUTSIDE) / 2},
                 {"run-off", float(KERB_OUTSIDE + RUN_OFF_OUTSIDE) / 2},
                 {"ground", float(RUN_OFF_OUTSIDE) + 2.0f}};
    Vec gate;
    for (const Piece& piece : _course.pieces)
        if (piece.name == "WIND")
            gate = piece.at;
    std::map<std::string, std::set<std::uint32_t>> colours;
    int samples = 0;
    for (std::size_t i = 0; i < line.size(); ++i)
    {
        const Vec a = line[i];
        const Vec b = line[(i + 1) % line.size()];
        if (length(b - a) < 1e-3f)
            continue;
        const Vec middle = (a + b) * 0.5f;
        const Vec across = normalized(Vec{a.y - b.y, b.x - a.x});
        for (const auto& band : bands)
            for (float side : {-1.0f, 1.0f})
            {
                const Vec p = middle + across * (band.offset * side);
                std::vector<Vec> loop = line;
                loop.push_back(line.front());
                // Away from the chequered finish line under the gate, too.
                if (std::fabs(lineDistance(loop, p, nullptr) - band.offset) > 0.3f || length(p - gate) < 2.5f)
                    continue;
                const std::uint32_t colour = colourAt(p);
                ASSERT_NE(colour, 0xFF000000u) << "no floor at " << p.x << ", " << p.y;
                colours[band.name].insert(colour);
                ++samples;
            }
    }
    EXPECT_GT(samples, int(line.size()) * 6);
    ASSERT_EQ(colours.size(), 4u);
    // The road keeps to its own two tones; edges, run-off and the ground beyond each look different.
    EXPECT_LE(colours["road"].size(), 2u);
    const char* names[] = {"road", "edge", "run-off", "ground"};
    for (int i = 0; i < 4; ++i)
        for (int j = i + 1; j < 4; ++j)
            for (std::uint32_t a : colours[names[i]])
                for (std::uint32_t b : colours[names[j]])
                    EXPECT_GE(difference(a, b), i == 0 || j == 3 ? 0.15f : 0.1f)
                        << names[i] << " " << std::hex << a << " and " << names[j] << " " << b << " look alike";
}

/** The contrast ratio of two colours (0xRRGGBB), from their relative luminance: 1 to 21. */
double contrast(std::uint32_t a, std::uint32_t b)
{
    auto luminance = [](std::uint32_t colour)
    {
        double sum = 0;
        const double weights[] = {0.2126, 0.7152, 0.0722};
        for (int i = 0; i < 3; ++i)
        {
            const double c = ((colour >> (16 - 8 * i)) & 0xFF) / 255.0;
            sum += weights[i] * (c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4));
        }
        return sum;
    };
    const double la = luminance(a) + 0.05;
    const double lb = luminance(b) + 0.05;
    return std::max(la, lb) / std::min(la, lb);
}

TEST_P(CourseGroundTest, RoadAndRunOffStandOutFromTheGround)
{
    // The road's own tone (the one most of it has) against the checker's lighter squares, as
    // much on every course; the run-off, a band of its own, reads against them too.
    using tessera::courses::KERB_OUTSIDE;
    using tessera::courses::RUN_OFF_OUTSIDE;
    const std::vector<Vec>& line = _course.lines.front();
    std::map<std::uint32_t, int> road, runOff;
    for (std::size_t i = 1; i < line.size(); ++i)
    {
        const Vec a = line[i - 1];
        const Vec b = line[i];
        if (length(b - a) < 1e-3f)
            continue;
        const Vec across = normalized(Vec{a.y - b.y, b.x - a.x});
        for (float t : {0.3f, 0.5f, 0.7f})
        {
            const Vec p = a + (b - a) * t;
            ++road[colourAt(p)];
            const Vec off = p + across * (float(KERB_OUTSIDE + RUN_OFF_OUTSIDE) / 2);
            if (std::fabs(lineDistance(line, off, nullptr) - float(KERB_OUTSIDE + RUN_OFF_OUTSIDE) / 2) < 0.3f)
                ++runOff[colourAt(off)];
        }
    }
    const auto most = [](const std::map<std::uint32_t, int>& counts)
    {
        return std::max_element(counts.begin(), counts.end(),
                                [](const auto& x, const auto& y) { return x.second < y.second; })
            ->first;
    };
    ASSERT_FALSE(road.empty());
    ASSERT_FALSE(runOff.empty());
    const tessera::TextureLevel& level = _checker->levels.front();
    std::uint32_t lightest = 0;
    for (unsigned int row = 0; row < level.height; ++row)
        for (unsigned int column = 0; column < level.width; ++column)
        {
            const std::uint32_t t = texel((column + 0.5f) / level.width, (row + 0.5f) / level.height);
            if (contrast(t, 0) > contrast(lightest, 0))
                lightest = t;
        }
    EXPECT_GE(contrast(most(road), lightest), 2.5) << std::hex << "road " << most(road) << ", ground " << lightest;
    EXPECT_GE(contrast(most(runOff), lightest), 1.4)
        << std::hex << "run-off " << most(runOff) << ", ground " << lightest;
    std::printf("L%d: road against the ground %.2f, run-off %.2f\n", GetParam(), contrast(most(road), lightest),
                contrast(most(runOff), lightest));
}

TEST_P(CourseGroundTest, BeyondTheCourseLiesACheckerOfEightTileSquaresInTwoTones)
{
    const tessera::TextureLevel& level = _checker->levels.front();
    ASSERT_EQ(_checker->levels.size(), 1u);
    ASSERT_EQ(level.width, 45u);
    ASSERT_EQ(level.height, 40u);
    std::vector<Vec> loop = _course.lines.front();
    loop.push_back(loop.front());
    int squares = 0;
    for (unsigned int row = 0; row < level.height; ++row)
        for (unsigned int column = 0; column < level.width; ++column)
        {
            // The square's centre, and points just inside its left and lower edges.
            const Vec centre = {-180.0f + 8 * column + 4, -160.0f + 8 * row + 4};
            if (lineDistance(loop, centre, nullptr) < tessera::courses::RUN_OFF_OUTSIDE + 8)
                continue;
            ++squares;
            const std::uint32_t colour = colourAt(centre);
            ASSERT_EQ(colour, texel((column + 0.5f) / level.width, (row + 0.5f) / level.height))
                << "square " << column << ", " << row << ": one texel, the first row along the lowest y";
            EXPECT_EQ(colourAt({centre.x - 3.9f, centre.y - 3.9f}), colour) << "sharp-edged";
            // Squares side by side are told apart, however close their styles' two tones.
            if (column > 0)
            {
                EXPECT_GE(difference(colourAt({centre.x - 4.1f, centre.y}), colour), 0.03f)
                    << "square " << column << ", " << row << " and the one to its left look alike";
            }
            if (row > 0)
            {
                EXPECT_GE(difference(colourAt({centre.x, centre.y - 4.1f}), colour), 0.03f)
                    << "square " << column << ", " << row << " and the one below look alike";
            }
        }
    EXPECT_GT(squares, 45 * 40 / 2);
}

INSTANTIATE_TEST_SUITE_P(Levels, CourseGroundTest, ::testing::Range(1, 5),
                         [](const ::testing::TestParamInfo<int>& info) { return "L" + std::to_string(info.param); });

} // namespace
