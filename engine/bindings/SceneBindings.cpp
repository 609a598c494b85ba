/*
 * Registers the scene classes with the Lua binding: transforms, nodes, joints, clone contexts,
 * cameras, lights, models, skins and scenes, each through a ClassBinding chain of constructors,
 * methods, statics and enumerations. Member sets that several classes share are written once as
 * SharedMembers functions, or as templates over the class, and applied with members(), so a node
 * or joint gets the same transform members as a transform. A few members (findNodes, setSkin,
 * getMatrixPalette) are raw overloads that read the Lua stack themselves, each paired with a
 * predicate that checks the argument types first. Checks such as checkedIndex, checkedPart and
 * requireLightType throw ArgumentError, which turns a bad call into a script error before the
 * engine sees it. bindSceneClasses registers every class, binding each base class this file binds
 * before the classes that name it.
 */
#include "bindings/Bindings.h"

#include "bindings/TargetMembers.h"
#include "graphics/Joint.h"
#include "graphics/Material.h"
#include "graphics/Mesh.h"
#include "graphics/MeshSkin.h"
#include "graphics/Model.h"
#include "graphics/Terrain.h"
#include "math/BoundingSphere.h"
#include "math/Frustum.h"
#include "math/Ray.h"
#include "math/Rectangle.h"
#include "math/Vector2.h"
#include "math/Vector4.h"
#include "scene/Camera.h"
#include "scene/Light.h"
#include "scene/Node.h"
#include "scene/NodeCloneContext.h"
#include "scene/Scene.h"
#include "scene/Transform.h"
#include "script/ScriptValues.h"
#include "ui/Form.h"

#include <cstdio>
#include <vector>

