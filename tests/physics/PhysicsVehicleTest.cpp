// Vehicles and wheels: binding, input shaping and smoothing read back from Bullet's wheels,
// downforce, driving and braking, and the wheel-host lifetime.
#include "physics/PhysicsFixture.h"

#include "foundation/WeakLink.h"
#include "math/Ray.h"
#include "physics/PhysicsVehicle.h"
#include "physics/PhysicsVehicleWheel.h"
#include "support/LogCapture.h"
#include "support/TempFolder.h"

#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>

using namespace tessera;

namespace
{

using Shape = PhysicsCollisionShape;

// Adds a car builder and two Bullet shortcuts to the physics fixture. Each test builds its own
// car, and `root` keeps that car's parent node so a test can add or remove wheels beside the car.
class PhysicsVehicleTest : public test::PhysicsTest
{
protected:
    /**
     * A car under a root node: the chassis node "car" and four wheel nodes beside it, the
     * front two (at +z) steerable.
     */
    PhysicsVehicle* car(const Vector3& position)
    {
        // The car node and its wheel nodes all go under this one root as siblings. A wheel finds
        // its host beside it, not below it: the wheel added under the car node in
        // WheelsFindTheirHostBesideThem finds no host.
        root = node("root");
        Node* body = Node::create("car");
        body->setTranslation(position);
        root->addChild(body);
        // The node is released right after it is added, so root is what holds it from here on. The
        // terrain test treats its terrain the same way.
        body->release();
        PhysicsRigidBody::Parameters parameters;
        parameters.mass = 800.0f;
        // The vehicle must be set on the node before asVehicle below can return it. The box is 2
        // wide, 1 high and 4 long, with a mass of 800.
        body->setCollisionObject(PhysicsCollisionObject::VEHICLE, Shape::box(Vector3(2, 1, 4)), &parameters);
        PhysicsVehicle* vehicle = body->getCollisionObject()->asVehicle();
        // The corners sit at x ±1, at 0.5 below the chassis centre (the underside of the 1-high
        // box) and at z ±1.5. The two +z corners come first, so indices 0 and 1 are the front
        // wheels.
        const Vector3 corners[] = {Vector3(-1, -0.5f, 1.5f), Vector3(1, -0.5f, 1.5f), Vector3(-1, -0.5f, -1.5f),
                                   Vector3(1, -0.5f, -1.5f)};
        for (int i = 0; i < 4; ++i)
        {
            Node* w = Node::create("wheel");
            // Each wheel takes the car's position plus its corner, in the same parent space as the
            // car. The strut point checked in WheelsFindTheirHostBesideThem is derived from this
            // corner.
            w->setTranslation(position + corners[i]);
            root->addChild(w);
            w->release();
            // The wheel binds when its collision object is set, and it takes the next index. The
            // four wheels therefore get indices 0 to 3 in the order of this loop.
            w->setCollisionObject(PhysicsCollisionObject::VEHICLE_WHEEL);
            PhysicsVehicleWheel* wheel = w->getCollisionObject()->asVehicleWheel();
            // This offset is set before the rest length below, so it is taken against the default
            // rest length of 0.6. That is why the strut point checked in
            // WheelsFindTheirHostBesideThem carries 0.58 × 0.6 rather than 0.58 × 0.5.
            wheel->setStrutConnectionOffset(Vector3::zero());
            // Only wheels 0 and 1 steer. InputIsShapedBySpeed reads steering from these two and
            // engine force from wheel 2.
            wheel->setSteerable(i < 2);
            // These settings are applied after binding, and they reach Bullet's wheel infos.
            // WheelAndHostLetGoOfEachOther reads a radius back through them.
            wheel->setWheelRadius(0.4f);
            wheel->setStrutRestLength(0.5f);
            wheel->setStrutStiffness(40.0f);
            wheel->setStrutDampingCompression(2.3f);
            wheel->setStrutDampingRelaxation(4.4f);
        }
        return vehicle;
    }

    /** Bullet's speed of the car, set without a world step. */
    static void setSpeed(PhysicsVehicle* vehicle, float kph)
    {
        // Dividing by 3.6 turns km/h into m/s along +z, the direction of the front wheels. For
        // example, 36 km/h gives 10 m/s.
        vehicle->getRigidBody()->setLinearVelocity(Vector3(0, 0, kph / 3.6f));
        // A near-zero update lets Bullet recompute its current speed from the new velocity without
        // stepping the world. InputIsShapedBySpeed reads that speed back through getSpeedKph.
        vehicle->getVehicle()->updateVehicle(1e-6f);
    }

