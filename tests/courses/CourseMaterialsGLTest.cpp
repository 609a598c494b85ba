// The race's materials as the engine loads them: the track highlights, the lit vertex-colour
// material for the models, the sky's, the floors' checkers, and the material files beside the
// model bundles, which must hold every material name the bundles' model records ask for. Drawn,
// the highlights run from dim to bright, the lit material shades by the sun, and each checker
// shows its texture square by square with sharp edges.
#include "graphics/StateBlock.h"
#include "tools/BundleBytes.h"

#include "bundle/ModelBuilder.h"
#include "core/FileSystem.h"
#include "courses/CourseBuilder.h"
#include "graphics/Effect.h"
#include "graphics/Material.h"
#include "graphics/Mesh.h"
#include "graphics/Pass.h"
#include "graphics/Technique.h"
#include "graphics/TextureFile.h"
#include "graphics/VertexAttributeBinding.h"
#include "scene/Node.h"
#include "support/GLContext.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <set>
#include <string>
#include <utility>
#include <vector>

using namespace tessera;

namespace
{

class CourseMaterialsGLTest : public test::GLTest
{
protected:
    void SetUp() override
    {
        test::GLTest::SetUp();
        _previous = FileSystem::getResourcePath();
        FileSystem::setResourcePath(TESSERA_RESOURCE_DIR "/../");
    }

    void TearDown() override { FileSystem::setResourcePath(_previous.c_str()); }

    /** Draws the mesh over the whole window with the material's first pass and reads the centre. */
    static std::array<int, 3> drawCentre(Material* material, Mesh* mesh)
    {
        draw(material, mesh);
        std::array<unsigned char, 4> pixel{};
        glReadPixels(test::GLContext::WIDTH / 2, test::GLContext::HEIGHT / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE,
                     pixel.data());
        return {pixel[0], pixel[1], pixel[2]};
    }

    /** Draws the mesh, a triangle strip, over a black window with the material's first pass. */
    static void draw(Material* material, Mesh* mesh)
    {
        glViewport(0, 0, test::GLContext::WIDTH, test::GLContext::HEIGHT);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        // A node outside any scene: identity matrices, no ambient colour.
        Node* node = Node::create("square");
        material->setNodeBinding(node);
        Pass* pass = material->getTechnique()->getPassByIndex(0);
        pass->bind();
        // The mesh's attributes as the engine binds them for the pass's effect.
        VertexAttributeBinding* binding = VertexAttributeBinding::create(mesh, pass->getEffect());
        binding->bind();
        glDrawArrays(GL_TRIANGLE_STRIP, 0, static_cast<GLsizei>(mesh->getVertexCount()));
        binding->unbind();
        binding->release();
        pass->unbind();
        material->setNodeBinding(nullptr);
        node->release();
        glFinish();
    }