namespace tessera
{
namespace
{

using binding::checkedCount;
using binding::checkedIndex;
using binding::ClassInfo;
using binding::selfOf;

// Room a script may ask a skin for: far beyond any skeleton, far below what would exhaust memory.
constexpr unsigned int MAX_SCRIPT_JOINT_COUNT = 65536;

// findNodes(id, nodes [, recursive [, exactMatch]]): the C++ vector is the script's table, to
// which the nodes found are appended (lent, as every node a getter answers); returns their count.
bool acceptsFindNodes(lua_State* L)
{
    // Argument 1 is the object, 2 the id (a string, or nil), 3 the table to fill, and 4 and 5
    // optional booleans. The top < 4 and top < 5 tests skip arguments that were not passed: with
    // (scene, "a", t, true) the top is 4, so only argument 4 must be a boolean.
    const int top = lua_gettop(L);
    return lua_type(L, 1) == LUA_TUSERDATA && (lua_type(L, 2) == LUA_TSTRING || lua_isnil(L, 2)) &&
           lua_type(L, 3) == LUA_TTABLE && (top < 4 || lua_type(L, 4) == LUA_TBOOLEAN) &&
           (top < 5 || lua_type(L, 5) == LUA_TBOOLEAN);
}

// A raw overload: it returns -1 with error filled in when the call fails, and otherwise the number
// of results it pushed.
template <class T>
int findNodesInto(lua_State* L, const void*, ScriptUtil::CallError& error)
{
    // selfOf fills in error when argument 1 is not a T, and the caller then reports it.
    const T* self = selfOf<T>(L, error);
    if (!self)
        return -1;
    const int top = lua_gettop(L);
    // lua_tostring gives NULL for nil, so a nil id reaches findNodes as a null pointer.
    const char* id = lua_tostring(L, 2);
    // A flag that is omitted defaults to true. With three arguments, the search is both recursive
    // and exact.
    const bool recursive = top < 4 || lua_toboolean(L, 4);
    const bool exactMatch = top < 5 || lua_toboolean(L, 5);
    // The engine fills a fresh vector, and the nodes are then copied into the script's table one
    // by one.
    std::vector<Node*> nodes;
    const unsigned int count = self->findNodes(id, nodes, recursive, exactMatch);
    // Appending starts after the table's present raw length. A table holding 2 entries that gets 3
    // nodes receives them at indices 3, 4 and 5.
    int at = static_cast<int>(lua_rawlen(L, 3));
    for (Node* node : nodes)
    {
        // Each node is pushed as a Node and is not owned by the script (the false), so collecting
        // the table never deletes the nodes.
        ScriptUtil::pushObject(L, node, &ClassInfo<Node>::tag(), false, 1);
        lua_rawseti(L, 3, ++at);
    }
    // The result is the count that findNodes returned, not the table's new length.
    lua_pushunsigned(L, count);
    return 1;
}

template <class T, class C>
void findNodesMembers(ClassBinding<C>& c)
{
    // Each arity gets its own overload with the same predicate and function. The function reads
    // the optional flags from the stack top, so one body serves all three.
    for (int arity : {3, 4, 5})
        c.overload("findNodes", ScriptUtil::Overload{arity, &acceptsFindNodes, &findNodesInto<T>, nullptr});
}

// Getters that take an extra argument fill a value the script passes in. The same getters without
// it return the value instead.
void transformGetters(SharedMembers<Transform>& c)
{
    // For transformPoint and transformVector, the two-argument form changes its argument in place,
    // while the three-argument form writes to dst and leaves the input as it was.
    c.method("getMatrix", [](const Transform* self) -> const Matrix& { return self->getMatrix(); })
        .method(
            "getScale", [](const Transform* self) -> const Vector3& { return self->getScale(); },
            [](const Transform* self, Vector3* scale) { self->getScale(scale); })
        .method("getScaleX", [](const Transform* self) { return self->getScaleX(); })
        .method("getScaleY", [](const Transform* self) { return self->getScaleY(); })
        .method("getScaleZ", [](const Transform* self) { return self->getScaleZ(); })
        .method(
            "getRotation", [](const Transform* self) -> const Quaternion& { return self->getRotation(); },
            [](const Transform* self, Quaternion* rotation) { self->getRotation(rotation); })
        .method(
            "getTranslation", [](const Transform* self) -> const Vector3& { return self->getTranslation(); },
            [](const Transform* self, Vector3* translation) { self->getTranslation(translation); })
        .method("getTranslationX", [](const Transform* self) { return self->getTranslationX(); })
        .method("getTranslationY", [](const Transform* self) { return self->getTranslationY(); })
        .method("getTranslationZ", [](const Transform* self) { return self->getTranslationZ(); })
        .method("getForwardVector", [](const Transform* self) { return self->getForwardVector(); })
        .method("getBackVector", [](const Transform* self) { return self->getBackVector(); })
        .method("getUpVector", [](const Transform* self) { return self->getUpVector(); })
        .method("getDownVector", [](const Transform* self) { return self->getDownVector(); })
        .method("getLeftVector", [](const Transform* self) { return self->getLeftVector(); })
        .method("getRightVector", [](const Transform* self) { return self->getRightVector(); })
        .method(
            "transformPoint", [](const Transform* self, Vector3& point) { self->transformPoint(&point); },
            [](const Transform* self, const Vector3& point, Vector3& dst) { self->transformPoint(point, &dst); })
        .method(
            "transformVector", [](const Transform* self, Vector3& vector) { self->transformVector(&vector); },
            [](const Transform* self, const Vector3& vector, Vector3& dst) { self->transformVector(vector, &dst); })
        .method("isStatic", [](const Transform* self) { return self->isStatic(); });
}

// The overloads are told apart by the count and types of the arguments: a scalar, a vector or
// three floats for scale, and a quaternion, a matrix, an axis with an angle, or four floats for
// rotation.
void transformScaleAndRotation(SharedMembers<Transform>& c)
{
    c.method(
         "scale", [](Transform* self, float s) { self->scale(s); },
         [](Transform* self, const Vector3& s) { self->scale(s); },
         [](Transform* self, float x, float y, float z) { self->scale(x, y, z); })
        .method("scaleX", [](Transform* self, float s) { self->scaleX(s); })
        .method("scaleY", [](Transform* self, float s) { self->scaleY(s); })
        .method("scaleZ", [](Transform* self, float s) { self->scaleZ(s); })
        .method(
            "setScale", [](Transform* self, float s) { self->setScale(s); },
            [](Transform* self, const Vector3& s) { self->setScale(s); },
            [](Transform* self, float x, float y, float z) { self->setScale(x, y, z); })
        .method("setScaleX", [](Transform* self, float s) { self->setScaleX(s); })
        .method("setScaleY", [](Transform* self, float s) { self->setScaleY(s); })
        .method("setScaleZ", [](Transform* self, float s) { self->setScaleZ(s); })
        .method(
            "rotate", [](Transform* self, const Quaternion& q) { self->rotate(q); },
            [](Transform* self, const Matrix& m) { self->rotate(m); },
            [](Transform* self, const Vector3& axis, float angle) { self->rotate(axis, angle); },
            [](Transform* self, float x, float y, float z, float w) { self->rotate(x, y, z, w); })
        .method("rotateX", [](Transform* self, float angle) { self->rotateX(angle); })
        .method("rotateY", [](Transform* self, float angle) { self->rotateY(angle); })
        .method("rotateZ", [](Transform* self, float angle) { self->rotateZ(angle); })
        .method(
            "setRotation", [](Transform* self, const Quaternion& q) { self->setRotation(q); },
            [](Transform* self, const Matrix& m) { self->setRotation(m); },
            [](Transform* self, const Vector3& axis, float angle) { self->setRotation(axis, angle); },
            [](Transform* self, float x, float y, float z, float w) { self->setRotation(x, y, z, w); });
}

// translate and setTranslation each take either one vector or three floats. translateSmooth passes
// target, elapsed and response straight to the engine.
void transformTranslation(SharedMembers<Transform>& c)
{
    c.method(
         "setTranslation", [](Transform* self, const Vector3& t) { self->setTranslation(t); },
         [](Transform* self, float x, float y, float z) { self->setTranslation(x, y, z); })
        .method("setTranslationX", [](Transform* self, float t) { self->setTranslationX(t); })
        .method("setTranslationY", [](Transform* self, float t) { self->setTranslationY(t); })
        .method("setTranslationZ", [](Transform* self, float t) { self->setTranslationZ(t); })
        .method(
            "translate", [](Transform* self, const Vector3& t) { self->translate(t); },
            [](Transform* self, float x, float y, float z) { self->translate(x, y, z); })
        .method("translateX", [](Transform* self, float t) { self->translateX(t); })
        .method("translateY", [](Transform* self, float t) { self->translateY(t); })
        .method("translateZ", [](Transform* self, float t) { self->translateZ(t); })
        .method("translateLeft", [](Transform* self, float amount) { self->translateLeft(amount); })
        .method("translateUp", [](Transform* self, float amount) { self->translateUp(amount); })
        .method("translateForward", [](Transform* self, float amount) { self->translateForward(amount); })
        .method("translateSmooth", [](Transform* self, const Vector3& target, float elapsed, float response)
                { self->translateSmooth(target, elapsed, response); });
}

// The three groups are applied first, then the setters for the whole transform, the listeners and
// the static change-suspension calls. The cookie arrives from the script as a long.
void sharedTransformMembers(SharedMembers<Transform>& c)
{
    transformGetters(c);
    transformScaleAndRotation(c);
    transformTranslation(c);
    c.method(
         "set", [](Transform* self, const Transform& other) { self->set(other); },
         [](Transform* self, const Vector3& s, const Quaternion& r, const Vector3& t) { self->set(s, r, t); },
         [](Transform* self, const Vector3& s, const Matrix& r, const Vector3& t) { self->set(s, r, t); },
         [](Transform* self, const Vector3& s, const Vector3& axis, float angle, const Vector3& t)
         { self->set(s, axis, angle, t); })
        .method("setIdentity", [](Transform* self) { self->setIdentity(); })
        .method(
            "addListener", [](Transform* self, Transform::Listener& listener) { self->addListener(&listener); },
            [](Transform* self, Transform::Listener& listener, long cookie) { self->addListener(&listener, cookie); })
        .method("removeListener",
                [](Transform* self, Transform::Listener* listener) { self->removeListener(listener); })
        .staticMethod("suspendTransformChanged", &Transform::suspendTransformChanged)
        .staticMethod("resumeTransformChanged", &Transform::resumeTransformChanged)
        .staticMethod("isTransformChangedSuspended", &Transform::isTransformChangedSuspended);
}

// Compiled once for transforms, nodes and joints (none of which hides a transform's member).
template <class T>
void transformMembers(ClassBinding<T>& c)
{
    // The animation and script target members are templates over T, which is why this function is
    // one too.
    c.members(sharedTransformMembers).members(animationTargetMembers<T>).members(scriptTargetMembers<T>);
}

// The listener class is bound here, before Camera and MeshSkin, which name it as their base. The
// long cookie is widened to intptr_t for the engine.
void bindTransform(lua_State* L)
{
    // Scripts cannot implement a listener; the class lets C++ listeners (cameras) be passed.
    ClassBinding<Transform::Listener>(L, "Transform::Listener")
        .method("transformChanged", [](Transform::Listener* self, Transform& transform, long cookie)
                { self->transformChanged(&transform, static_cast<intptr_t>(cookie)); });

    // The constructors let a script build an identity transform, a transform from scale, rotation
    // (quaternion or matrix) and translation, or a copy. cloneInto here takes a Transform target;
    // nodes bind their own cloneInto, which takes a Node.
    ClassBinding<Transform>(L, "Transform")
        .base<AnimationTarget, ScriptTarget>()
        .constructor<>()
        .constructor<const Vector3&, const Quaternion&, const Vector3&>()
        .constructor<const Vector3&, const Matrix&, const Vector3&>()
        .constructor<const Transform&>()
        .members(transformMembers<Transform>)
        .method("cloneInto", [](const Transform* self, Transform& target, NodeCloneContext& context)
                { self->cloneInto(&target, context); })
        .enumeration<Transform::AnimationProperty>();
}

// Node's hierarchy and search.
void nodeTree(SharedMembers<Node>& c)
{
    // Hierarchy getters hand back nodes the script does not own. findNode picks its overload by
    // argument count and leaves the defaults of the omitted flags to the engine.
    c.method("addChild", &Node::addChild)
        .method("removeChild", &Node::removeChild)
        .method("removeAllChildren", &Node::removeAllChildren)
        .method("getParent", &Node::getParent)
        .method("getFirstChild", &Node::getFirstChild)
        .method("getNextSibling", &Node::getNextSibling)
        .method("getPreviousSibling", &Node::getPreviousSibling)
        .method("getChildCount", &Node::getChildCount)
        .method("getRootNode", &Node::getRootNode)
        .method("getScene", &Node::getScene)
        .method(
            "findNode", [](const Node* self, const char* id) { return self->findNode(id); },
            [](const Node* self, const char* id, bool recursive) { return self->findNode(id, recursive); },
            [](const Node* self, const char* id, bool recursive, bool exact)
            { return self->findNode(id, recursive, exact); });
}

void nodeMatrices(SharedMembers<Node>& c)
{
    // Each matrix and vector getter binds the Node member directly, with no checks in between.
    c.method("getWorldMatrix", &Node::getWorldMatrix)
        .method("getWorldViewMatrix", &Node::getWorldViewMatrix)
        .method("getInverseTransposeWorldViewMatrix", &Node::getInverseTransposeWorldViewMatrix)
        .method("getInverseTransposeWorldMatrix", &Node::getInverseTransposeWorldMatrix)
        .method("getWorldViewProjectionMatrix", &Node::getWorldViewProjectionMatrix)
        .method("getViewMatrix", &Node::getViewMatrix)
        .method("getInverseViewMatrix", &Node::getInverseViewMatrix)
        .method("getProjectionMatrix", &Node::getProjectionMatrix)
        .method("getViewProjectionMatrix", &Node::getViewProjectionMatrix)
        .method("getInverseViewProjectionMatrix", &Node::getInverseViewProjectionMatrix)
        .method("getTranslationWorld", &Node::getTranslationWorld)
        .method("getTranslationView", &Node::getTranslationView)
        .method("getForwardVectorWorld", &Node::getForwardVectorWorld)
        .method("getForwardVectorView", &Node::getForwardVectorView)
        .method("getRightVectorWorld", &Node::getRightVectorWorld)
        .method("getUpVectorWorld", &Node::getUpVectorWorld)
        .method("getActiveCameraTranslationWorld", &Node::getActiveCameraTranslationWorld)
        .method("getActiveCameraTranslationView", &Node::getActiveCameraTranslationView)
        .method("getBoundingSphere", &Node::getBoundingSphere);
}

// Everything a node offers, compiled once for nodes and joints (a joint hides none of it).
void sharedNodeMembers(SharedMembers<Node>& c)
{
    using T = Node;
    // The alias T lets the lambdas below be written in the same way as the templated member sets.
    // Each clone result is wrapped in owned, so the script owns the copy it receives.
    c.members(nodeTree)
        .members(nodeMatrices)
        .method("getId", &Node::getId)
        .method("setId", &Node::setId)
        .method("getType", &Node::getType)
        .method("isActive", &Node::isActive)
        .method("setActive", &Node::setActive)
        .method("isActiveInHierarchy", &Node::isActiveInHierarchy)
        .method("update", &Node::update)
        .method("hasTag", &Node::hasTag)
        .method("getTag", &Node::getTag)
        .method(
            "setTag", [](T* self, const char* name) { self->setTag(name); },
            [](T* self, const char* name, const char* value) { self->setTag(name, value); })
        .method("getCamera", &Node::getCamera)
        .method("setCamera", &Node::setCamera)
        .method("getLight", &Node::getLight)
        .method("setLight", &Node::setLight)
        .method("getModel", &Node::getModel)
        .method("setModel", &Node::setModel)
        .method("getTerrain", &Node::getTerrain)
        .method("setTerrain", &Node::setTerrain)
        .method("getForm", &Node::getForm)
        .method("setForm", &Node::setForm)
        .method(
            "clone", [](const T* self) { return owned(self->clone()); },
            [](const T* self, NodeCloneContext& context) { return owned(self->clone(context)); })
        .method("cloneSingleNode",
                [](const T* self, NodeCloneContext& context) { return owned(self->cloneSingleNode(context)); })
        .method("cloneInto",
                [](const T* self, Node& target, NodeCloneContext& context) { self->cloneInto(&target, context); });
}

// The members a node's class gives scripts, for nodes and joints; findNodes is written against
// the stack for each class.
template <class T>
void nodeMembers(ClassBinding<T>& c)
{
    // The transform members come first, then the node's own. findNodes is added apart, because its
    // stack-level function is instantiated for this T.
    c.members(transformMembers<T>).members(sharedNodeMembers);
    // For a Joint, findNodes reads argument 1 as a Joint, which is the class of the value the
    // script calls it on.
    findNodesMembers<T>(c);
}

void bindNode(lua_State* L)
{
    // The base list names every ancestor, not only the direct one. Node.create returns a node the
    // script owns, with or without an id.
    ClassBinding<Node> c(L, "Node");
    c.base<Transform, AnimationTarget, ScriptTarget>()
        .members(nodeMembers<Node>)
        .staticMethod(
            "create", []() { return owned(Node::create()); }, [](const char* id) { return owned(Node::create(id)); })
        .enumeration<Node::Type>();
}

void bindJoint(lua_State* L)
{
    // Unlike Node, Joint.create has a single overload, and it needs an id.
    ClassBinding<Joint>(L, "Joint")
        .base<Node, Transform, AnimationTarget, ScriptTarget>()
        .members(nodeMembers<Joint>)
        .staticMethod("create", [](const char* id) { return owned(Joint::create(id)); })
        .method("getInverseBindPose", &Joint::getInverseBindPose)
        .method("setInverseBindPose", &Joint::setInverseBindPose);
}

void bindNodeCloneContext(lua_State* L)
{
    // The default constructor lets a script make a context to pass to the clone and cloneInto
    // members.
    ClassBinding<NodeCloneContext>(L, "NodeCloneContext")
        .constructor<>()
        .method("findClonedAnimation", &NodeCloneContext::findClonedAnimation)
        .method("registerClonedAnimation", &NodeCloneContext::registerClonedAnimation)
        .method("findClonedNode", &NodeCloneContext::findClonedNode)
        .method("registerClonedNode", &NodeCloneContext::registerClonedNode);
}

// When spotOnly is true, only SPOT passes; when it is false, SPOT and POINT pass. Asking a
// directional light for its range takes the false path, fails, and reports the light's type by its
// name in the enum table.
void requireLightType(const Light* light, bool spotOnly)
{
    const Light::Type type = light->getLightType();
    if (type == Light::SPOT || (!spotOnly && type == Light::POINT))
        return;
    // snprintf cuts the message down to the 128-byte buffer instead of overrunning it.
    char message[128];
    std::snprintf(message, sizeof(message), "This member needs a %s light; this light is %s.",
                  spotOnly ? "SPOT" : "POINT or SPOT", enumTable<Light::Type>().nameOf(type));
    throw binding::ArgumentError{message};
}

// The range belongs to point and spot lights, the cone to spot lights: asked of another type,
// the engine stops the program, so the binding turns the call into the script's error first.
template <class R, R (Light::*Get)() const, bool SpotOnly>
R lightGet(const Light* self)
{
    // The type is checked before the member pointer is called, so the engine's own check on the
    // light type is never reached.
    requireLightType(self, SpotOnly);
    return (self->*Get)();
}

template <void (Light::*Set)(float), bool SpotOnly>
void lightSet(Light* self, float value)
{
    // A setter is rejected the same way as its getter, and the value is never passed on.
    requireLightType(self, SpotOnly);
    (self->*Set)(value);
}

void bindLight(lua_State* L)
{
    // The range members take false, which accepts point and spot lights. The angle members take
    // true, which accepts spot lights only. Colours may be passed as a vector or as three floats.
    ClassBinding<Light>(L, "Light")
        .staticMethod(
            "createDirectional", [](const Vector3& color) { return owned(Light::createDirectional(color)); },
            [](float red, float green, float blue) { return owned(Light::createDirectional(red, green, blue)); })
        .staticMethod(
            "createPoint", [](const Vector3& color, float range) { return owned(Light::createPoint(color, range)); },
            [](float red, float green, float blue, float range)
            { return owned(Light::createPoint(red, green, blue, range)); })
        .staticMethod(
            "createSpot",
            [](const Vector3& color, float range, float innerAngle, float outerAngle)
            { return owned(Light::createSpot(color, range, innerAngle, outerAngle)); },
            [](float red, float green, float blue, float range, float innerAngle, float outerAngle)
            { return owned(Light::createSpot(red, green, blue, range, innerAngle, outerAngle)); })
        .staticMethod("create", [](Properties* properties) { return owned(Light::create(properties)); })
        .method("getLightType", &Light::getLightType)
        .method("getNode", &Light::getNode)
        .method("getColor", &Light::getColor)
        .method(
            "setColor", [](Light* self, const Vector3& color) { self->setColor(color); },
            [](Light* self, float red, float green, float blue) { self->setColor(red, green, blue); })
        .method("getRange", &lightGet<float, &Light::getRange, false>)
        .method("setRange", &lightSet<&Light::setRange, false>)
        .method("getRangeInverse", &lightGet<float, &Light::getRangeInverse, false>)
        .method("getInnerAngle", &lightGet<float, &Light::getInnerAngle, true>)
        .method("setInnerAngle", &lightSet<&Light::setInnerAngle, true>)
        .method("getInnerAngleCos", &lightGet<float, &Light::getInnerAngleCos, true>)
        .method("getOuterAngle", &lightGet<float, &Light::getOuterAngle, true>)
        .method("setOuterAngle", &lightSet<&Light::setOuterAngle, true>)
        .method("getOuterAngleCos", &lightGet<float, &Light::getOuterAngleCos, true>)
        .method("clone", [](Light* self, NodeCloneContext& context) { return owned(self->clone(context)); })
        .enumeration<Light::Type>();
}

void bindScene(lua_State* L)
{
    // The findNodes overloads are registered on c before the chain below adds the other members.
    ClassBinding<Scene> c(L, "Scene");
    findNodesMembers<Scene>(c);
    // Scene.create and Scene.load return scenes the script owns, while Scene.getScene looks one up
    // and returns it without passing ownership.
    c.staticMethod(
         "create", []() { return owned(Scene::create()); }, [](const char* id) { return owned(Scene::create(id)); })
        .staticMethod("load", [](const char* url) { return owned(Scene::load(url)); })
        .staticMethod(
            "getScene", []() { return Scene::getScene(); }, [](const char* id) { return Scene::getScene(id); })
        .method("getId", &Scene::getId)
        .method("setId", &Scene::setId)
        .method(
            "findNode", [](const Scene* self, const char* id) { return self->findNode(id); },
            [](const Scene* self, const char* id, bool recursive) { return self->findNode(id, recursive); },
            [](const Scene* self, const char* id, bool recursive, bool exact)
            { return self->findNode(id, recursive, exact); })
        .method(
            // The node overload comes first: nil is a missing node, not a node without an id.
            "addNode", [](Scene* self) { return self->addNode(); },
            [](Scene* self, Node& node) { self->addNode(&node); },
            [](Scene* self, const char* id) { return self->addNode(id); })
        .method("removeNode", &Scene::removeNode)
        .method("removeAllNodes", &Scene::removeAllNodes)
        .method("getFirstNode", &Scene::getFirstNode)
        .method("getNodeCount", &Scene::getNodeCount)
        .method("getActiveCamera", &Scene::getActiveCamera)
        .method("setActiveCamera", &Scene::setActiveCamera)
        .method("bindAudioListenerToCamera", &Scene::bindAudioListenerToCamera)
        .method("getAmbientColor", &Scene::getAmbientColor)
        .method("setAmbientColor", &Scene::setAmbientColor)
        .method("visit", [](Scene* self, const char* function) { self->visit(function); })
        .method("getNext", &Scene::getNext)
        .method("reset", &Scene::reset)
        .method("update", &Scene::update);
}

void bindCamera(lua_State* L)
{
    // The Camera::Listener binding lets a C++ listener's cameraChanged be called from a script.
    ClassBinding<Camera::Listener>(L, "Camera::Listener")
        .method("cameraChanged", [](Camera::Listener* self, Camera& camera) { self->cameraChanged(&camera); });

    // With Transform::Listener as its base, a camera can be passed to Transform.addListener.
    // project chooses its overload by the type of out: a Vector2 or a Vector3.
    ClassBinding<Camera>(L, "Camera")
        .base<Transform::Listener>()
        .staticMethod("createPerspective", [](float fieldOfView, float aspectRatio, float nearPlane, float farPlane)
                      { return owned(Camera::createPerspective(fieldOfView, aspectRatio, nearPlane, farPlane)); })
        .staticMethod("createOrthographic",
                      [](float zoomX, float zoomY, float aspectRatio, float nearPlane, float farPlane)
                      { return owned(Camera::createOrthographic(zoomX, zoomY, aspectRatio, nearPlane, farPlane)); })
        .staticMethod("create", [](Properties& properties) { return owned(Camera::create(&properties)); })
        .method("getCameraType", &Camera::getCameraType)
        .method("getFieldOfView", &Camera::getFieldOfView)
        .method("setFieldOfView", &Camera::setFieldOfView)
        .method("getZoomX", &Camera::getZoomX)
        .method("setZoomX", &Camera::setZoomX)
        .method("getZoomY", &Camera::getZoomY)
        .method("setZoomY", &Camera::setZoomY)
        .method("getAspectRatio", &Camera::getAspectRatio)
        .method("setAspectRatio", &Camera::setAspectRatio)
        .method("getNearPlane", &Camera::getNearPlane)
        .method("setNearPlane", &Camera::setNearPlane)
        .method("getFarPlane", &Camera::getFarPlane)
        .method("setFarPlane", &Camera::setFarPlane)
        .method("getNode", &Camera::getNode)
        .method("getViewMatrix", &Camera::getViewMatrix)
        .method("getInverseViewMatrix", &Camera::getInverseViewMatrix)
        .method("getProjectionMatrix", &Camera::getProjectionMatrix)
        .method("setProjectionMatrix", &Camera::setProjectionMatrix)
        .method("resetProjectionMatrix", &Camera::resetProjectionMatrix)
        .method("getViewProjectionMatrix", &Camera::getViewProjectionMatrix)
        .method("getInverseViewProjectionMatrix", &Camera::getInverseViewProjectionMatrix)
        .method("getFrustum", &Camera::getFrustum)
        .method(
            "project",
            [](const Camera* self, const Rectangle& viewport, const Vector3& position, Vector2& out)
            { self->project(viewport, position, &out); },
            [](const Camera* self, const Rectangle& viewport, const Vector3& position, Vector3& out)
            { self->project(viewport, position, &out); })
        .method("unproject", [](const Camera* self, const Rectangle& viewport, float x, float y, float depth,
                                Vector3& dst) { self->unproject(viewport, x, y, depth, &dst); })
        .method("pickRay", [](const Camera* self, const Rectangle& viewport, float x, float y, Ray& dst)
                { self->pickRay(viewport, x, y, &dst); })
        .method("addListener", [](Camera* self, Camera::Listener& listener) { self->addListener(&listener); })
        .method("removeListener", &Camera::removeListener)
        .method("transformChanged", [](Camera* self, Transform* transform, long cookie)
                { self->transformChanged(transform, static_cast<intptr_t>(cookie)); })
        .method("clone", [](const Camera* self, NodeCloneContext& context) { return owned(self->clone(context)); })
        .enumeration<Camera::Type>();
}

// A part index of a model: -1 (or, for getMaterial, any negative index) is the shared material.
int checkedPart(const Model* model, int partIndex, int parameter, bool anyNegative)
{
    // Examples: -1 is returned unchanged. -3 is returned unchanged for getMaterial (anyNegative).
    // For a setter, -3 throws "Parameter 2: part index -3 is neither -1 nor a part.". On a model
    // with 3 parts, 2 passes and 3 fails in checkedIndex.
    if (partIndex == -1 || (anyNegative && partIndex < 0))
        return partIndex;
    if (partIndex < 0)
    {
        char message[128];
        std::snprintf(message, sizeof(message), "Parameter %d: part index %d is neither -1 nor a part.", parameter,
                      partIndex);
        throw binding::ArgumentError{message};
    }
    // partIndex is known to be non-negative here, so the cast to unsigned keeps its value.
    return static_cast<int>(
        checkedIndex(static_cast<unsigned int>(partIndex), model->getMeshPartCount(), parameter, "mesh parts"));
}

bool acceptsSkin(lua_State* L)
{
    // Argument 1 is the model and argument 2 is the skin or nil. Any other value rejects this
    // overload before setSkinFromScript runs.
    return lua_type(L, 1) == LUA_TUSERDATA && (lua_type(L, 2) == LUA_TUSERDATA || lua_isnil(L, 2));
}

/**
 * setSkin: the model owns its skin and deletes the one it replaces. A skin the script made
 * (MeshSkin.new) passes to the model, and the script's value then only lends it; a skin that is
 * not the script's to give (another model's, or one the engine lent) is refused, as two owners
 * would delete it twice. nil deletes the model's skin.
 */
int setSkinFromScript(lua_State* L, const void*, ScriptUtil::CallError& error)
{
    Model* model = selfOf<Model>(L, error);
    if (!model)
        return -1;
    // A nil skin clears the model's skin, and the model deletes the one it had.
    if (lua_isnil(L, 2))
    {
        model->setSkin(nullptr);
        return 0;
    }
    ScriptUtil::LuaObject* value = ScriptUtil::getSelf(L, 2, ClassInfo<MeshSkin>::key());
    if (!value || !value->instance)
    {
        // Stack index 2 is the script's first argument after self, which is why the message says
        // parameter 1.
        ScriptUtil::fail(L, error, "Failed to convert parameter 1 to type '%s'.", ClassInfo<MeshSkin>::metatable());
        return -1;
    }
    auto* skin = static_cast<MeshSkin*>(value->instance);
    // The model already owns this skin, so the call returns without changing who owns it.
    if (skin->getModel() == model)
        return 0;
    // Every remaining skin either belongs to a model or was lent by the engine, and the call is
    // refused.
    if (skin->getModel() || !value->owned)
    {
        ScriptUtil::fail(L, error, "Parameter 1: the skin is not the script's to give (%s).",
                         skin->getModel() ? "another model owns it" : "the engine lent it");
        return -1;
    }
    // The script's value gives up ownership before the model takes the skin, so only the model
    // deletes it.
    ScriptUtil::handOver(L, 2, model);
    model->setSkin(skin);
    return 0;
}

void bindModel(lua_State* L)
{
    // getMaterial accepts any negative part index, while the setters accept only -1 or a real
    // part. The parameter number passed to checkedPart is the position of the part index among the
    // script's arguments: 2 after a material or url, and 4 after the two shader paths and the
    // defines.
    ClassBinding<Model>(L, "Model")
        .staticMethod("create", [](Mesh* mesh) { return owned(Model::create(mesh)); })
        .method("getMesh", &Model::getMesh)
        .method("getMeshPartCount", &Model::getMeshPartCount)
        .method(
            "getMaterial", [](const Model* self) { return self->getMaterial(); },
            [](const Model* self, int partIndex) { return self->getMaterial(checkedPart(self, partIndex, 1, true)); })
        .method("hasMaterial", [](const Model* self, unsigned int partIndex)
                { return self->hasMaterial(checkedIndex(partIndex, self->getMeshPartCount(), 1, "mesh parts")); })
        .method(
            "setMaterial", [](Model* self, Material* material) { self->setMaterial(material); },
            [](Model* self, Material* material, int partIndex)
            { self->setMaterial(material, checkedPart(self, partIndex, 2, false)); },
            [](Model* self, const char* url) { return self->setMaterial(url); },
            [](Model* self, const char* url, int partIndex)
            { return self->setMaterial(url, checkedPart(self, partIndex, 2, false)); },
            [](Model* self, const char* vshPath, const char* fshPath) { return self->setMaterial(vshPath, fshPath); },
            [](Model* self, const char* vshPath, const char* fshPath, const char* defines)
            { return self->setMaterial(vshPath, fshPath, defines); },
            [](Model* self, const char* vshPath, const char* fshPath, const char* defines, int partIndex)
            { return self->setMaterial(vshPath, fshPath, defines, checkedPart(self, partIndex, 4, false)); })
        // A skin belongs to one model, which deletes it: getSkin lends it.
        .method("getSkin", &Model::getSkin)
        .overload("setSkin", ScriptUtil::Overload{2, &acceptsSkin, &setSkinFromScript, nullptr})
        .method("getNode", &Model::getNode)
        .method("setNode", &Model::setNode)
        .method(
            "draw", [](Model* self) { return self->draw(); },
            [](Model* self, bool wireframe) { return self->draw(wireframe); })
        .method("clone", [](Model* self, NodeCloneContext& context) { return owned(self->clone(context)); });
}

// getMatrixPalette: a new table of copies of the palette's rows (three per joint).
int matrixPaletteOf(lua_State* L, const void*, ScriptUtil::CallError& error)
{
    // selfOf reports an error if argument 1 is not a MeshSkin.
    const MeshSkin* skin = selfOf<MeshSkin>(L, error);
    if (!skin)
        return -1;
    const unsigned int size = skin->getMatrixPaletteSize();
    const Vector4* rows = skin->getMatrixPalette();
    // The table is sized for the palette's rows from the start. With 2 joints, size is 6 and the
    // table holds entries 1 to 6.
    lua_createtable(L, static_cast<int>(size), 0);
    for (unsigned int i = 0; i < size; ++i)
    {
        // Each row is copied into a new Vector4 that the script owns (true). A later change to the
        // skin's palette does not alter the table, and collecting the table frees the copies.
        ScriptUtil::pushObject(L, new Vector4(rows[i]), ClassInfo<Vector4>::metatable(), true);
        // Lua arrays start at 1, so row i is stored at i + 1.
        lua_rawseti(L, -2, static_cast<int>(i + 1));
    }
    return 1;
}

// setBindShape accepts 16 floats, checked by checkedArray, or a Matrix. setJoint checks its index
// against the present joint count, so a script calls setJointCount first, and that count is capped
// at MAX_SCRIPT_JOINT_COUNT.
void bindMeshSkin(lua_State* L)
{
    // A skin a script makes is the script's until it gives it to a model (Model.setSkin).
    ClassBinding<MeshSkin>(L, "MeshSkin")
        .base<Transform::Listener>()
        .constructor<>()
        .method("getBindShape", &MeshSkin::getBindShape)
        .method(
            "setBindShape",
            [](MeshSkin* self, LuaArray<float> matrix) { self->setBindShape(checkedArray(matrix, 16, 1)); },
            [](MeshSkin* self, const Matrix& matrix) { self->setBindShape(matrix); })
        .method("getJointCount", &MeshSkin::getJointCount)
        .method(
            "getJoint",
            [](const MeshSkin* self, unsigned int index)
            { return self->getJoint(checkedIndex(index, self->getJointCount(), 1, "joints")); },
            [](const MeshSkin* self, const char* id) { return self->getJoint(id); })
        .method("getJointIndex", &MeshSkin::getJointIndex)
        .method("setJointCount", [](MeshSkin* self, unsigned int count)
                { self->setJointCount(checkedCount(count, MAX_SCRIPT_JOINT_COUNT, 1, "joints")); })
        .method("setJoint", [](MeshSkin* self, Joint* joint, unsigned int index)
                { self->setJoint(joint, checkedIndex(index, self->getJointCount(), 2, "joints")); })
        .method("getRootJoint", &MeshSkin::getRootJoint)
        .method("setRootJoint", &MeshSkin::setRootJoint)
        .method("getRootNode", &MeshSkin::getRootNode)
        .method("getModel", &MeshSkin::getModel)
        .method("getMatrixPaletteSize", &MeshSkin::getMatrixPaletteSize)
        .overload("getMatrixPalette", ScriptUtil::Overload{1, &binding::acceptsObject, &matrixPaletteOf, nullptr})
        .method("transformChanged", &MeshSkin::transformChanged);
}

} // namespace

// The order puts Transform and its listener before Node, Joint, Camera and MeshSkin, and Node
// before Joint, so each base class bound here is registered before the classes that name it.
void bindSceneClasses(lua_State* L)
{
    bindTransform(L);
    bindNodeCloneContext(L);
    bindNode(L);
    bindJoint(L);
    bindCamera(L);
    bindLight(L);
    bindModel(L);
    bindMeshSkin(L);
    bindScene(L);
    // A model replaces its skin (setSkin) while it lives.
    scriptValues::track(L, binding::ClassInfo<MeshSkin>::metatable());
}

} // namespace tessera