    // Returns Bullet's own record of wheel i, so tests can see what the engine pushed down to
    // Bullet.
    static const btWheelInfo& wheel(PhysicsVehicle* vehicle, int i) { return vehicle->getVehicle()->getWheelInfo(i); }

    Node* root = nullptr;
};

TEST_F(PhysicsVehicleTest, WheelsFindTheirHostBesideThem)
{
    // The car is built 10 units up with no ground, so the checks here depend only on binding.
    PhysicsVehicle* vehicle = car(Vector3(0, 10, 0));
    ASSERT_EQ(vehicle->getNumWheels(), 4u);
    // The engine's wheel list and Bullet's wheel list must agree in count.
    EXPECT_EQ(vehicle->getVehicle()->getNumWheels(), 4);
    for (unsigned int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(vehicle->getWheel(i)->getHost(), vehicle);
        EXPECT_EQ(vehicle->getWheel(i)->getWheelIndex(), static_cast<int>(i));
        // Every wheel reports the chassis's collision object as its own; a wheel has none of its
        // own in the world.
        EXPECT_EQ(vehicle->getWheel(i)->getCollisionObject(), vehicle->getCollisionObject());
    }
    // Any index past the last wheel gives null rather than failing.
    EXPECT_EQ(vehicle->getWheel(4), nullptr);
    EXPECT_EQ(vehicle->getWheel(100), nullptr);
    // DISABLE_DEACTIVATION keeps the chassis from going to sleep while it is idle.
    EXPECT_EQ(vehicle->getRigidBody()->getBody()->getActivationState(), DISABLE_DEACTIVATION);
    // The strut sits at the wheel's corner, a little up the strut and out along the axle.
    const btVector3 point = wheel(vehicle, 1).m_chassisConnectionPointCS;
    // The point is 1 + 0.034 = 1.034 in x.
    EXPECT_NEAR(point.x(), 1.0f + 0.068f * 0.5f, 1e-4f);
    // The point is -0.5 + 0.348 = -0.152 in y, which is 0.58 times the rest length of 0.6 at the
    // moment the offset was set.
    EXPECT_NEAR(point.y(), -0.5f + 0.58f * 0.6f, 1e-4f);
    EXPECT_NEAR(point.z(), 1.5f, 1e-4f);

    // A wheel below the vehicle's own node finds no host.
    test::LogCapture warnings;
    // This wheel node is placed under the car's own node, not beside it.
    Node* inside = Node::create("inside");
    vehicle->getNode()->addChild(inside);
    inside->release();
    inside->setCollisionObject(PhysicsCollisionObject::VEHICLE_WHEEL);
    PhysicsVehicleWheel* lost = inside->getCollisionObject()->asVehicleWheel();
    EXPECT_EQ(lost->getHost(), nullptr);
    EXPECT_EQ(lost->getCollisionObject(), nullptr);
    // An unbound wheel answers a radius of 0.5, not the 0.4 given to the bound wheels.
    EXPECT_FLOAT_EQ(lost->getWheelRadius(), 0.5f) << "an unbound wheel answers the defaults";
    EXPECT_EQ(lost->getWheelDirection(), Vector3(0, -1, 0));
    // The setter, update and transform are each called on the unbound wheel, and none of them may
    // crash.
    lost->setStrutRestLength(3.0f);
    lost->update(16.0f);
    lost->transform(inside);
    EXPECT_NE(warnings.text().find("Wheel node 'inside' is not bound to a vehicle."), std::string::npos);
    // The failed wheel does not join the vehicle's list.
    EXPECT_EQ(vehicle->getNumWheels(), 4u);
}

TEST_F(PhysicsVehicleTest, InputIsShapedBySpeed)
{
    // Each case names a tuning, a speed in km/h and three inputs. It also gives the steering angle
    // expected on a front wheel, the engine force on rear wheel 2 and the brake on rear wheel 3.
    struct Case
    {
        const char* name;
        void (*tune)(PhysicsVehicle*);
        float speed; // km/h
        float steering, braking, driving;
        float steer, engine, brake; // on a front wheel and on a rear wheel
    };
    // With the defaults, a steering input of 1 gives an angle of 0.5 and a driving input of 1
    // gives 2000. A braking input of 0.5 gives 175, so full braking is 350. The steerdown cases
    // scale steering from 1 down to 0.4 between 0 and 100 km/h, giving 0.7 at 50 km/h and 0.4
    // beyond 100. The boost cases multiply the engine force by 3 at a standstill and by 2 at 25
    // km/h, so an input of 0.5 gives 3000 and 2000.
    const Case cases[] = {
        {"defaults pass unchanged", [](PhysicsVehicle*) {}, 120.0f, 1.0f, 0.0f, 1.0f, 0.5f, 2000.0f, 0.0f},
        {"braking wins over driving", [](PhysicsVehicle*) {}, 0.0f, 0.0f, 0.5f, 1.0f, 0.0f, 0.0f, 175.0f},
        {"steerdown halfway", [](PhysicsVehicle* v) { v->setSteerdown(100.0f, 0.4f); }, 50.0f, 1.0f, 0.0f, 0.0f,
         0.5f * 0.7f, 0.0f, 0.0f},
        {"steerdown beyond", [](PhysicsVehicle* v) { v->setSteerdown(100.0f, 0.4f); }, 150.0f, -1.0f, 0.0f, 0.0f,
         -0.5f * 0.4f, 0.0f, 0.0f},
        {"boost at standstill", [](PhysicsVehicle* v) { v->setBoost(50.0f, 3.0f); }, 0.0f, 0.0f, 0.0f, 0.5f, 0.0f,
         2000.0f * 1.5f, 0.0f},
        {"boost halfway", [](PhysicsVehicle* v) { v->setBoost(50.0f, 3.0f); }, 25.0f, 0.0f, 0.0f, 0.5f, 0.0f, 2000.0f,
         0.0f},
        {"drivedown near top speed", [](PhysicsVehicle* v) { v->setDrivedown(100.0f, 200.0f); }, 150.0f, 0.0f, 0.0f,
         1.0f, 0.0f, 2000.0f * 0.75f, 0.0f},
        {"drivedown off while braking", [](PhysicsVehicle* v) { v->setDrivedown(100.0f, 200.0f); }, 150.0f, 0.0f, 0.1f,
         0.0f, 0.0f, 0.0f, 35.0f},
        {"brakedown fades braking", [](PhysicsVehicle* v) { v->setBrakedown(100.0f, 200.0f); }, 150.0f, 0.0f, 1.0f,
         0.0f, 0.0f, 0.0f, 350.0f * 0.75f},
    };
    PhysicsVehicle* vehicle = car(Vector3(0, 10, 0));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Every shaping is set back before each case: steerdown and boost gains of 1, and
        // drivedown and brakedown starting at 1000 km/h, beyond any speed used here. This stops
        // one case's tuning from leaking into the next.
        vehicle->setSteerdown(0.0f, 1.0f);
        vehicle->setBoost(0.0f, 1.0f);
        vehicle->setDrivedown(1000.0f, 0.0f);
        vehicle->setBrakedown(1000.0f, 0.0f);
        c.tune(vehicle);
        setSpeed(vehicle, c.speed);
        EXPECT_NEAR(vehicle->getSpeedKph(), c.speed, 1e-2f);
        // Zero elapsed time applies the inputs to the wheels. DownforceGrowsWithTheSquareOfSpeed
        // shows that a zero-time update adds no downforce.
        vehicle->update(0.0f, c.steering, c.braking, c.driving);
        EXPECT_NEAR(wheel(vehicle, 0).m_steering, c.steer, 1e-4f);
        EXPECT_NEAR(wheel(vehicle, 1).m_steering, c.steer, 1e-4f);
        EXPECT_NEAR(wheel(vehicle, 2).m_engineForce, c.engine, 1e-2f);
        EXPECT_NEAR(wheel(vehicle, 3).m_brake, c.brake, 1e-2f);
        // A steerable wheel never takes engine force, whatever the driving input.
        EXPECT_EQ(wheel(vehicle, 0).m_engineForce, 0.0f) << "steered wheels do not drive";
    }
}

