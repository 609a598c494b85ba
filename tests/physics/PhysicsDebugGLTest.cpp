// Debug drawing: Bullet's lines batched through a mesh batch, and the world drawn in wireframe.
#include "physics/PhysicsFixture.h"

#include "graphics/MeshBatch.h"
#include "math/Matrix.h"
#include "support/GLContext.h"
#include "support/LogCapture.h"

#include <GL/glew.h>
#include <btBulletDynamicsCommon.h>

#include <vector>

using namespace tessera;

namespace
{

class PhysicsDebugTest : public test::PhysicsTest
{
protected:
    void SetUp() override
    {
        // Checked before the base SetUp, so a missing GL context fails the test before any game is
        // started.
        ASSERT_TRUE(test::GLContext::require());
        test::PhysicsTest::SetUp();
    }
};

TEST_F(PhysicsDebugTest, LinesAreDrawnInBatchesOf4096)
{
    PhysicsController::DebugDrawer* drawer = physics->getDebugDrawer();
    ASSERT_NE(drawer, nullptr);
    EXPECT_EQ(drawer->getDebugMode(), 6155);
    // The drawer is installed on the Bullet world, so the world's own debug drawing goes through
    // it.
    EXPECT_EQ(physics->getWorld()->getDebugDrawer(), drawer);

    drawer->begin(Matrix::identity());
    for (int i = 0; i < 5000; ++i)
        drawer->drawLine(btVector3(0, 0, 0), btVector3(0.5f, 0.5f, 0), btVector3(1, 0, 0), btVector3(0, 1, 0));
    drawer->end();
    // 5000 lines at 4096 lines a batch make one full draw plus one draw of the remaining 904 at
    // end(), and those 904 lines stay in the batch as 1808 vertices.
    EXPECT_EQ(drawer->getDrawCount(), 2u) << "4096 + 904";
    EXPECT_EQ(drawer->getMeshBatch()->getVertexCount(), 904u * 2u);
    EXPECT_EQ(drawer->getMeshBatch()->getCapacity(), 4096u) << "the batch never grows";
    // Seven floats a vertex, alpha always 1.
    const auto* vertices = reinterpret_cast<const float*>(drawer->getMeshBatch()->getVertices());
    // Read as three position floats then RGBA: index 3 is the first vertex's red from the
    // from-colour (1, 0, 0), 6 is its alpha, and 11 is the second vertex's green from the
    // to-colour (0, 1, 0), so each end of a line takes its own colour.
    EXPECT_EQ(vertices[3], 1.0f);
    EXPECT_EQ(vertices[6], 1.0f);
    EXPECT_EQ(vertices[7 + 4], 1.0f);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    // Both calls are expected to log, each message prefixed by the reporting function's qualified
    // name and ' -- '.
    test::LogCapture warnings;
    drawer->draw3dText(btVector3(0, 0, 0), "hello");
    drawer->reportErrorWarning("too many contacts");
    EXPECT_NE(warnings.text().find("tessera::PhysicsController::DebugDrawer::draw3dText -- Physics debug drawing: 3D "
                                   "text is not supported."),
              std::string::npos);
    EXPECT_NE(warnings.text().find("tessera::PhysicsController::DebugDrawer::reportErrorWarning -- too many contacts"),
              std::string::npos);
}

TEST_F(PhysicsDebugTest, WireframeBoxShowsInThePicture)
{
    // A static box (mass 0) of extents 10 x 10 x 2 at the origin: its side faces lie 5 units from
    // the centre, 5 x 32 = 160 pixels.
    box(Vector3::zero(), Vector3(10, 10, 2), 0.0f);
    // Only wireframe is drawn from here on, in place of the mode checked in the other test.
    physics->getDebugDrawer()->setDebugMode(btIDebugDraw::DBG_DrawWireframe);

    // Looking down -z at 32 pixels a unit: the box's edges are 160 pixels from the centre.
    Matrix projection;
    Matrix::createOrthographic(20.0f, 15.0f, 0.1f, 100.0f, &projection);
    Matrix view;
    // A camera at z = 10 sees the box between depths 9 and 11, well inside the 0.1 to 100 range.
    Matrix::createLookAt(Vector3(0, 0, 10), Vector3::zero(), Vector3::unitY(), &view);
    Matrix viewProjection;
    Matrix::multiply(projection, view, &viewProjection);

    glViewport(0, 0, test::GLContext::WIDTH, test::GLContext::HEIGHT);
    glClearColor(0, 0, 0, 1);
    glClearDepth(1.0);
    // On a black background, any pixel with a non-zero colour channel was drawn by the debug
    // lines.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    physics->drawDebug(viewProjection);
    EXPECT_GE(physics->getDebugDrawer()->getDrawCount(), 1u);

    std::vector<unsigned char> pixels(test::GLContext::WIDTH * test::GLContext::HEIGHT * 4);
    glReadPixels(0, 0, test::GLContext::WIDTH, test::GLContext::HEIGHT, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    auto lit = [&](int x, int y)
    {
        // glReadPixels fills rows from the bottom, so y counts upward: the top edge is at 240 +
        // 160 = 400 and the bottom edge at 80.
        const unsigned char* p = &pixels[(y * test::GLContext::WIDTH + x) * 4];
        return p[0] + p[1] + p[2] > 0;
    };
    auto litNear = [&](int x, int y)
    {
        // A 5 x 5 window forgives a line that lands up to two pixels off the expected one.
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx)
                if (lit(x + dx, y + dy))
                    return true;
        return false;
    };
    EXPECT_TRUE(litNear(480, 240)) << "right edge";
    EXPECT_TRUE(litNear(160, 240)) << "left edge";
    EXPECT_TRUE(litNear(320, 400)) << "top edge";
    EXPECT_TRUE(litNear(320, 80)) << "bottom edge";
    // (400, 300) is 80 pixels right of and 60 up from the centre, inside the 160-pixel half-size
    // and far from every edge; x = 560 lies 80 pixels beyond the right edge.
    EXPECT_FALSE(litNear(400, 300)) << "inside, between the edges";
    EXPECT_FALSE(litNear(560, 240)) << "outside";
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

} // namespace
