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
#include "scene/Camera.h"
#include "scene/Light.h"
#include "scene/Node.h"
#include "scene/NodeCloneContext.h"
#include "scene/Scene.h"
#include "scene/Transform.h"
#include "ui/Form.h"

namespace tessera
{
namespace
{

template <class T>
void transformGetters(ClassBinding<T>& c)
{
    c.method("getMatrix", [](const T* self) -> const Matrix& { return self->getMatrix(); })
        .method(
            "getScale", [](const T* self) -> const Vector3& { return self->getScale(); },
            [](const T* self, Vector3* scale) { self->getScale(scale); })
        .method("getScaleX", [](const T* self) { return self->getScaleX(); })
        .method("getScaleY", [](const T* self) { return self->getScaleY(); })
        .method("getScaleZ", [](const T* self) { return self->getScaleZ(); })
        .method(
            "getRotation", [](const T* self) -> const Quaternion& { return self->getRotation(); },
            [](const T* self, Quaternion* rotation) { self->getRotation(rotation); })
        .method(
            "getTranslation", [](const T* self) -> const Vector3& { return self->getTranslation(); },
            [](const T* self, Vector3* translation) { self->getTranslation(translation); })
        .method("getTranslationX", [](const T* self) { return self->getTranslationX(); })
        .method("getTranslationY", [](const T* self) { return self->getTranslationY(); })
        .method("getTranslationZ", [](const T* self) { return self->getTranslationZ(); })
        .method("getForwardVector", [](const T* self) { return self->getForwardVector(); })
        .method("getBackVector", [](const T* self) { return self->getBackVector(); })
        .method("getUpVector", [](const T* self) { return self->getUpVector(); })
        .method("getDownVector", [](const T* self) { return self->getDownVector(); })
        .method("getLeftVector", [](const T* self) { return self->getLeftVector(); })
        .method("getRightVector", [](const T* self) { return self->getRightVector(); })
        .method(
            "transformPoint", [](const T* self, Vector3& point) { self->transformPoint(&point); },
            [](const T* self, const Vector3& point, Vector3& dst) { self->transformPoint(point, &dst); })
        .method(
            "transformVector", [](const T* self, Vector3& vector) { self->transformVector(&vector); },
            [](const T* self, const Vector3& vector, Vector3& dst) { self->transformVector(vector, &dst); })
        .method("isStatic", [](const T* self) { return self->isStatic(); });
}

template <class T>
void transformScaleAndRotation(ClassBinding<T>& c)
{
    c.method(
         "scale", [](T* self, float s) { self->scale(s); }, [](T* self, const Vector3& s) { self->scale(s); },
         [](T* self, float x, float y, float z) { self->scale(x, y, z); })
        .method("scaleX", [](T* self, float s) { self->scaleX(s); })
        .method("scaleY", [](T* self, float s) { self->scaleY(s); })
        .method("scaleZ", [](T* self, float s) { self->scaleZ(s); })
        .method(
            "setScale", [](T* self, float s) { self->setScale(s); },
            [](T* self, const Vector3& s) { self->setScale(s); },
            [](T* self, float x, float y, float z) { self->setScale(x, y, z); })
        .method("setScaleX", [](T* self, float s) { self->setScaleX(s); })
        .method("setScaleY", [](T* self, float s) { self->setScaleY(s); })
        .method("setScaleZ", [](T* self, float s) { self->setScaleZ(s); })
        .method(
            "rotate", [](T* self, const Quaternion& q) { self->rotate(q); },
            [](T* self, const Matrix& m) { self->rotate(m); },
            [](T* self, const Vector3& axis, float angle) { self->rotate(axis, angle); },
            [](T* self, float x, float y, float z, float w) { self->rotate(x, y, z, w); })
        .method("rotateX", [](T* self, float angle) { self->rotateX(angle); })
        .method("rotateY", [](T* self, float angle) { self->rotateY(angle); })
        .method("rotateZ", [](T* self, float angle) { self->rotateZ(angle); })
        .method(
            "setRotation", [](T* self, const Quaternion& q) { self->setRotation(q); },
            [](T* self, const Matrix& m) { self->setRotation(m); },
            [](T* self, const Vector3& axis, float angle) { self->setRotation(axis, angle); },
            [](T* self, float x, float y, float z, float w) { self->setRotation(x, y, z, w); });
}

template <class T>
void transformTranslation(ClassBinding<T>& c)
{
    c.method(
         "setTranslation", [](T* self, const Vector3& t) { self->setTranslation(t); },
         [](T* self, float x, float y, float z) { self->setTranslation(x, y, z); })
        .method("setTranslationX", [](T* self, float t) { self->setTranslationX(t); })
        .method("setTranslationY", [](T* self, float t) { self->setTranslationY(t); })
        .method("setTranslationZ", [](T* self, float t) { self->setTranslationZ(t); })
        .method(
            "translate", [](T* self, const Vector3& t) { self->translate(t); },
            [](T* self, float x, float y, float z) { self->translate(x, y, z); })
        .method("translateX", [](T* self, float t) { self->translateX(t); })
        .method("translateY", [](T* self, float t) { self->translateY(t); })
        .method("translateZ", [](T* self, float t) { self->translateZ(t); })
        .method("translateLeft", [](T* self, float amount) { self->translateLeft(amount); })
        .method("translateUp", [](T* self, float amount) { self->translateUp(amount); })
        .method("translateForward", [](T* self, float amount) { self->translateForward(amount); })
        .method("translateSmooth", [](T* self, const Vector3& target, float elapsed, float response)
                { self->translateSmooth(target, elapsed, response); });
}

template <class T>
void transformMembers(ClassBinding<T>& c)
{
    transformGetters(c);
    transformScaleAndRotation(c);
    transformTranslation(c);
    c.method(
         "set", [](T* self, const Transform& other) { self->set(other); },
         [](T* self, const Vector3& s, const Quaternion& r, const Vector3& t) { self->set(s, r, t); },
         [](T* self, const Vector3& s, const Matrix& r, const Vector3& t) { self->set(s, r, t); },
         [](T* self, const Vector3& s, const Vector3& axis, float angle, const Vector3& t)
         { self->set(s, axis, angle, t); })
        .method("setIdentity", [](T* self) { self->setIdentity(); })
        .method(
            "addListener", [](T* self, Transform::Listener& listener) { self->addListener(&listener); },
            [](T* self, Transform::Listener& listener, long cookie) { self->addListener(&listener, cookie); })
        .method("removeListener", [](T* self, Transform::Listener* listener) { self->removeListener(listener); })
        .staticMethod("suspendTransformChanged", &Transform::suspendTransformChanged)
        .staticMethod("resumeTransformChanged", &Transform::resumeTransformChanged)
        .staticMethod("isTransformChangedSuspended", &Transform::isTransformChangedSuspended)
        .members(animationTargetMembers<T>)
        .members(scriptTargetMembers<T>);
}

void bindTransform(lua_State* L)
{
    // Scripts cannot implement a listener; the class lets C++ listeners (cameras) be passed.
    ClassBinding<Transform::Listener>(L, "Transform::Listener");

    ClassBinding<Transform>(L, "Transform")
        .base<AnimationTarget, ScriptTarget>()
        .constructor<>()
        .constructor<const Vector3&, const Quaternion&, const Vector3&>()
        .constructor<const Vector3&, const Matrix&, const Vector3&>()
        .constructor<const Transform&>()
        .members(transformMembers<Transform>);
}

// Node's hierarchy and search.
template <class T>
void nodeTree(ClassBinding<T>& c)
{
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

template <class T>
void nodeMatrices(ClassBinding<T>& c)
{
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

// Everything a node offers, bound again for joints.
template <class T>
void nodeMembers(ClassBinding<T>& c)
{
    c.members(transformMembers<T>)
        .members(nodeTree<T>)
        .members(nodeMatrices<T>)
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
        .method("cloneInto", &Node::cloneInto);
}

void bindNode(lua_State* L)
{
    ClassBinding<Node> c(L, "Node");
    c.base<Transform, AnimationTarget, ScriptTarget>()
        .members(nodeMembers<Node>)
        .staticMethod(
            "create", []() { return owned(Node::create()); }, [](const char* id) { return owned(Node::create(id)); })
        .enumeration<Node::Type>();
}

void bindJoint(lua_State* L)
{
    ClassBinding<Joint>(L, "Joint")
        .base<Node, Transform, AnimationTarget, ScriptTarget>()
        .members(nodeMembers<Joint>)
        .staticMethod("create", [](const char* id) { return owned(Joint::create(id)); })
        .method("getInverseBindPose", &Joint::getInverseBindPose)
        .method("setInverseBindPose", &Joint::setInverseBindPose);
}

void bindNodeCloneContext(lua_State* L)
{
    ClassBinding<NodeCloneContext>(L, "NodeCloneContext")
        .constructor<>()
        .method("findClonedAnimation", &NodeCloneContext::findClonedAnimation)
        .method("registerClonedAnimation", &NodeCloneContext::registerClonedAnimation)
        .method("findClonedNode", &NodeCloneContext::findClonedNode)
        .method("registerClonedNode", &NodeCloneContext::registerClonedNode);
}

void bindLight(lua_State* L)
{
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
        .method("getRange", &Light::getRange)
        .method("setRange", &Light::setRange)
        .method("getRangeInverse", &Light::getRangeInverse)
        .method("getInnerAngle", &Light::getInnerAngle)
        .method("setInnerAngle", &Light::setInnerAngle)
        .method("getInnerAngleCos", &Light::getInnerAngleCos)
        .method("getOuterAngle", &Light::getOuterAngle)
        .method("setOuterAngle", &Light::setOuterAngle)
        .method("getOuterAngleCos", &Light::getOuterAngleCos)
        .method("clone", [](Light* self, NodeCloneContext& context) { return owned(self->clone(context)); })
        .enumeration<Light::Type>();
}

void bindScene(lua_State* L)
{
    ClassBinding<Scene>(L, "Scene")
        .staticMethod(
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
    ClassBinding<Camera::Listener>(L, "Camera::Listener");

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
        .method("clone", [](const Camera* self, NodeCloneContext& context) { return owned(self->clone(context)); })
        .enumeration<Camera::Type>();
}

void bindModel(lua_State* L)
{
    ClassBinding<Model>(L, "Model")
        .staticMethod("create", [](Mesh* mesh) { return owned(Model::create(mesh)); })
        .method("getMesh", &Model::getMesh)
        .method("getMeshPartCount", &Model::getMeshPartCount)
        .method(
            "getMaterial", [](const Model* self) { return self->getMaterial(); },
            [](const Model* self, int partIndex) { return self->getMaterial(partIndex); })
        .method("hasMaterial", &Model::hasMaterial)
        .method(
            "setMaterial", [](Model* self, Material* material) { self->setMaterial(material); },
            [](Model* self, Material* material, int partIndex) { self->setMaterial(material, partIndex); },
            [](Model* self, const char* url) { return self->setMaterial(url); },
            [](Model* self, const char* url, int partIndex) { return self->setMaterial(url, partIndex); },
            [](Model* self, const char* vshPath, const char* fshPath) { return self->setMaterial(vshPath, fshPath); },
            [](Model* self, const char* vshPath, const char* fshPath, const char* defines)
            { return self->setMaterial(vshPath, fshPath, defines); },
            [](Model* self, const char* vshPath, const char* fshPath, const char* defines, int partIndex)
            { return self->setMaterial(vshPath, fshPath, defines, partIndex); })
        // A skin belongs to one model, which deletes it: scripts look at skins but do not hand them over.
        .method("getSkin", &Model::getSkin)
        .method("getNode", &Model::getNode)
        .method("setNode", &Model::setNode)
        .method(
            "draw", [](Model* self) { return self->draw(); },
            [](Model* self, bool wireframe) { return self->draw(wireframe); })
        .method("clone", [](Model* self, NodeCloneContext& context) { return owned(self->clone(context)); });
}

void bindMeshSkin(lua_State* L)
{
    ClassBinding<MeshSkin>(L, "MeshSkin")
        .base<Transform::Listener>()
        .method("getBindShape", &MeshSkin::getBindShape)
        .method("setBindShape", [](MeshSkin* self, const Matrix& matrix) { self->setBindShape(matrix); })
        .method("getJointCount", &MeshSkin::getJointCount)
        .method(
            "getJoint", [](const MeshSkin* self, unsigned int index) { return self->getJoint(index); },
            [](const MeshSkin* self, const char* id) { return self->getJoint(id); })
        .method("getJointIndex", &MeshSkin::getJointIndex)
        .method("setJointCount", &MeshSkin::setJointCount)
        .method("setJoint", &MeshSkin::setJoint)
        .method("getRootJoint", &MeshSkin::getRootJoint)
        .method("setRootJoint", &MeshSkin::setRootJoint)
        .method("getRootNode", &MeshSkin::getRootNode)
        .method("getModel", &MeshSkin::getModel)
        .method("getMatrixPaletteSize", &MeshSkin::getMatrixPaletteSize)
        .method("transformChanged", &MeshSkin::transformChanged);
}

} // namespace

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
}

} // namespace tessera