TEST_F(PhysicsVehicleTest, SpeedIsSmoothedDownwardsOnly)
{
    PhysicsVehicle* vehicle = car(Vector3(0, 10, 0));
    struct Case
    {
        float speed;
        float elapsed;
        float smoothed;
    };
    // A fall in speed decays by elapsed / (elapsed + 1200) of the gap. With 16 ms, 100 falls by
    // 16/1216 of 100 to about 98.68.
    const Case cases[] = {
        {100.0f, 16.0f, 100.0f},                          // a rise is followed at once
        {0.0f, 16.0f, 100.0f - 100.0f * 16.0f / 1216.0f}, // a fall decays
        {0.0f, 0.0f, 100.0f - 100.0f * 16.0f / 1216.0f},  // no time, no change
    };
    for (const Case& c : cases)
    {
        setSpeed(vehicle, c.speed);
        vehicle->update(c.elapsed, 0, 0, 0);
        EXPECT_NEAR(vehicle->getSpeedSmoothKph(), c.smoothed, 1e-2f);
    }
    // reset clears both the smoothed speed and the chassis velocity.
    vehicle->reset();
    EXPECT_EQ(vehicle->getSpeedSmoothKph(), 0.0f);
    EXPECT_EQ(vehicle->getRigidBody()->getLinearVelocity(), Vector3::zero());
}

