// The world keeps small pools of contact manifolds and pair algorithms; a scene with more touching
// pairs than they hold must collide as well as a small one.
#include "physics/PhysicsFixture.h"

#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <vector>

using namespace tessera;
using test::PhysicsTest;

TEST_F(PhysicsTest, MoreRestingContactsThanThePoolsHoldAllHold)
{
    // 20 x 20 boxes, apart from each other, each dropped onto one ground: 400 touching pairs.
    const int side = 20;
    Node* ground = box(Vector3(0, 0, 0), Vector3(100, 1, 100), 0.0f);
    std::vector<Node*> boxes;
    for (int x = 0; x < side; ++x)
        for (int z = 0; z < side; ++z)
            boxes.push_back(box(Vector3(3.0f * (x - side / 2), 2.0f, 3.0f * (z - side / 2)), Vector3(1, 1, 1), 1.0f));
    step(120);
    int resting = 0;
    for (Node* b : boxes)
    {
        resting += b->getCollisionObject()->collidesWith(ground->getCollisionObject()) &&
                   std::abs(b->getTranslationY() - 1.0f) < 0.05f;
    }
    EXPECT_GE(physics->getWorld()->getDispatcher()->getNumManifolds(), side * side);
    EXPECT_EQ(resting, side * side);
}
