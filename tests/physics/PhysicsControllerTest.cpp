// The world, its stepping, the status events and the collision-pair registry.
#include "physics/PhysicsFixture.h"
#include "script/ScriptController.h"

#include <btBulletDynamicsCommon.h>
#include <lua.hpp>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>

using namespace tessera;
using test::PhysicsTest;

namespace
{

class StatusRecorder : public PhysicsController::Listener
{
public:
    void statusEvent(EventType type) override { events.push_back(type); }
    std::vector<EventType> events;
};

/** The pair's names in alphabetical order, so the event does not depend on Bullet's order. */
class SortedListener : public test::RecordingListener
{
public:
    void collisionEvent(EventType type, const PhysicsCollisionObject::CollisionPair& pair, const Vector3& a,
                        const Vector3& b) override
    {
        PhysicsCollisionObject::CollisionPair sorted = pair;
        auto name = [](PhysicsCollisionObject* o) { return o ? std::string(o->getNode()->getId()) : std::string(); };
        if (pair.objectB && name(pair.objectB) < name(pair.objectA))
            std::swap(sorted.objectA, sorted.objectB);
        test::RecordingListener::collisionEvent(type, sorted, a, b);
    }
};

class PhysicsListenerTest : public test::PhysicsTest
{
protected:
    void SetUp() override
    {
        test::PhysicsTest::SetUp();
        ground = box(Vector3(0, 0, 0), Vector3(20, 1, 20), 0.0f);
        ground->setId("ground");
        falling = box(Vector3(0, 1.5f, 0), Vector3(1, 1, 1), 1.0f);
        falling->setId("box");
    }

    /** Lifts the falling box well clear of the ground, at rest. */
    void lift()
    {
        btTransform transform;
        transform.setIdentity();
        transform.setOrigin(btVector3(0, 30, 0));
        body(falling)->getBody()->setWorldTransform(transform);
        body(falling)->setLinearVelocity(Vector3::zero());
        body(falling)->getBody()->activate();
    }

    Node* ground = nullptr;
    Node* falling = nullptr;
};

} // namespace

TEST_F(PhysicsListenerTest, OneCollidingAtFirstTouchAndOneNotCollidingWhenItEnds)
{
    SortedListener listener;
    falling->getCollisionObject()->addCollisionListener(&listener);
    step(60);
    EXPECT_EQ(listener.events, std::vector<std::string>{"COLLIDING box ground"});
    lift();
    step(2);
    EXPECT_EQ(listener.events, (std::vector<std::string>{"COLLIDING box ground", "NOT_COLLIDING box ground"}));
    step(5);
    EXPECT_EQ(listener.events.size(), 2u);
}

