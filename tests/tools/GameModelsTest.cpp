// The game's model bundles as the engine will read them: every node's model names a mesh of
// the same bundle, a material per part, and flat-shaded triangles whose stored normals agree
// with their winding; and the pieces sit where the game puts them (cars one tile above the
// ground facing +y, decorations standing on the ground).
#include "BundleBytes.h"

#include "bundle/ModelBuilder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>

using namespace bundle_test;

namespace
{

struct Model
{
    NodeRecord node;
    MeshRecord mesh;
};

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
        EXPECT_EQ(model.node.mesh.substr(0, 1), "#") << r.id;
        const Reference& mesh = header.find(model.node.mesh.substr(1));
        EXPECT_EQ(mesh.type, 34u);
        ByteReader meshIn(bytes, mesh.offset);
        model.mesh = readMesh(meshIn);
        models[r.id] = model;
    }
    return models;
}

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

Vec position(const MeshRecord& m, std::uint32_t vertex)
{
    const float* v = &m.vertices[std::size_t(vertex) * 9];
    return {v[0], v[1], v[2]};
}

} // namespace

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
            const std::vector<std::pair<std::uint32_t, std::uint32_t>> format = {{1, 3}, {2, 3}, {3, 3}};
            ASSERT_EQ(mesh.elements, format);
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
                    const Vec n{u.y * w.z - u.z * w.y, u.z * w.x - u.x * w.z, u.x * w.y - u.y * w.x};
                    const double length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
                    ASSERT_GT(length, 0) << "degenerate triangle";
                    // Every corner carries the face's own normal: flat shading, counter-clockwise in front.
                    for (int k = 0; k < 3; ++k)
                    {
                        const float* normal = &mesh.vertices[std::size_t(part.indices[t + k]) * 9 + 3];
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
        EXPECT_NEAR(box[2], -1.0f, 1e-5) << "wheels on the ground, one tile below the bot's node";
        EXPECT_LT(box[5], 0.0f) << "no higher than the player's eye";
        EXPECT_GT(box[4] - box[1], box[3] - box[0]) << "longer than wide, along y";
    }
    for (const auto& [name, model] : files.at("models/Decorations.qmf"))
    {
        SCOPED_TRACE(name);
        EXPECT_LE(model.mesh.box[2], 0.0f);
        EXPECT_GT(model.mesh.box[5], 0.5f) << "standing up from the ground";
    }
    const std::array<float, 6>& sky = files.at("models/Sky.qmf").at("Sky").mesh.box;
    EXPECT_GT(sky[3], 300.0f) << "far around any course";
    EXPECT_LT(sky[2], 0.0f) << "reaching below the horizon";
}

TEST(GameModelsTest, GeneratorIsDeterministic)
{
    const auto first = tessera::bundle::gameModelBundles();
    const auto second = tessera::bundle::gameModelBundles();
    ASSERT_EQ(first.size(), second.size());
    for (std::size_t i = 0; i < first.size(); ++i)
    {
        EXPECT_EQ(first[i].path, second[i].path);
        EXPECT_TRUE(first[i].bytes == second[i].bytes) << first[i].path;
    }
}
