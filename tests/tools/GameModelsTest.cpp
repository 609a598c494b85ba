// The game's model bundles as the engine will read them: every node's model names a mesh of
// the same bundle, a material per part, and flat-shaded triangles whose stored normals agree
// with their winding; and the pieces sit where the game puts them (cars one tile above the
// ground facing +y, decorations standing on the ground). It also leaves a picture of each model
// (model_<name>.png, front and rear three-quarter views) in its build folder, for a look.
#include "BundleBytes.h"
#include "PngOut.h"

#include "bundle/ModelBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

using namespace bundle_test;

namespace
{

// Pairs a node record with the mesh record that its model names, both read from the same bundle.
struct Model
{
    NodeRecord node;
    MeshRecord mesh;
};

// Walks every reference in the bundle's header. References of type 2 are read as nodes, and each
// node's mesh is read from the reference it names. Every other reference must be of type 34, the
// type a node's mesh is expected to have, and is skipped here. Results are keyed by reference id,
// so a repeated id keeps only the last node read.
std::map<std::string, Model> readModels(const std::vector<std::uint8_t>& bytes)
{
    const Header header = readHeader(bytes);
    std::map<std::string, Model> models;
    for (const Reference& r : header.references)
    {
        if (r.type != 2)
        {
            EXPECT_EQ(r.type, 34u) << r.id;
            continue;
        }
        ByteReader in(bytes, r.offset);
        Model model;
        model.node = readNode(in, header);
        // A node names its mesh as "#" followed by the mesh's id in this same bundle; substr(1)
        // drops the hash before the header lookup.
        EXPECT_EQ(model.node.mesh.substr(0, 1), "#") << r.id;
        const Reference& mesh = header.find(model.node.mesh.substr(1));
        EXPECT_EQ(mesh.type, 34u);
        ByteReader meshIn(bytes, mesh.offset);
        model.mesh = readMesh(meshIn);
        models[r.id] = model;
    }
    return models;
}

// Regenerates every model bundle on each call and maps each file path to its models. Each test
// that calls this builds the bundles afresh.
std::map<std::string, std::map<std::string, Model>> allModels()
{
    std::map<std::string, std::map<std::string, Model>> files;
    for (const tessera::bundle::GeneratedFile& file : tessera::bundle::gameModelBundles())
        files[file.path] = readModels(file.bytes);
    return files;
}

struct Vec
{
    double x, y, z;
};

// Vertices are stored as nine floats each: position at 0–2, normal at 3–5 and colour at 6–8.
// Vertex 2, for example, starts at float 18.
Vec position(const MeshRecord& m, std::uint32_t vertex)
{
    const float* v = &m.vertices[std::size_t(vertex) * 9];
    return {v[0], v[1], v[2]};
}

/**
 * A flat-shaded picture of a model from above and in front, lit as the game lights its scenes
 * (one directional light and an ambient term), in orthographic projection with a depth buffer.
 */
std::vector<std::uint8_t> picture(const MeshRecord& mesh, int size, double yaw)
{
    // A pitch of 0.45 radians tilts the view downward. At yaw 0, forward is (0, cos 0.45, −sin
    // 0.45), which looks along +y and down. Right stays horizontal, and up is right × forward, so
    // the three vectors form an orthonormal frame.
    const double pitch = 0.45;
    const Vec forward{std::sin(yaw) * std::cos(pitch), std::cos(yaw) * std::cos(pitch), -std::sin(pitch)};
    const Vec right{std::cos(yaw), -std::sin(yaw), 0};
    const Vec up{right.y * forward.z - right.z * forward.y, right.z * forward.x - right.x * forward.z,
                 right.x * forward.y - right.y * forward.x};
    // The light points downward and slightly toward −x and −y. A face is lit when its normal
    // points against this direction.
    const Vec light{-0.4, -0.55, -0.73};
    auto dotv = [](Vec a, Vec b) { return a.x * b.x + a.y * b.y + a.z * b.z; };
    const Vec centre{mesh.sphere[0], mesh.sphere[1], mesh.sphere[2]};
    // Maps the bounding sphere's radius to 48% of the image, so the whole model fits with a small
    // margin. With size 320 and radius 2, scale is 76.8 pixels per unit.
    const double scale = size * 0.48 / mesh.sphere[3];

    std::vector<std::uint8_t> image(std::size_t(size) * size * 3);
    // Starting every depth at 1e30 lets the first triangle drawn over a pixel always win.
    std::vector<double> depth(std::size_t(size) * size, 1e30);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
        {
            std::uint8_t* p = &image[(std::size_t(y) * size + x) * 3];
            // Background grey. The last test tells covered pixels apart from empty ones by this
            // exact colour.
            p[0] = 70;
            p[1] = 78;
            p[2] = 90;
        }
    for (const PartRecord& part : mesh.parts)
        for (std::size_t t = 0; t < part.indices.size(); t += 3)
        {
            const float* n = &mesh.vertices[std::size_t(part.indices[t]) * 9 + 3];
            const Vec normal{n[0], n[1], n[2]};
            // Back-face culling. Faces are flat shaded, so the first corner's normal stands for
            // the whole face; faces turned away from the viewer are skipped.
            if (dotv(normal, forward) >= 0)
                continue;
            double sx[3], sy[3], sz[3];
            for (int k = 0; k < 3; ++k)
            {
                const Vec p = position(mesh, part.indices[t + k]);
                const Vec d{p.x - centre.x, p.y - centre.y, p.z - centre.z};
                // Orthographic projection onto the right and up axes. Screen y is subtracted
                // because image rows run top-down.
                sx[k] = size / 2.0 + dotv(d, right) * scale;
                sy[k] = size / 2.0 - dotv(d, up) * scale;
                // Depth is the distance along forward, so a smaller value is nearer the viewer.
                sz[k] = dotv(d, forward);
            }
            // Ambient 0.45 plus 0.6 times the Lambert term. A fully lit face reaches 1.05, and the
            // clamp below caps bright colours at full scale.
            const double shade = 0.45 + 0.6 * std::max(0.0, -dotv(normal, light));
            // Twice the signed screen area. Its sign follows the winding, and dividing the weights
            // by it makes them positive inside the triangle for either winding. Zero-area
            // triangles are skipped so the division never meets zero.
            const double area = (sx[1] - sx[0]) * (sy[2] - sy[0]) - (sx[2] - sx[0]) * (sy[1] - sy[0]);
            if (std::fabs(area) < 1e-9)
                continue;
            // The triangle's screen bounding box, clipped to the image, limits which pixels are
            // tested.
            const int x0 = std::max(0, int(std::floor(std::min({sx[0], sx[1], sx[2]}))));
            const int x1 = std::min(size - 1, int(std::ceil(std::max({sx[0], sx[1], sx[2]}))));
            const int y0 = std::max(0, int(std::floor(std::min({sy[0], sy[1], sy[2]}))));
            const int y1 = std::min(size - 1, int(std::ceil(std::max({sy[0], sy[1], sy[2]}))));
            for (int y = y0; y <= y1; ++y)
                for (int x = x0; x <= x1; ++x)
                {
                    // Coverage is tested at pixel centres.
                    const double px = x + 0.5, py = y + 0.5;
                    // Each weight is the sub-triangle opposite a corner divided by the whole area.
                    // At corner 0 itself, w0 is 1; on the edge opposite it, w0 is 0.
                    const double w0 = ((sx[1] - px) * (sy[2] - py) - (sx[2] - px) * (sy[1] - py)) / area;
                    const double w1 = ((sx[2] - px) * (sy[0] - py) - (sx[0] - px) * (sy[2] - py)) / area;
                    const double w2 = 1 - w0 - w1;
                    if (w0 < 0 || w1 < 0 || w2 < 0)
                        continue;
                    const double z = w0 * sz[0] + w1 * sz[1] + w2 * sz[2];
                    double& stored = depth[std::size_t(y) * size + x];
                    // Keeps the nearer surface. At equal depth, the triangle drawn first stays.
                    if (z >= stored)
                        continue;
                    stored = z;
                    std::uint8_t* p = &image[(std::size_t(y) * size + x) * 3];
                    for (int ch = 0; ch < 3; ++ch)
                    {
                        // Interpolates the corners' vertex colours, then scales by the face's
                        // shade.
                        const double value = (w0 * mesh.vertices[std::size_t(part.indices[t]) * 9 + 6 + ch] +
                                              w1 * mesh.vertices[std::size_t(part.indices[t + 1]) * 9 + 6 + ch] +
                                              w2 * mesh.vertices[std::size_t(part.indices[t + 2]) * 9 + 6 + ch]);
                        p[ch] = std::uint8_t(std::lround(std::clamp(value * shade, 0.0, 1.0) * 255));
                    }
                }
        }
    return image;
}

} // namespace