TEST_F(PhysicsVehicleTest, DownforceGrowsWithTheSquareOfSpeed)
{
    PhysicsVehicle* vehicle = car(Vector3(0, 10, 0));
    // At 36 km/h (10 m/s) with downforce 1, the expected pull is 60 downward, and it grows with
    // the square of the speed.
    vehicle->setDownforce(1.0f);
    setSpeed(vehicle, 36.0f);
    vehicle->update(16.0f, 0, 0, 0);
    EXPECT_NEAR(vehicle->getRigidBody()->getBody()->getTotalForce().y(), -60.0f, 0.01f);
    // Clearing the forces lets the paused update below be checked on its own.
    vehicle->getRigidBody()->getBody()->clearForces();
    vehicle->update(0.0f, 0, 0, 0);
    EXPECT_EQ(vehicle->getRigidBody()->getBody()->getTotalForce().y(), 0.0f) << "paused: no downforce";
}

TEST_F(PhysicsVehicleTest, DrivesAndBrakesOnFlatGround)
{
    // The static ground box has its top face at y = 0 and is 200 by 400. The car starts with its
    // wheels 0.5 to 0.7 above that face.
    box(Vector3(0, -0.5f, 0), Vector3(200, 1, 400), 0.0f);
    PhysicsVehicle* vehicle = car(Vector3(0, 1.2f, 0));
    // Sixty frames with no input let the car settle onto its struts before its resting z is taken.
    for (int i = 0; i < 60; ++i)
    {
        // Elapsed time is given in milliseconds, one 60 Hz frame each, and each update comes
        // before the world step that uses it.
        vehicle->update(1000.0f / 60.0f, 0, 0, 0);
        step();
    }
    const float restZ = vehicle->getNode()->getTranslation().z;
    EXPECT_GT(vehicle->getNode()->getTranslation().y, 0.5f) << "on its wheels";
    // Two seconds at full drive must carry the car more than 2 units forward.
    for (int i = 0; i < 120; ++i)
    {
        vehicle->update(1000.0f / 60.0f, 0, 0, 1);
        step();
    }
    EXPECT_GT(vehicle->getSpeedKph(), 10.0f);
    EXPECT_GT(vehicle->getNode()->getTranslation().z, restZ + 2.0f);
    // The wheels' nodes follow their struts.
    Node* frontLeft = vehicle->getWheel(0)->getNode();
    // The front left wheel node stays about 1.5 ahead of the chassis, which is its corner's z
    // offset.
    EXPECT_NEAR(frontLeft->getTranslation().z - vehicle->getNode()->getTranslation().z, 1.5f, 0.3f);

    // Four seconds of full braking with no drive must bring the car to below 1 km/h.
    for (int i = 0; i < 240; ++i)
    {
        vehicle->update(1000.0f / 60.0f, 0, 1, 0);
        step();
    }
    EXPECT_LT(std::fabs(vehicle->getSpeedKph()), 1.0f) << "stopped";
}