TEST_F(PhysicsListenerTest, ListenersTable)
{
    struct Case
    {
        const char* name;
        bool onPair; // registered for {box, ground} rather than {box, null}
        int registrations;
        std::vector<std::string> touching; // after touching for a while
    };
    const Case cases[] = {
        {"any other object", false, 1, {"COLLIDING box ground"}},
        {"one pair", true, 1, {"COLLIDING box ground"}},
        {"registered twice", false, 2, {"COLLIDING box ground", "COLLIDING box ground"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        lift();
        step(2);
        SortedListener listener;
        for (int i = 0; i < c.registrations; ++i)
            falling->getCollisionObject()->addCollisionListener(&listener,
                                                                c.onPair ? ground->getCollisionObject() : nullptr);
        step(180);
        EXPECT_EQ(listener.events, c.touching);
        falling->getCollisionObject()->removeCollisionListener(&listener,
                                                               c.onPair ? ground->getCollisionObject() : nullptr);
        step(1);
        // Records made from contacts keep a listener of {box, null}; this one goes now.
        // (The listener's destruction at the end of the scope takes it out of them.)
    }
}

TEST_F(PhysicsListenerTest, RemovingAPairListenerWhileTouchingEndsWithANullObjectB)
{
    test::RecordingListener listener;
    falling->getCollisionObject()->addCollisionListener(&listener, ground->getCollisionObject());
    step(60);
    ASSERT_EQ(listener.events.size(), 1u);
    falling->getCollisionObject()->removeCollisionListener(&listener, ground->getCollisionObject());
    step(1);
    ASSERT_EQ(listener.events.size(), 2u);
    EXPECT_EQ(listener.events[1], "NOT_COLLIDING box -");
    step(30);
    EXPECT_EQ(listener.events.size(), 2u);
}

TEST_F(PhysicsListenerTest, ADestroyedListenerIsNeverCalled)
{
    // Each listener writes to a log that outlives it: a call after its destruction would show.
    class Logged : public PhysicsCollisionObject::CollisionListener
    {
    public:
        Logged(std::vector<std::string>* log, const char* name) : _log(log), _name(name) {}
        void collisionEvent(EventType type, const PhysicsCollisionObject::CollisionPair&, const Vector3&,
                            const Vector3&) override
        {
            _log->push_back(_name + (type == COLLIDING ? " COLLIDING" : " NOT_COLLIDING"));
        }

    private:
        std::vector<std::string>* _log;
        std::string _name;
    };
    std::vector<std::string> log;
    auto* doomed = new Logged(&log, "doomed");
    Logged survivor(&log, "survivor");
    falling->getCollisionObject()->addCollisionListener(doomed);
    falling->getCollisionObject()->addCollisionListener(&survivor);
    step(60);
    ASSERT_EQ(log, (std::vector<std::string>{"doomed COLLIDING", "survivor COLLIDING"}));
    // Still in the record {box, ground} the contact made, which would tell it the contact ended.
    delete doomed;
    lift();
    step(5);
    EXPECT_EQ(log, (std::vector<std::string>{"doomed COLLIDING", "survivor COLLIDING", "survivor NOT_COLLIDING"}));
}

TEST_F(PhysicsListenerTest, ListenersChangedDuringAnEventTable)
{
    // "first" hears the event and changes the listeners at once; "second" was registered after
    // it. Listeners added during an event hear the next one; removed ones hear no more of it.
    struct Meddler : public PhysicsCollisionObject::CollisionListener
    {
        void collisionEvent(EventType type, const PhysicsCollisionObject::CollisionPair&, const Vector3&,
                            const Vector3&) override
        {
            log->push_back(name + (type == COLLIDING ? " COLLIDING" : " NOT_COLLIDING"));
            // Bounded, so that a walk that never ends fails instead of hanging.
            if (type == COLLIDING && action && log->size() < 50)
                action(this);
        }
        std::vector<std::string>* log = nullptr;
        std::string name;
        std::function<void(Meddler*)> action;
    };
    struct Case
    {
        const char* name;
        std::function<void(Meddler* self, Meddler* second, PhysicsCollisionObject* box, PhysicsCollisionObject* ground)>
            action;
        std::vector<std::string> touching; // heard while the box lands
        std::vector<std::string> parting;  // heard as it is lifted off again
    };
    const Case cases[] = {
        {"adds itself to the pair each time",
         [](Meddler* self, Meddler*, PhysicsCollisionObject* box, PhysicsCollisionObject* ground)
         { box->addCollisionListener(self, ground); },
         {"first COLLIDING", "second COLLIDING"},
         {"first NOT_COLLIDING", "second NOT_COLLIDING", "first NOT_COLLIDING"}},
        {"adds the second once more",
         [](Meddler*, Meddler* second, PhysicsCollisionObject* box, PhysicsCollisionObject* ground)
         { box->addCollisionListener(second, ground); },
         {"first COLLIDING", "second COLLIDING"},
         {"first NOT_COLLIDING", "second NOT_COLLIDING", "second NOT_COLLIDING"}},
        {"removes the pair",
         [](Meddler* self, Meddler*, PhysicsCollisionObject* box, PhysicsCollisionObject* ground)
         { box->removeCollisionListener(self, ground); },
         {"first COLLIDING", "first NOT_COLLIDING", "second NOT_COLLIDING"},
         {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        lift();
        step(2);
        std::vector<std::string> log;
        Meddler first;
        first.log = &log;
        first.name = "first";
        Meddler second;
        second.log = &log;
        second.name = "second";
        PhysicsCollisionObject* boxObject = falling->getCollisionObject();
        PhysicsCollisionObject* groundObject = ground->getCollisionObject();
        first.action = [&](Meddler* self) { c.action(self, &second, boxObject, groundObject); };
        boxObject->addCollisionListener(&first, groundObject);
        boxObject->addCollisionListener(&second, groundObject);
        // The removed pair's listeners get their final word (with no object B) in the step after.
        step(180);
        EXPECT_EQ(log, c.touching);
        log.clear();
        first.action = nullptr;
        lift();
        step(2);
        EXPECT_EQ(log, c.parting);
        boxObject->removeCollisionListener(&first, groundObject);
        step(1);
    }
}

TEST_F(PhysicsListenerTest, AListenerDestroyedByAnotherDuringAnEventIsNotCalled)
{
    test::RecordingListener* victim = nullptr;
    class Killer : public PhysicsCollisionObject::CollisionListener
    {
    public:
        explicit Killer(test::RecordingListener** victim) : _victim(victim) {}
        void collisionEvent(EventType, const PhysicsCollisionObject::CollisionPair&, const Vector3&,
                            const Vector3&) override
        {
            ++calls;
            delete *_victim;
            *_victim = nullptr;
        }
        int calls = 0;

    private:
        test::RecordingListener** _victim;
    } killer(&victim);
    victim = new test::RecordingListener();
    falling->getCollisionObject()->addCollisionListener(&killer);
    falling->getCollisionObject()->addCollisionListener(victim);
    step(60);
    EXPECT_EQ(killer.calls, 1);
    EXPECT_EQ(victim, nullptr);
    lift();
    step(3);
    EXPECT_EQ(killer.calls, 2);
}

TEST_F(PhysicsListenerTest, ADestroyedObjectLeavesEveryRecord)
{
    // The ground's listener hears of the box through a record {box, ground} that names it; the
    // box's record {box, null} names it too.
    test::RecordingListener listener;
    test::RecordingListener boxListener;
    ground->getCollisionObject()->addCollisionListener(&listener);
    falling->getCollisionObject()->addCollisionListener(&boxListener);
    step(60);
    ASSERT_EQ(listener.events.size(), 1u);
    falling->setCollisionObject(PhysicsCollisionObject::NONE);
    falling->setCollisionObject(PhysicsCollisionObject::RIGID_BODY, PhysicsCollisionShape::box(Vector3(1, 1, 1)));
    step(5);
    // No NOT_COLLIDING hands over the freed box; the new body (perhaps at the same address)
    // touches the ground afresh.
    ASSERT_EQ(listener.events.size(), 2u);
    EXPECT_EQ(listener.events[1].rfind("COLLIDING", 0), 0u);
}

TEST_F(PhysicsListenerTest, AnObjectDestroyedByItsListenerDuringAStepIsSafe)
{
    class Destroyer : public PhysicsCollisionObject::CollisionListener
    {
    public:
        void collisionEvent(EventType type, const PhysicsCollisionObject::CollisionPair&, const Vector3&,
                            const Vector3&) override
        {
            if (type == COLLIDING && target)
            {
                target->setCollisionObject(PhysicsCollisionObject::NONE);
                target = nullptr;
            }
        }
        Node* target = nullptr;
    } destroyer;
    // The ground's listener hears the box and takes the box's body away at once.
    destroyer.target = falling;
    ground->getCollisionObject()->addCollisionListener(&destroyer);
    test::RecordingListener other;
    ground->getCollisionObject()->addCollisionListener(&other);
    step(60);
    EXPECT_EQ(falling->getCollisionObject(), nullptr);
    step(5);
}

TEST_F(PhysicsListenerTest, ScriptListenersAreRemovedByUrl)
{
    lua_State* L = game.getScriptController()->getLuaState();
    ASSERT_EQ(luaL_dostring(L, "heard = 0 function onCollision() heard = heard + 1 end"), LUA_OK);
    auto heard = [&]
    {
        lua_getglobal(L, "heard");
        const lua_Integer value = lua_tointeger(L, -1);
        lua_pop(L, 1);
        return value;
    };
    PhysicsCollisionObject* object = falling->getCollisionObject();
    object->addCollisionListener("onCollision");
    object->addCollisionListener("onCollision");
    // Drops the record {box, null} with both of its listeners, and deletes the first.
    object->removeCollisionListener("onCollision");
    object->removeCollisionListener("unknown");
    step(60);
    EXPECT_EQ(heard(), 0) << "the record that held them both is gone";

    // A third one hears the landed box. Removing by the URL again deletes the second, not the
    // third, which still hears the contact end (through the contact's own record).
    object->addCollisionListener("onCollision");
    step(2);
    EXPECT_EQ(heard(), 1);
    object->removeCollisionListener("onCollision");
    lift();
    step(3);
    EXPECT_EQ(heard(), 2);
    // The third goes too: the box lands again unheard.
    object->removeCollisionListener("onCollision");
    step(240);
    EXPECT_LT(falling->getTranslationY(), 2.0f);
    EXPECT_EQ(heard(), 2);
}

// A script may change the pair it is lent; that reaches neither the listeners after it nor the
// record of the pair, which goes on hearing the box come and go, and can still be removed.
TEST_F(PhysicsListenerTest, EachListenerIsLentAPairOfItsOwn)
{
    lua_State* L = game.getScriptController()->getLuaState();
    ASSERT_EQ(luaL_dostring(L, "meddled = 0 function meddle(type, pair) meddled = meddled + 1 "
                               "pair:objectA(nil) pair:objectB(nil) end"),
              LUA_OK);
    PhysicsCollisionObject* boxObject = falling->getCollisionObject();
    PhysicsCollisionObject* groundObject = ground->getCollisionObject();
    SortedListener after;
    boxObject->addCollisionListener("meddle", groundObject);
    boxObject->addCollisionListener(&after, groundObject);
    step(60);
    lift();
    step(2);
    step(240);
    boxObject->removeCollisionListener(&after, groundObject);
    step(2);
    EXPECT_EQ(after.events, (std::vector<std::string>{"COLLIDING box ground", "NOT_COLLIDING box ground",
                                                      "COLLIDING box ground", "NOT_COLLIDING box -"}));
    lua_getglobal(L, "meddled");
    EXPECT_EQ(lua_tointeger(L, -1), 4);
    lua_pop(L, 1);
}

// Bullet tells of contacts while it walks its broad phase and the objects' shapes; a listener
// that takes objects away hears of the contact once the test is over, and the contacts of the
// objects it took away are not told.
TEST_F(PhysicsTest, ObjectsTakenAwayByAContactListenerLeaveNoContactBehind)
{
    std::vector<Node*> grounds;
    for (int i = 0; i < 6; ++i)
        grounds.push_back(box(Vector3(i - 3.0f, -0.5f, 0), Vector3(1.5f, 1, 3), 0.0f));
    Node* plank = box(Vector3::zero(), Vector3(6, 1, 2), 1.0f);
    struct Remover : PhysicsCollisionObject::CollisionListener
    {
        void collisionEvent(EventType, const PhysicsCollisionObject::CollisionPair& pair, const Vector3&,
                            const Vector3&) override
        {
            ++calls;
            EXPECT_TRUE(pair.isAlive()) << "told of an object that went";
            for (Node* n : nodes)
                n->setCollisionObject(PhysicsCollisionObject::NONE);
        }
        std::vector<Node*> nodes;
        int calls = 0;
    } remover;
    remover.nodes = grounds;
    remover.nodes.push_back(plank);
    plank->getCollisionObject()->addCollisionListener(&remover);
    grounds[0]->getCollisionObject()->addCollisionListener(&remover);
    step(3);
    EXPECT_EQ(remover.calls, 1);
    EXPECT_EQ(plank->getCollisionObject(), nullptr);
}

// Rigid bodies reuse the slots of those that went: a pair kept past its object never answers
// for the body that took its place, nor does the registry take one for the other.
TEST_F(PhysicsTest, APairTellsItsObjectFromALaterOneInItsPlace)
{
    Node* a = box(Vector3(0, 0.5f, 0), Vector3(1, 1, 1), 0.0f);
    Node* ground = box(Vector3::zero(), Vector3(20, 1, 20), 0.0f);
    PhysicsCollisionObject* first = a->getCollisionObject();
    const std::uint64_t serial = first->getSerial();
    PhysicsCollisionObject::CollisionPair pair(first, ground->getCollisionObject());
    PhysicsCollisionObject::CollisionPair set;
    set.setObjectB(first);
    EXPECT_EQ(pair.liveObjectA(), first);
    EXPECT_EQ(set.liveObjectB(), first);
    EXPECT_TRUE(pair.isAlive());
    test::RecordingListener listener;
    first->addCollisionListener(&listener, ground->getCollisionObject());

    a->setCollisionObject(PhysicsCollisionObject::NONE);
    a->setCollisionObject(PhysicsCollisionObject::RIGID_BODY, PhysicsCollisionShape::box(Vector3(1, 1, 1)));
    PhysicsCollisionObject* later = a->getCollisionObject();
    ASSERT_EQ(later, first) << "the freed slot is taken again";
    EXPECT_NE(later->getSerial(), serial);
    EXPECT_EQ(pair.liveObjectA(), nullptr);
    EXPECT_EQ(pair.liveObjectB(), ground->getCollisionObject());
    EXPECT_FALSE(pair.isAlive());
    EXPECT_EQ(set.liveObjectB(), nullptr);
    set.setObjectB(later);
    EXPECT_EQ(set.liveObjectB(), later);
    step(5);
    EXPECT_TRUE(listener.events.empty()) << "the listener was the first body's";
}

TEST_F(PhysicsListenerTest, CollidesWithAnswersTheContactStateNow)
{
    PhysicsCollisionObject* a = falling->getCollisionObject();
    PhysicsCollisionObject* b = ground->getCollisionObject();
    EXPECT_FALSE(a->collidesWith(b));
    step(60);
    EXPECT_TRUE(a->collidesWith(b));
    EXPECT_TRUE(b->collidesWith(a));
    EXPECT_FALSE(a->collidesWith(nullptr));
}

/** Whether the world's own pair test reports any point between the two objects. */
bool worldReportsContact(btCollisionWorld* world, PhysicsCollisionObject* a, PhysicsCollisionObject* b)
{
    struct Callback : btCollisionWorld::ContactResultCallback
    {
        btScalar addSingleResult(btManifoldPoint&, const btCollisionObjectWrapper*, int, int,
                                 const btCollisionObjectWrapper*, int, int) override
        {
            reported = true;
            return 0;
        }
        bool reported = false;
    } callback;
    world->contactPairTest(a->getCollisionObject(), b->getCollisionObject(), callback);
    return callback.reported;
}

TEST_F(PhysicsTest, CollidesWithGivesTheWorldsAnswerAtEveryDistance)
{
    // collidesWith turns away shapes whose widened boxes do not meet before asking the world.
    // Walking one shape away from another, from overlapping to well apart, along an axis and a
    // diagonal (past a box's corner, where the boxes meet long before the shapes do), turned and
    // not, its answer must be the world's at every step, points reported short of contact
    // included (a sphere's reach a box from half a unit away).
    const struct
    {
        const char* name;
        PhysicsCollisionShape::Definition shape;
    } shapes[] = {{"box", PhysicsCollisionShape::box(Vector3(1, 1, 1))},
                  {"box off its centre", PhysicsCollisionShape::box(Vector3(1, 0.6f, 1), Vector3(0.3f, 0, 0))},
                  {"sphere", PhysicsCollisionShape::sphere(0.5f)},
                  {"capsule", PhysicsCollisionShape::capsule(0.3f, 1.4f)}};
    const Vector3 directions[] = {Vector3(1, 0, 0), Vector3(0, 0, 1), Vector3(1, 1, 0.4f).normalize()};
    for (const auto& first : shapes)
        for (const auto& second : shapes)
            for (const Vector3& direction : directions)
                for (float turn : {0.0f, 0.6f})
                {
                    SCOPED_TRACE(std::string(first.name) + " and " + second.name);
                    // Ghost objects, as a game's contact tests use: they follow their node at once.
                    Node* a = node();
                    a->setCollisionObject(PhysicsCollisionObject::GHOST_OBJECT, first.shape);
                    Node* b = node();
                    b->rotateZ(turn);
                    b->setCollisionObject(PhysicsCollisionObject::GHOST_OBJECT, second.shape);
                    int reported = 0;
                    int apart = 0;
                    for (float distance = 0.0f; distance < 3.0f; distance += 0.004f)
                    {
                        b->setTranslation(direction * distance);
                        // Each way round: the world's test is not quite symmetric near contact.
                        for (const auto& [one, other] : {std::pair{a, b}, std::pair{b, a}})
                        {
                            PhysicsCollisionObject* object = one->getCollisionObject();
                            const bool expected =
                                worldReportsContact(physics->getWorld(), object, other->getCollisionObject());
                            ASSERT_EQ(object->collidesWith(other->getCollisionObject()), expected)
                                << "at " << distance << " along " << direction.x << ", " << direction.y;
                            (expected ? reported : apart) += 1;
                        }
                    }
                    EXPECT_GT(reported, 0);
                    EXPECT_GT(apart, 0);
                }
}

TEST_F(PhysicsTest, BoxFallingOnGroundActivatesThenSettlesAndDeactivates)
{
    StatusRecorder status;
    physics->addStatusListener(&status);
    step(10);
    EXPECT_TRUE(status.events.empty()) << "no objects: nothing to announce";

    box(Vector3(0, 0, 0), Vector3(20, 1, 20), 0.0f);
    Node* falling = box(Vector3(0, 3, 0), Vector3(1, 1, 1), 1.0f);
    step(1);
    ASSERT_EQ(status.events,
              std::vector<PhysicsController::Listener::EventType>{PhysicsController::Listener::ACTIVATED});
    step(600);
    EXPECT_EQ(status.events, (std::vector<PhysicsController::Listener::EventType>{
                                 PhysicsController::Listener::ACTIVATED, PhysicsController::Listener::DEACTIVATED}));
    EXPECT_NEAR(falling->getTranslationY(), 1.0f, 0.05f);
    EXPECT_NEAR(falling->getTranslationX(), 0.0f, 0.01f);
    physics->removeStatusListener(&status);
}

TEST_F(PhysicsTest, FreeFallFollowsTheClosedForm)
{
    Node* falling = box(Vector3(0, 100, 0), Vector3(1, 1, 1), 1.0f);
    const float dt = 1.0f / 60.0f;
    for (int frames : {30, 30, 60})
    {
        step(frames);
    }
    // 120 steps of semi-implicit Euler: y = y0 - g dt^2 n (n + 1) / 2, within a step of the
    // closed form y0 - g t^2 / 2.
    const float t = 120 * dt;
    const float closed = 100.0f - 0.5f * 9.8f * t * t;
    EXPECT_NEAR(falling->getTranslationY(), closed, 9.8f * t * dt + 1e-3f);
    EXPECT_NEAR(body(falling)->getLinearVelocity().y, -9.8f * t, 0.02f);
    EXPECT_FLOAT_EQ(falling->getTranslationX(), 0.0f);
}

TEST_F(PhysicsTest, GravityIsKeptAndApplied)
{
    physics->setGravity(Vector3(0, -1, 0));
    Node* falling = box(Vector3(0, 0, 0), Vector3(1, 1, 1), 1.0f);
    step(60);
    EXPECT_NEAR(body(falling)->getLinearVelocity().y, -1.0f, 0.01f);

    PhysicsController unstarted;
    unstarted.setGravity(Vector3(0, -2, 0));
    unstarted.initialize();
    EXPECT_FLOAT_EQ(unstarted.getWorld()->getGravity().y(), -2.0f);
    unstarted.update(0.0f);
    unstarted.finalize();
    EXPECT_EQ(unstarted.getWorld(), nullptr);
}

TEST_F(PhysicsTest, TheGameFrameStepsTheWorld)
{
    Node* falling = box(Vector3(0, 10, 0), Vector3(1, 1, 1), 1.0f);
    game.frame();
    for (int i = 0; i < 5 && falling->getTranslationY() == 10.0f; ++i)
    {
        // The frame steps by elapsed game time; give the clock time to pass.
        btClock wait;
        while (wait.getTimeMilliseconds() < 20)
        {
        }
        game.frame();
    }
    EXPECT_LT(falling->getTranslationY(), 10.0f);
}
