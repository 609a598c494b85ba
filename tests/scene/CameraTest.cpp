/*
 * Tests a camera's projection, view and combined matrices, its change notifications, projection to
 * and from the screen, picking and its frustum. The fixture builds a 90-degree perspective camera
 * with aspect 2, near 1 and far 11, attaches it to a node and registers a counting listener. Node
 * moves and camera setters therefore show up as notification counts. Afterwards the fixture
 * releases the node first and then the camera.
 */
#include "scene/Camera.h"
#include "math/Ray.h"
#include "math/Rectangle.h"
#include "math/Vector2.h"
#include "scene/Node.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace tessera;

namespace
{

// Records how often the camera reports a change, so a test can check exactly which calls notify
// and which do not.
struct CountingListener : Camera::Listener
{
    int calls = 0;
    void cameraChanged(Camera*) override { ++calls; }
};

void expectMatrixNear(const Matrix& actual, const Matrix& expected)
{
    // Compares all 16 elements within 1e-4 and names the index of any element that differs.
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(actual.m[i], expected.m[i], 1e-4f) << "element " << i;
}

class CameraTest : public ::testing::Test
{
protected:
    Camera* camera = Camera::createPerspective(90.0f, 2.0f, 1.0f, 11.0f);
    Node* node = Node::create("eye");
    CountingListener listener;

    CameraTest()
    {
        // The camera is attached before the listener is added, so any notification from attaching
        // reaches no listener and each test starts counting at zero.
        node->setCamera(camera);
        camera->addListener(&listener);
    }
    ~CameraTest() override
    {
        node->release();
        camera->release();
    }
};

} // namespace

TEST(Camera, WithoutANodeTheViewIsIdentity)
{
    Camera* camera = Camera::createOrthographic(20, 10, 1, 0, 10);
    EXPECT_TRUE(camera->getViewMatrix().isIdentity());
    // Orthographic: x over [-10, 10] and y over [-5, 5] map to [-1, 1].
    EXPECT_FLOAT_EQ(camera->getProjectionMatrix().m[0], 0.1f);
    EXPECT_FLOAT_EQ(camera->getProjectionMatrix().m[5], 0.2f);
    camera->release();
}

TEST_F(CameraTest, KnownPerspectiveProjection)
{
    // f = 1 / tan(45 degrees) = 1; depth terms from near 1 and far 11.
    Matrix expected(0.5f, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1.2f, -2.2f, 0, 0, -1, 0);
    // With near 1 and far 11, (far+near)/(near-far) = 12/-10 = -1.2 and 2·far·near/(near-far) =
    // 22/-10 = -2.2, while x gets f divided by the aspect 2, giving 0.5.
    expectMatrixNear(camera->getProjectionMatrix(), expected);
}

TEST_F(CameraTest, ViewFollowsTheNode)
{
    node->setTranslation(0, 0, 5);
    // Moving the node notifies once, and the view is the inverse of the node's world transform: a
    // node at z 5 gives a view translated by -5.
    EXPECT_EQ(listener.calls, 1);
    Matrix expected;
    Matrix::createTranslation(0, 0, -5, &expected);
    expectMatrixNear(camera->getViewMatrix(), expected);
    Matrix inverse;
    Matrix::createTranslation(0, 0, 5, &inverse);
    expectMatrixNear(camera->getInverseViewMatrix(), inverse);

    Matrix viewProjection;
    Matrix::multiply(camera->getProjectionMatrix(), expected, &viewProjection);
    expectMatrixNear(camera->getViewProjectionMatrix(), viewProjection);
}

TEST_F(CameraTest, CustomProjectionHoldsUntilReset)
{
    Matrix custom;
    Matrix::createOrthographic(4, 4, 0, 1, &custom);
    camera->setProjectionMatrix(custom);
    camera->setFieldOfView(30.0f);
    expectMatrixNear(camera->getProjectionMatrix(), custom);
    // The custom matrix and the field-of-view change each notify, making two calls, yet the custom
    // matrix survives the field-of-view change.
    EXPECT_EQ(listener.calls, 2);

    camera->resetProjectionMatrix();
    // Resetting rebuilds from the stored 30-degree field of view, so m[5] = 1/tan(15°) ≈ 3.732.
    EXPECT_NEAR(camera->getProjectionMatrix().m[5], 1.0f / std::tan(15.0f * static_cast<float>(M_PI) / 180.0f), 1e-4f);
    camera->resetProjectionMatrix(); // not custom any more: no notification
    EXPECT_EQ(listener.calls, 3);
}

TEST_F(CameraTest, ZoomOnAPerspectiveCameraKeepsItPerspective)
{
    const float before = camera->getProjectionMatrix().m[11];
    camera->setZoomX(50.0f);
    EXPECT_EQ(camera->getZoomX(), 50.0f);
    // The zoom value is kept, but the perspective term m[11] stays -1.
    EXPECT_EQ(camera->getProjectionMatrix().m[11], before);
    EXPECT_EQ(camera->getProjectionMatrix().m[11], -1.0f);
}

TEST_F(CameraTest, ProjectUnprojectAndPickRay)
{
    const Rectangle viewport(0, 0, 200, 100);
    Vector3 nearCentre;
    // The node sits at the origin, so the view is identity and the viewport centre at depth 0
    // unprojects onto the near plane at z = -1.
    camera->unproject(viewport, 100, 50, 0.0f, &nearCentre);
    EXPECT_NEAR(nearCentre.x, 0.0f, 1e-4f);
    EXPECT_NEAR(nearCentre.y, 0.0f, 1e-4f);
    EXPECT_NEAR(nearCentre.z, -1.0f, 1e-4f) << "on the near plane";

    Vector2 back;
    camera->project(viewport, nearCentre, &back);
    EXPECT_NEAR(back.x, 100.0f, 1e-3f);
    EXPECT_NEAR(back.y, 50.0f, 1e-3f);

    Ray ray;
    camera->pickRay(viewport, 100, 50, &ray);
    // A ray through the centre starts on the near plane and points straight down -z.
    EXPECT_NEAR(ray.getDirection().z, -1.0f, 1e-5f);
    EXPECT_NEAR(ray.getOrigin().z, -1.0f, 1e-4f);

    // The top-left corner: left and up of the axis (screen y grows downwards).
    camera->pickRay(viewport, 0, 0, &ray);
    EXPECT_LT(ray.getDirection().x, 0.0f);
    EXPECT_GT(ray.getDirection().y, 0.0f);
}

TEST_F(CameraTest, FrustumFollowsTheNode)
{
    EXPECT_TRUE(camera->getFrustum().intersects(Vector3(0, 0, -5)));
    // The point 5 units ahead lies between near 1 and far 11. After a half turn about y the camera
    // faces +z, so only the point behind it is inside.
    node->rotateY(static_cast<float>(M_PI));
    EXPECT_FALSE(camera->getFrustum().intersects(Vector3(0, 0, -5)));
    EXPECT_TRUE(camera->getFrustum().intersects(Vector3(0, 0, 5)));
}