TEST_F(PhysicsVehicleTest, WheelAndHostLetGoOfEachOther)
{
    PhysicsVehicle* vehicle = car(Vector3(0, 10, 0));
    PhysicsVehicleWheel* second = vehicle->getWheel(1);
    PhysicsVehicleWheel* third = vehicle->getWheel(2);
    // The odd radius marks the third wheel, so it can be recognised after the list shifts.
    third->setWheelRadius(0.33f);
    // Taking away wheel 1's collision object unbinds it. The wheels after it move down one index,
    // in the engine's list and in Bullet's alike.
    second->getNode()->setCollisionObject(PhysicsCollisionObject::NONE);
    ASSERT_EQ(vehicle->getNumWheels(), 3u);
    EXPECT_EQ(vehicle->getVehicle()->getNumWheels(), 3);
    EXPECT_EQ(vehicle->getWheel(1), third);
    EXPECT_EQ(third->getWheelIndex(), 1);
    EXPECT_FLOAT_EQ(third->getWheelRadius(), 0.33f) << "Bullet's wheels moved up with the list";
    EXPECT_FLOAT_EQ(vehicle->getWheel(2)->getWheelRadius(), 0.4f);
    EXPECT_TRUE(vehicle->getWheel(0)->isSteerable());
    EXPECT_FALSE(vehicle->getWheel(2)->isSteerable());
    // An update after the removal must run on the three remaining wheels.
    vehicle->update(16.0f, 1, 0, 1);

    // The car goes; its wheels stay, unbound.
    Node* carNode = vehicle->getNode();
    test::LogCapture warnings;
    // Removing the chassis unbinds every wheel but leaves the wheel nodes and their objects in
    // place.
    carNode->setCollisionObject(PhysicsCollisionObject::NONE);
    EXPECT_EQ(third->getHost(), nullptr);
    EXPECT_EQ(third->getCollisionObject(), nullptr);
    // The unbound wheel answers the default rest length of 0.6, not the 0.5 set when the car was
    // built.
    EXPECT_FLOAT_EQ(third->getStrutRestLength(), 0.6f);
    // The world must keep stepping after the car and one wheel have gone.
    step(2);
}

// Posing a wheel tells the wheel node's listeners and scripts. One that takes the vehicle away
// (or lets go of its node) ends the update there; one that takes wheels away or adds some leaves
// the update to pose the wheels there are then.
TEST_F(PhysicsVehicleTest, AWheelsPoseMayChangeTheCarUnderTheUpdate)
{
    struct Case
    {
        const char* name;
        // The action gets the root, the car node and the node of the wheel being posed. `wheels`
        // is the count expected afterwards.
        std::function<void(Node* root, Node* carNode, Node* posed)> action;
        int wheels; // -1: the vehicle has gone
    };
    const Case cases[] = {
        {"the car node drops the vehicle",
         [](Node*, Node* carNode, Node*) { carNode->setCollisionObject(PhysicsCollisionObject::NONE); }, -1},
        {"the car node is let go", [](Node* root, Node* carNode, Node*) { root->removeChild(carNode); }, -1},
        {"the posed wheel goes",
         [](Node*, Node*, Node* posed) { posed->setCollisionObject(PhysicsCollisionObject::NONE); }, 3},
        {"the posed wheel's node is let go", [](Node* root, Node*, Node* posed) { root->removeChild(posed); }, 3},
        {"the other wheels go",
         [](Node*, Node*, Node* posed)
         {
             // Under root the order is car, wheel 0 to wheel 3, and the posed wheel is wheel 0.
             // Removing every sibling after it therefore leaves only wheel 0.
             while (Node* next = posed->getNextSibling())
                 next->getParent()->removeChild(next);
         },
         1},
        {"wheels are added",
         [](Node* root, Node*, Node*)
         {
             // The three new wheel nodes sit beside the car and bind to it, so 4 + 3 = 7 wheels
             // are expected.
             for (int i = 0; i < 3; ++i)
             {
                 Node* w = Node::create("added");
                 root->addChild(w);
                 w->release();
                 w->setCollisionObject(PhysicsCollisionObject::VEHICLE_WHEEL);
             }
         },
         7},
    };
    // This listener on the posed wheel node runs its action on the first transform change only.
    struct Taker : Transform::Listener
    {
        void transformChanged(Transform*, intptr_t) override
        {
            // The action is moved out and cleared before it runs. A transform change made by the
            // action itself then finds nothing to run again.
            const std::function<void()> once = std::move(action);
            action = nullptr;
            if (once)
                once();
        }
        std::function<void()> action;
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        PhysicsVehicle* vehicle = car(Vector3(0, 10, 0));
        Node* carNode = vehicle->getNode();
        Node* posed = vehicle->getWheel(0)->getNode();
        // The weak link lets the check after the update tell whether the car node still exists
        // after root lets it go.
        WeakLink<Node> carLink;
        carLink = carNode;
        Taker taker;
        posed->addListener(&taker);
        // The action captures c, root, carNode and posed by reference, and it runs in the middle
        // of vehicle->update.
        taker.action = [&] { c.action(root, carNode, posed); };
        vehicle->update(16.0f, 0.5f, 0, 1);
        // An empty action shows that the listener fired, and so that wheel 0 was posed during the
        // update.
        EXPECT_FALSE(taker.action) << "the wheel was posed";
        if (c.wheels < 0)
        {
            // The check passes if the car node is gone or if it no longer has a collision object.
            EXPECT_TRUE(!carLink.get() || !carLink->getCollisionObject());
        }
        else
        {
            ASSERT_EQ(vehicle->getNumWheels(), static_cast<unsigned int>(c.wheels));
            // The next update poses every wheel there is: each comes back from far away.
            for (unsigned int i = 0; i < vehicle->getNumWheels(); ++i)
                vehicle->getWheel(i)->getNode()->setTranslation(100, 100, 100);
            vehicle->update(16.0f, 0.5f, 0, 1);
            for (unsigned int i = 0; i < vehicle->getNumWheels(); ++i)
                EXPECT_LT(vehicle->getWheel(i)->getNode()->getTranslation().distance(carNode->getTranslation()), 20.0f)
                    << i;
        }
        // The world steps after each change, then the listener is removed from every remaining
        // child. The taker is a local that ends with this iteration.
        step(5);
        for (Node* n = root->getFirstChild(); n; n = n->getNextSibling())
            n->removeListener(&taker);
        // Clearing root leaves nothing behind for the next case's car.
        root->removeAllChildren();
    }
}