// Each bundle must hold exactly these template names, and no bundle may appear beyond the three
// expected paths.
TEST(GameModelsTest, BundlesHoldTheTemplatesTheGameNames)
{
    const auto files = allModels();
    const std::map<std::string, std::set<std::string>> expected = {
        {"models/Cars.qmf", {"BotPlayer", "BotRed", "BotBlue"}},
        {"models/Sky.qmf", {"Sky"}},
        {"models/Decorations.qmf", {"Rock", "Boulder", "Pine", "Tree", "Barrier", "WIND"}}};
    ASSERT_EQ(files.size(), expected.size());
    for (const auto& [path, names] : expected)
    {
        ASSERT_EQ(files.count(path), 1u) << path;
        std::set<std::string> found;
        for (const auto& entry : files.at(path))
            found.insert(entry.first);
        EXPECT_EQ(found, names) << path;
    }
}

TEST(GameModelsTest, MeshesAreFlatShadedTrianglesWithAMaterialPerPart)
{
    for (const auto& [path, models] : allModels())
        for (const auto& [name, model] : models)
        {
            SCOPED_TRACE(path + "#" + name);
            const NodeRecord& node = model.node;
            const MeshRecord& mesh = model.mesh;
            EXPECT_EQ(node.type, 1u);
            EXPECT_TRUE(node.parentId.empty());
            EXPECT_EQ(node.cameraType, 0);
            EXPECT_EQ(node.lightType, 0);
            EXPECT_FALSE(node.hasSkin);
            // Three elements of three components each, matching the nine floats of a vertex.
            const std::vector<std::pair<std::uint32_t, std::uint32_t>> format = {{1, 3}, {2, 3}, {3, 3}};
            ASSERT_EQ(mesh.elements, format);
            // 36 bytes per vertex: for example, 360 bytes give 10 vertices. The assertion that
            // follows catches a byte count that is not a multiple of 36.
            const std::uint32_t vertexCount = mesh.vertexByteCount / 36;
            ASSERT_EQ(mesh.vertexByteCount, vertexCount * 36);
            ASSERT_EQ(node.materials.size(), mesh.parts.size());
            for (const std::string& material : node.materials)
                EXPECT_FALSE(material.empty());

            for (std::uint32_t v = 0; v < vertexCount; ++v)
            {
                const float* f = &mesh.vertices[std::size_t(v) * 9];
                for (int c = 0; c < 3; ++c)
                {
                    // The mesh box stores minimum x, y, z at 0–2 and maximum at 3–5. Every
                    // position must lie inside it, within 1e-4.
                    EXPECT_GE(f[c], mesh.box[c] - 1e-4f);
                    EXPECT_LE(f[c], mesh.box[3 + c] + 1e-4f);
                    EXPECT_TRUE(f[6 + c] >= 0 && f[6 + c] <= 1) << "colour component out of range";
                }
                EXPECT_NEAR(std::sqrt(f[3] * f[3] + f[4] * f[4] + f[5] * f[5]), 1.0, 1e-5);
            }
            for (const PartRecord& part : mesh.parts)
            {
                EXPECT_EQ(part.primitiveType, 4u);
                EXPECT_EQ(part.indexFormat, 5123u);
                ASSERT_FALSE(part.indices.empty());
                ASSERT_EQ(part.indices.size() % 3, 0u);
                for (std::size_t t = 0; t < part.indices.size(); t += 3)
                {
                    for (int k = 0; k < 3; ++k)
                        ASSERT_LT(part.indices[t + k], vertexCount);
                    const Vec a = position(mesh, part.indices[t]);
                    const Vec b = position(mesh, part.indices[t + 1]);
                    const Vec c = position(mesh, part.indices[t + 2]);
                    const Vec u{b.x - a.x, b.y - a.y, b.z - a.z};
                    const Vec w{c.x - a.x, c.y - a.y, c.z - a.z};
                    // Cross product of two edges, giving the face normal by the right-hand rule.
                    // Counter-clockwise corners yield a normal pointing toward the viewer.
                    const Vec n{u.y * w.z - u.z * w.y, u.z * w.x - u.x * w.z, u.x * w.y - u.y * w.x};
                    const double length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
                    // A zero-length cross product means collinear or repeated corners; the
                    // normalising division below needs a non-zero length.
                    ASSERT_GT(length, 0) << "degenerate triangle";
                    // Every corner carries the face's own normal: flat shading, counter-clockwise in front.
                    for (int k = 0; k < 3; ++k)
                    {
                        const float* normal = &mesh.vertices[std::size_t(part.indices[t + k]) * 9 + 3];
                        // The stored normal has unit length, so a dot product near 1 with the unit
                        // face normal means they point the same way. A reversed winding gives
                        // about −1.
                        EXPECT_NEAR((normal[0] * n.x + normal[1] * n.y + normal[2] * n.z) / length, 1.0, 1e-3);
                    }
                }
            }
        }
}

