// The race's materials as the engine loads them: the track highlights, the lit vertex-colour
// material for the models, the sky's, and the material files beside the model bundles, which
// must hold every material name the bundles' model records ask for. Drawn, the highlights run
// from dim to bright and the lit material shades by the sun.
#include "tools/BundleBytes.h"

#include "bundle/ModelBuilder.h"
#include "core/FileSystem.h"
#include "graphics/Effect.h"
#include "graphics/Material.h"
#include "graphics/Mesh.h"
#include "graphics/Pass.h"
#include "graphics/Technique.h"
#include "scene/Node.h"
#include "support/GLContext.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <array>
#include <set>
#include <string>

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
        glViewport(0, 0, test::GLContext::WIDTH, test::GLContext::HEIGHT);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        // A node outside any scene: identity matrices, no ambient colour.
        Node* node = Node::create("square");
        material->setNodeBinding(node);
        Pass* pass = material->getTechnique()->getPassByIndex(0);
        pass->bind();
        Effect* effect = pass->getEffect();
        const VertexFormat& format = mesh->getVertexFormat();
        glBindBuffer(GL_ARRAY_BUFFER, mesh->getVertexBuffer());
        const char* names[] = {"", "a_position", "a_normal", "a_color"};
        std::size_t offset = 0;
        for (unsigned int i = 0; i < format.getElementCount(); ++i)
        {
            const VertexFormat::Element& e = format.getElement(i);
            const int location = e.usage <= 3 ? effect->getVertexAttribute(names[e.usage]) : -1;
            if (location >= 0)
            {
                glEnableVertexAttribArray(static_cast<GLuint>(location));
                glVertexAttribPointer(static_cast<GLuint>(location), static_cast<GLint>(e.size), GL_FLOAT, GL_FALSE,
                                      static_cast<GLsizei>(format.getVertexSize()),
                                      reinterpret_cast<const void*>(offset));
            }
            offset += e.size * sizeof(float);
        }
        glDrawArrays(GL_TRIANGLE_STRIP, 0, static_cast<GLsizei>(mesh->getVertexCount()));
        for (GLuint i = 0; i < 8; ++i)
            glDisableVertexAttribArray(i);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        pass->unbind();
        material->setNodeBinding(nullptr);
        node->release();
        std::array<unsigned char, 4> pixel{};
        glFinish();
        glReadPixels(test::GLContext::WIDTH / 2, test::GLContext::HEIGHT / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE,
                     pixel.data());
        return {pixel[0], pixel[1], pixel[2]};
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
    for (const bundle::GeneratedFile& file : bundle::gameModelBundles())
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

} // namespace