TEST_F(PhysicsVehicleTest, VehiclesAndWheelsDoNotSweep)
{
    PhysicsVehicle* vehicle = car(Vector3(0, 10, 0));
    // A static box lies 10 units ahead on the way to z = 40, yet neither sweep reports anything.
    box(Vector3(0, 10, 20), Vector3::one(), 0.0f);
    EXPECT_FALSE(physics->sweepTest(vehicle, Vector3(0, 10, 40)));
    EXPECT_FALSE(physics->sweepTest(vehicle->getWheel(0), Vector3(0, 10, 40)));
    // A ray finds the chassis body.
    PhysicsController::HitResult hit;
    // The ray starts at y = 20 and runs 20 units down, reaching the chassis box centred at y = 10.
    ASSERT_TRUE(physics->rayTest(Ray(Vector3(0, 20, 0), Vector3(0, -1, 0)), 20.0f, &hit));
    EXPECT_EQ(hit.object, vehicle->getRigidBody());
}

TEST_F(PhysicsVehicleTest, NodeActivationMovesTheChassis)
{
    PhysicsVehicle* vehicle = car(Vector3(0, 10, 0));
    const int objects = physics->getWorld()->getNumCollisionObjects();
    // Deactivating the car node removes one object, the chassis. Deactivating a wheel node removes
    // nothing, because the wheels have no world object of their own.
    vehicle->getNode()->setActive(false);
    vehicle->getWheel(0)->getNode()->setActive(false);
    EXPECT_EQ(physics->getWorld()->getNumCollisionObjects(), objects - 1);
    step(2);
    vehicle->getNode()->setActive(true);
    vehicle->getWheel(0)->getNode()->setActive(true);
    EXPECT_EQ(physics->getWorld()->getNumCollisionObjects(), objects);
    // Disabling through the vehicle removes the same single chassis entry.
    vehicle->setEnabled(false);
    EXPECT_EQ(physics->getWorld()->getNumCollisionObjects(), objects - 1);
    vehicle->setEnabled(true);
}