    /** A window-filling square of white vertices whose normals all point one way. */
    static Mesh* square(float nx, float ny, float nz)
    {
        const VertexFormat::Element elements[] = {
            {VertexFormat::POSITION, 3}, {VertexFormat::NORMAL, 3}, {VertexFormat::COLOR, 3}};
        const float vertices[] = {-1, -1, 0, nx, ny, nz, 1, 1, 1, 1, -1, 0, nx, ny, nz, 1, 1, 1,
                                  -1, 1,  0, nx, ny, nz, 1, 1, 1, 1, 1,  0, nx, ny, nz, 1, 1, 1};
        Mesh* mesh = Mesh::createMesh(VertexFormat(elements, 3), 4);
        mesh->setPrimitiveType(Mesh::TRIANGLE_STRIP);
        mesh->setVertexData(vertices);
        return mesh;
    }

private:
    std::string _previous;
};

TEST_F(CourseMaterialsGLTest, EveryMaterialTheRaceNamesLoads)
{
    std::vector<std::string> urls;
    for (int group = 0; group < 5; ++group)
        urls.push_back("res/Materials.material#Track" + std::to_string(group));
    // A bundle takes its models' materials from the file beside it, by the names in its records.
    std::vector<bundle::GeneratedFile> bundles = bundle::gameModelBundles();
    const courses::GeneratedFile floors = courses::gameCourseGrounds();
    bundles.push_back({floors.path, floors.bytes});
    for (const bundle::GeneratedFile& file : bundles)
    {
        const bundle_test::Header header = bundle_test::readHeader(file.bytes);
        std::set<std::string> names;
        for (const bundle_test::Reference& r : header.references)
            if (r.type == 2)
            {
                bundle_test::ByteReader in(file.bytes, r.offset);
                for (const std::string& name : bundle_test::readNode(in, header).materials)
                    names.insert(name);
            }
        EXPECT_FALSE(names.empty()) << file.path;
        const std::string materials = "res/" + file.path.substr(0, file.path.rfind('.')) + ".material";
        for (const std::string& name : names)
            urls.push_back(materials + "#" + name);
    }
    for (const std::string& url : urls)
    {
        SCOPED_TRACE(url);
        Material* material = Material::create(url.c_str());
        ASSERT_NE(material, nullptr);
        ASSERT_NE(material->getTechnique(), nullptr);
        ASSERT_EQ(material->getTechnique()->getPassCount(), 1u);
        EXPECT_NE(material->getTechnique()->getPassByIndex(0)->getEffect(), nullptr);
        material->release();
    }
}

TEST_F(CourseMaterialsGLTest, TrackHighlightsRunFromDimToBright)
{
    Mesh* mesh = square(0, 0, 1);
    int previous = -1;
    for (int group = 0; group < 5; ++group)
    {
        SCOPED_TRACE(group);
        Material* material = Material::create(("res/Materials.material#Track" + std::to_string(group)).c_str());
        ASSERT_NE(material, nullptr);
        const std::array<int, 3> pixel = drawCentre(material, mesh);
        const int brightness = pixel[0] + pixel[1] + pixel[2];
        EXPECT_GT(brightness, previous + 60);
        previous = brightness;
        material->release();
    }
    mesh->release();
}

TEST_F(CourseMaterialsGLTest, ModelsAreLitByTheSunAndTheSkyIsNot)
{
    // Without a node there is no scene, so the ambient colour is black: only the sun lights.
    Material* lit = Material::create("res/models/Decorations.material#Rock");
    Material* sky = Material::create("res/models/Sky.material#Sky");
    ASSERT_NE(lit, nullptr);
    ASSERT_NE(sky, nullptr);
    Mesh* facing = square(0.35f, -0.45f, 0.82f);
    Mesh* away = square(-0.35f, 0.45f, -0.82f);
    const std::array<int, 3> sunlit = drawCentre(lit, facing);
    EXPECT_NEAR(sunlit[0], 184, 3);
    EXPECT_NEAR(sunlit[1], 179, 3);
    EXPECT_NEAR(sunlit[2], 163, 3);
    EXPECT_EQ(drawCentre(lit, away), (std::array<int, 3>{0, 0, 0}));
    EXPECT_EQ(drawCentre(sky, away), (std::array<int, 3>{255, 255, 255})) << "its own colours, unlit";
    // Drawn after everything else, with nothing after it that reads the depth.
    EXPECT_TRUE(sky->getStateBlock()->getDepthTest());
    EXPECT_FALSE(sky->getStateBlock()->getDepthWrite());
    facing->release();
    away->release();
    lit->release();
    sky->release();
}

TEST_F(CourseMaterialsGLTest, EachFloorsCheckerDrawsItsTextureSquareBySquare)
{
    // A window-filling square facing the sun, its texture coordinates 0 to 1 across it, as the
    // floor's checker rectangle has them.
    const VertexFormat::Element elements[] = {
        {VertexFormat::POSITION, 3}, {VertexFormat::NORMAL, 3}, {VertexFormat::TEXCOORD0, 2}};
    const float n[] = {0.35f, -0.45f, 0.82f};
    const float vertices[] = {-1, -1, 0, n[0], n[1], n[2], 0, 0, 1, -1, 0, n[0], n[1], n[2], 1, 0,
                              -1, 1,  0, n[0], n[1], n[2], 0, 1, 1, 1,  0, n[0], n[1], n[2], 1, 1};
    Mesh* mesh = Mesh::createMesh(VertexFormat(elements, 3), 4);
    mesh->setPrimitiveType(Mesh::TRIANGLE_STRIP);
    mesh->setVertexData(vertices);
    const int width = test::GLContext::WIDTH;
    const int height = test::GLContext::HEIGHT;
    const float sun[] = {0.72f, 0.7f, 0.64f};
    int level = 1;
    for (const courses::GeneratedFile& file : courses::gameCourseCheckers())
    {
        SCOPED_TRACE(file.path);
        TextureFile texture;
        TextureFileError error;
        ASSERT_TRUE(readDds(file.bytes.data(), file.bytes.size(), file.path.c_str(), texture, error)) << error.message;
        const unsigned int columns = texture.levels.front().width;
        const unsigned int rows = texture.levels.front().height;
        Material* material =
            Material::create(("res/models/Ground.material#Ground" + std::to_string(level++) + "Checker").c_str());
        ASSERT_NE(material, nullptr);
        draw(material, mesh);
        std::vector<unsigned char> pixels(static_cast<std::size_t>(width) * height * 4);
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        material->release();
        // Every texel's square, lit by the sun, out to a pixel inside each of its edges.
        for (unsigned int row = 0; row < rows; ++row)
            for (unsigned int column = 0; column < columns; ++column)
            {
                const int left = static_cast<int>(std::ceil(column * width / double(columns)));
                const int right = static_cast<int>(std::ceil((column + 1) * width / double(columns))) - 1;
                const int bottom = static_cast<int>(std::ceil(row * height / double(rows)));
                const int top = static_cast<int>(std::ceil((row + 1) * height / double(rows))) - 1;
                const unsigned char* texel = &texture.data[(std::size_t(row) * columns + column) * 3];
                for (const auto& [x, y] : {std::pair{(left + right) / 2, (bottom + top) / 2},
                                           std::pair{left + 1, bottom + 1}, std::pair{right - 1, top - 1}})
                {
                    const unsigned char* pixel = &pixels[(static_cast<std::size_t>(y) * width + x) * 4];
                    for (int c = 0; c < 3; ++c)
                        ASSERT_NEAR(pixel[c], texel[c] * sun[c], 2.0)
                            << "square " << column << ", " << row << " at pixel " << x << ", " << y;
                }
            }
    }
    mesh->release();
}

} // namespace