TEST(GameModelsTest, PiecesSitWhereTheGamePutsThem)
{
    const auto files = allModels();
    for (const auto& [name, model] : files.at("models/Cars.qmf"))
    {
        SCOPED_TRACE(name);
        const std::array<float, 6>& box = model.mesh.box;
        // The minimum z sits one unit below the node's origin.
        EXPECT_NEAR(box[2], -1.0f, 1e-5) << "wheels on the ground, one tile below the bot's node";
        EXPECT_LT(box[5], 0.0f) << "no higher than the player's eye";
        // The y extent must exceed the x extent.
        EXPECT_GT(box[4] - box[1], box[3] - box[0]) << "longer than wide, along y";
    }
    for (const auto& [name, model] : files.at("models/Decorations.qmf"))
    {
        SCOPED_TRACE(name);
        EXPECT_LE(model.mesh.box[2], 0.0f);
        EXPECT_GT(model.mesh.box[5], 0.5f) << "standing up from the ground";
    }
    const std::array<float, 6>& sky = files.at("models/Sky.qmf").at("Sky").mesh.box;
    // The maximum x of the sky's box must exceed 300.
    EXPECT_GT(sky[3], 300.0f) << "far around any course";
    // The floors reach 600 tiles out or more on every side: under the whole dome, they hide
    // whatever lies below the horizon, so the dome has nothing there to draw.
    EXPECT_LE(std::max(-sky[0], sky[3]), 600.0f) << "standing within the floors";
    EXPECT_LE(std::max(-sky[1], sky[4]), 600.0f) << "standing within the floors";
    // The dome's lowest point sits at z = 0.
    EXPECT_NEAR(sky[2], 0.0f, 1e-5) << "standing on the floor";
}