TEST_F(PhysicsVehicleTest, OneEnabledStateWhicheverWayTheCarIsSwitched)
{
    box(Vector3(0, -0.5f, 0), Vector3(200, 1, 200), 0.0f);
    PhysicsVehicle* vehicle = car(Vector3(0, 1.2f, 0));
    Node* carNode = vehicle->getNode();
    btDiscreteDynamicsWorld* world = physics->getWorld();
    const int objects = world->getNumCollisionObjects();
    // Counts how many times the chassis appears in Bullet's object array. After mixed switching it
    // must be exactly one, never a duplicate.
    auto chassisEntries = [&]
    {
        int count = 0;
        for (int i = 0; i < world->getNumCollisionObjects(); ++i)
            count += world->getCollisionObjectArray()[i] == vehicle->getCollisionObject();
        return count;
    };
    // Off through the vehicle, back through the node and the vehicle: one state for both.
    vehicle->setEnabled(false);
    EXPECT_FALSE(vehicle->isEnabled());
    carNode->setActive(false);
    EXPECT_EQ(world->getNumCollisionObjects(), objects - 1);
    // The node is moved while the chassis is out of the world.
    carNode->setTranslation(30, 1.2f, 40);
    // Reactivating the node also enables the vehicle, so there is one enabled state, not one per
    // route.
    carNode->setActive(true);
    EXPECT_TRUE(vehicle->isEnabled());
    EXPECT_TRUE(vehicle->getRigidBody()->isEnabled());
    // Enabling again through the vehicle adds nothing more to the world.
    vehicle->setEnabled(true);
    EXPECT_EQ(world->getNumCollisionObjects(), objects);
    EXPECT_EQ(chassisEntries(), 1);
    // Back at the node's pose, not where it left.
    const btVector3& at = vehicle->getRigidBody()->getBody()->getWorldTransform().getOrigin();
    EXPECT_FLOAT_EQ(at.x(), 30.0f);
    EXPECT_FLOAT_EQ(at.z(), 40.0f);
    step(2);
    EXPECT_NEAR(carNode->getTranslationX(), 30.0f, 0.01f);
    EXPECT_NEAR(carNode->getTranslationZ(), 40.0f, 0.01f);

    // While off, its wheels push nothing: the car comes back at rest.
    vehicle->setEnabled(false);
    for (int i = 0; i < 30; ++i)
    {
        vehicle->update(1000.0f / 60.0f, 0, 0, 1);
        step();
    }
    vehicle->setEnabled(true);
    EXPECT_NEAR(vehicle->getRigidBody()->getLinearVelocity().length(), 0.0f, 0.5f);

    // Gone, and the world steps on without it.
    carNode->setActive(false);
    carNode->setActive(true);
    carNode->setCollisionObject(PhysicsCollisionObject::NONE);
    EXPECT_EQ(world->getNumCollisionObjects(), objects - 1);
    step(3);
}

TEST_F(PhysicsVehicleTest, FileSectionsTuneCarAndWheels)
{
    test::TempFolder folder;
    // The second `wheelAxle` line has an unreadable value, and the axle stays at 1,0,0 as checked
    // below. `strutConnectionOffset` comes before `strutRestLength`, so it is taken against the
    // default rest length.
    folder.write("car.physics",
                 "collisionObject car\n{\ntype = VEHICLE\nshape = BOX\nextents = 2,1,4\nmass = 900\n"
                 "steeringGain = 0.3\nbrakingForce = 500\ndrivingForce = 3000\nsteerdownSpeed = 80\n"
                 "steerdownGain = 0.5\nbrakedownStart = 90\nbrakedownFull = 190\ndrivedownStart = 100\n"
                 "drivedownFull = 200\nboostSpeed = 20\nboostGain = 2\ndownforce = 0.7\n}\n"
                 "collisionObject wheel\n{\ntype = VEHICLE_WHEEL\nshape = SPHERE\nradius = 0.4\n"
                 "steerable = true\nwheelDirection = 0,-1,0\nwheelAxle = 1,0,0\nstrutConnectionOffset = 0,0.1,0\n"
                 "strutRestLength = 0.7\nstrutTravelMax = 5\nstrutStiffness = 30\nstrutDampingCompression = 2\n"
                 "strutDampingRelaxation = 3\nstrutForceMax = 9000\nfrictionBreakout = 4\nwheelRadius = 0.45\n"
                 "rollInfluence = 0.2\nwheelAxle = oops\n}\n");
    root = node("root");
    Node* body = Node::create("car");
    root->addChild(body);
    body->release();
    // The part after '#' names the section to use.
    body->setCollisionObject("car.physics#car");
    PhysicsVehicle* vehicle = body->getCollisionObject()->asVehicle();
    ASSERT_NE(vehicle, nullptr);
    EXPECT_FLOAT_EQ(vehicle->getRigidBody()->getMass(), 900.0f);
    // These values are listed in the same order as the getters below.
    const float expected[] = {0.3f, 500, 3000, 80, 0.5f, 90, 190, 100, 200, 20, 2, 0.7f};
    const float actual[] = {vehicle->getSteeringGain(),   vehicle->getBrakingForce(),   vehicle->getDrivingForce(),
                            vehicle->getSteerdownSpeed(), vehicle->getSteerdownGain(),  vehicle->getBrakedownStart(),
                            vehicle->getBrakedownFull(),  vehicle->getDrivedownStart(), vehicle->getDrivedownFull(),
                            vehicle->getBoostSpeed(),     vehicle->getBoostGain(),      vehicle->getDownforce()};
    for (int i = 0; i < 12; ++i)
        EXPECT_FLOAT_EQ(actual[i], expected[i]) << i;

    // The wheel node sits beside the car under root, so it binds when its object is set.
    Node* w = Node::create("w");
    w->setTranslation(1, 0, 1);
    root->addChild(w);
    w->release();
    w->setCollisionObject("car.physics#wheel");
    PhysicsVehicleWheel* wheel = w->getCollisionObject()->asVehicleWheel();
    ASSERT_EQ(wheel->getHost(), vehicle);
    EXPECT_TRUE(wheel->isSteerable());
    EXPECT_EQ(wheel->getWheelAxle(), Vector3(1, 0, 0));
    EXPECT_FLOAT_EQ(wheel->getStrutRestLength(), 0.7f);
    EXPECT_FLOAT_EQ(wheel->getStrutTravelMax(), 5.0f);
    // Bullet keeps strut travel in centimetres, so a travel of 5 becomes 500.
    EXPECT_FLOAT_EQ(PhysicsVehicleTest::wheel(vehicle, 0).m_maxSuspensionTravelCm, 500.0f);
    EXPECT_FLOAT_EQ(wheel->getStrutStiffness(), 30.0f);
    EXPECT_FLOAT_EQ(wheel->getStrutDampingCompression(), 2.0f);
    EXPECT_FLOAT_EQ(wheel->getStrutDampingRelaxation(), 3.0f);
    EXPECT_FLOAT_EQ(wheel->getStrutForceMax(), 9000.0f);
    EXPECT_FLOAT_EQ(wheel->getFrictionBreakout(), 4.0f);
    EXPECT_FLOAT_EQ(wheel->getWheelRadius(), 0.45f);
    EXPECT_FLOAT_EQ(wheel->getRollInfluence(), 0.2f);
    const Vector3 offset = wheel->getStrutConnectionOffset();
    // Set against the rest length of its moment (0.6), read against the later one (0.7).
    EXPECT_NEAR(offset.y, 0.1f + 0.58f * (0.6f - 0.7f), 1e-3f);
}

TEST_F(PhysicsVehicleTest, WheelRefusesToBeEnabledAlone)
{
    PhysicsVehicle* vehicle = car(Vector3(0, 10, 0));
    // The block runs in a child process. It must end with code 255 and the message; reaching
    // std::exit(0) means setEnabled returned, and the expected exit code does not match.
    EXPECT_EXIT(
        {
            vehicle->getWheel(0)->setEnabled(false);
            std::exit(0);
        },
        ::testing::ExitedWithCode(255),
        "Operation not supported \\(PhysicsVehicleWheel::setEnabled\\(bool\\)\\). Use host vehicle instead.");
}

} // namespace

/** Leaves the stack below the caller full of NaN bytes, as stale frames might. */
__attribute__((noinline)) void fillTheStackWithNaNs()
{
    // Writes to a volatile array are kept, and noinline gives this 64 KiB frame the same stack the
    // next calls will reuse.
    volatile unsigned char junk[1 << 16];
    for (size_t i = 0; i < sizeof(junk); ++i)
        junk[i] = 0xff;
}

TEST_F(PhysicsVehicleTest, AWheelReadBeforeTheFirstStepHasAPose)
{
    // Bullet builds a new wheel from a copy whose pose it has not set, and sets it only on the
    // vehicle's first update in a step: a wheel read before then must not carry what the stack
    // held.
    fillTheStackWithNaNs();
    // The car is built right after the fill, so its frames land on the filled stack, and one
    // update runs before any world step.
    PhysicsVehicle* vehicle = car(Vector3(0, 10, 0));
    vehicle->update(1000.0f / 60.0f, 0, 0, 0);
    for (unsigned int i = 0; i < vehicle->getNumWheels(); ++i)
    {
        SCOPED_TRACE(i);
        const btVector3& origin = wheel(vehicle, static_cast<int>(i)).m_worldTransform.getOrigin();
        EXPECT_TRUE(std::isfinite(origin.x()) && std::isfinite(origin.y()) && std::isfinite(origin.z()));
        // Each wheel must be finite and within 2 of the chassis height of 10.
        EXPECT_NEAR(origin.y(), 10.0f, 2.0f) << "on its strut, under the chassis";
    }
}