TEST(GameModelsTest, GeneratorIsDeterministic)
{
    // Builds the bundles twice and compares paths and bytes pairwise. Files must come out in the
    // same order, as well as with the same content.
    const auto first = tessera::bundle::gameModelBundles();
    const auto second = tessera::bundle::gameModelBundles();
    ASSERT_EQ(first.size(), second.size());
    for (std::size_t i = 0; i < first.size(); ++i)
    {
        EXPECT_EQ(first[i].path, second[i].path);
        EXPECT_TRUE(first[i].bytes == second[i].bytes) << first[i].path;
    }
}

TEST(GameModelsTest, EveryModelShowsShadedFromTheFrontAndTheRear)
{
    for (const auto& [path, models] : allModels())
        for (const auto& [name, model] : models)
        {
            const int size = 320;
            // With yaw 2.5, forward is roughly (0.6, −0.8, …), looking toward −y at a car's front,
            // since cars face +y. With yaw 0.6, forward is roughly (0.56, 0.83, …), looking along
            // +y from behind.
            const std::vector<std::uint8_t> front = picture(model.mesh, size, 2.5);
            const std::vector<std::uint8_t> back = picture(model.mesh, size, 0.6);
            // Front three-quarter view on the left, rear on the right.
            std::vector<std::uint8_t> image(std::size_t(size) * size * 2 * 3);
            for (int y = 0; y < size; ++y)
            {
                // A row of the combined image is 2 × size pixels, or size × 6 bytes. The front
                // view fills the first half of each row, and the rear view starts size × 3 bytes
                // in.
                std::copy_n(&front[std::size_t(y) * size * 3], size * 3, &image[std::size_t(y) * size * 6]);
                std::copy_n(&back[std::size_t(y) * size * 3], size * 3, &image[std::size_t(y) * size * 6 + size * 3]);
            }
            // Each view shows the model, lit from one side: a fair part of the frame is covered,
            // its faces lit differently, and the rear differs from the front.
            for (const std::vector<std::uint8_t>* view : {&front, &back})
            {
                std::size_t covered = 0;
                std::set<int> shades;
                for (std::size_t i = 0; i < view->size(); i += 3)
                {
                    const std::uint8_t* p = &(*view)[i];
                    // Any pixel exactly the background grey counts as uncovered, even one drawn by
                    // the model.
                    if (p[0] == 70 && p[1] == 78 && p[2] == 90)
                        continue;
                    ++covered;
                    // Packs the RGB triple into one int, so the set counts distinct colours.
                    shades.insert(p[0] << 16 | p[1] << 8 | p[2]);
                }
                // More than a twentieth of the frame must be covered: with size 320, that means
                // over 5120 pixels.
                EXPECT_GT(covered, std::size_t(size) * size / 20) << name << ": the model barely shows";
                EXPECT_GE(shades.size(), 2u) << name << ": the model is drawn flat";
            }
            EXPECT_NE(front, back) << name;
            EXPECT_TRUE(writePng("model_" + name + ".png", size * 2, size, 3, image));
        }
}
