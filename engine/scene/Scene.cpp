/*
 * Keeps each scene in a process-wide list of live scenes, with a doubly linked list of top-level
 * nodes holding one reference each and an active camera holding one more, which the audio listener
 * may follow. Nodes join through addNode, which takes them from any earlier scene or parent, and
 * leave through removeNode, which also restarts a culled iteration that points at them. getNext
 * walks the trees depth first, skipping inactive or culled nodes with their subtrees, and restarts
 * from the first node after reset.
 */
#include "scene/Scene.h"

#include "assets/Bundle.h"
#include "assets/SceneLoader.h"
#include "audio/AudioListener.h"
#include "foundation/Logger.h"
#include "scene/Camera.h"
#include "script/ScriptController.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace tessera
{

namespace
{

// Deliberately never destroyed: scenes held by static objects may outlive any static list.
std::vector<Scene*>& liveScenes()
{
    static std::vector<Scene*>* scenes = new std::vector<Scene*>();
    return *scenes;
}

bool isBundlePath(const char* url)
{
    // Case-insensitive match on the last four characters: for "Level.QMF" they lower to ".qmf". A
    // url shorter than four characters never matches. The unsigned char cast keeps tolower defined
    // for bytes above 127.
    const std::size_t length = std::strlen(url);
    if (length < 4)
        return false;
    const char* suffix = url + length - 4;
    const char* expected = ".qmf";
    for (int i = 0; i < 4; ++i)
    {
        if (std::tolower(static_cast<unsigned char>(suffix[i])) != expected[i])
            return false;
    }
    return true;
}

} // namespace

Scene::Scene(const char* id) : _id(id ? id : "")
{
    liveScenes().push_back(this);
}

Scene::~Scene()
{
    // Clearing the camera first releases it and unhooks the audio listener if it follows that
    // camera; each node is then released before the scene leaves the live list.
    setActiveCamera(nullptr);
    removeAllNodes();
    std::vector<Scene*>& scenes = liveScenes();
    scenes.erase(std::remove(scenes.begin(), scenes.end(), this), scenes.end());
}

Scene* Scene::create(const char* id)
{
    return new Scene(id);
}

Scene* Scene::load(const char* url)
{
    if (!url)
        return nullptr;
    if (!isBundlePath(url))
    {
        SceneLoader loader;
        return loadOrReport<Scene>([&](Scene** scene, LoadError* error) { return loader.parse(url, scene, error); });
    }
    Bundle* bundle = Bundle::create(url);
    if (!bundle)
        return nullptr;
    Scene* scene = bundle->loadScene(nullptr);
    bundle->release();
    return scene;
}

Scene* Scene::getScene(const char* id)
{
    const std::vector<Scene*>& scenes = liveScenes();
    if (!id)
        return scenes.empty() ? nullptr : scenes.front();
    for (Scene* scene : scenes)
    {
        if (scene->_id == id)
            return scene;
    }
    return nullptr;
}

void Scene::setId(const char* id)
{
    _id = id ? id : "";
}

Node* Scene::findNode(const char* id, bool recursive, bool exactMatch) const
{
    return Node::findInSiblings(_firstNode, id, recursive, exactMatch);
}

unsigned int Scene::findNodes(const char* id, std::vector<Node*>& nodes, bool recursive, bool exactMatch) const
{
    return Node::findAllInSiblings(_firstNode, id, nodes, recursive, exactMatch);
}

Node* Scene::addNode(const char* id)
{
    // The node starts with one reference and the scene adds a second; releasing the first leaves
    // the scene as the only owner.
    Node* node = Node::create(id);
    addNode(node);
    node->release();
    return node;
}

void Scene::addNode(Node* node)
{
    if (!node || node->_scene == this)
        return;
    // Taken before the old scene or parent lets go, since their release could otherwise destroy
    // the node on its way here.
    node->addRef();
    if (node->_scene)
        node->_scene->removeNode(node);
    if (node->_parent)
        node->_parent->removeChild(node);

    if (_lastNode)
    {
        _lastNode->_nextSibling = node;
        node->_prevSibling = _lastNode;
    }
    else
    {
        _firstNode = node;
    }
    _lastNode = node;
    node->_scene = this;
    ++_nodeCount;

    // Only a scene with no active camera adopts the node's camera; later camera nodes leave it as
    // it is.
    if (!_activeCamera && node->getCamera())
        setActiveCamera(node->getCamera());
}

void Scene::removeNode(Node* node)
{
    if (!node || node->_scene != this)
        return;
    if (node == _firstNode)
        _firstNode = node->_nextSibling;
    if (node == _lastNode)
        _lastNode = node->_prevSibling;
    // An iteration in progress must not hold on to a node that may now go.
    if (node == _nextItr)
        reset();
    // The release comes last because it may destroy the node.
    node->remove();
    node->_scene = nullptr;
    --_nodeCount;
    node->release();
}

void Scene::removeAllNodes()
{
    // Each removal moves _lastNode back one sibling until none is left.
    while (_lastNode)
        removeNode(_lastNode);
}

void Scene::setActiveCamera(Camera* camera)
{
    if (_activeCamera == camera)
        return;
    AudioListener* listener = AudioListener::getInstance();
    if (_activeCamera)
    {
        // The listener is unhooked only if it still follows the outgoing camera.
        if (listener && listener->getCamera() == _activeCamera)
            listener->setCamera(nullptr);
        _activeCamera->release();
    }
    _activeCamera = camera;
    if (_activeCamera)
    {
        _activeCamera->addRef();
        if (listener && _bindAudioListenerToCamera)
            listener->setCamera(_activeCamera);
    }
}

void Scene::bindAudioListenerToCamera(bool bind)
{
    if (_bindAudioListenerToCamera == bind)
        return;
    _bindAudioListenerToCamera = bind;
    if (AudioListener* listener = AudioListener::getInstance())
        listener->setCamera(bind ? _activeCamera : nullptr);
}

void Scene::setAmbientColor(float red, float green, float blue)
{
    _ambientColor.set(red, green, blue);
}

void Scene::update(float /*elapsedTime*/)
{
}

void Scene::visit(const char* visitMethod)
{
    if (!visitMethod || !ScriptController::getActive())
        return;
    // Held until the function is restored: the script may drop the scene.
    addRef();
    // Saving and restoring the name lets a script start a nested visit with another function.
    const char* previous = _visitFunction;
    _visitFunction = visitMethod;
    visit(this, &Scene::visitScript);
    _visitFunction = previous;
    release();
}

bool Scene::visitScript(Node* node)
{
    ScriptController* scripts = ScriptController::getActive();
    // With no script host the answer is false, so the node's subtree is skipped.
    return scripts && scripts->executeFunction<bool>(_visitFunction, "<Node>", static_cast<void*>(node));
}

// --- culled iteration --------------------------------------------------------------------------

bool Scene::isVisible(Node* node) const
{
    if (!node->isActive())
        return false;
    // An active node carrying one of these attachments passes without a bounds test.
    if (node->getForm() || node->getParticleEmitter() || node->getTerrain() || node->getLight() || node->getCamera())
        return true;
    // Without an active camera there is no frustum to cull against: everything active counts.
    if (!_activeCamera)
        return true;
    return node->getBoundingSphere().intersects(_activeCamera->getFrustum());
}

Node* Scene::findNextVisible(Node* node) const
{
    for (; node; node = node->getNextSibling())
    {
        if (isVisible(node))
            return node;
    }
    return nullptr;
}

Node* Scene::getNext()
{
    if (_nextReset)
    {
        _nextItr = findNextVisible(_firstNode);
        _nextReset = false;
        return _nextItr;
    }
    if (!_nextItr)
        return nullptr;

    // Order: first visible child, else next visible sibling, else the next visible sibling of the
    // nearest ancestor that has one. With top-level A (children A1, A2) and B, the walk gives A,
    // A1, A2, then B, reached from A2 through its parent A. An invisible node is never entered, so
    // its subtree is skipped.
    Node* next = findNextVisible(_nextItr->getFirstChild());
    if (!next)
        next = findNextVisible(_nextItr->getNextSibling());
    if (!next)
    {
        for (Node* parent = _nextItr->getParent(); parent; parent = parent->getParent())
        {
            next = findNextVisible(parent->getNextSibling());
            if (next)
                break;
        }
    }
    // Once the walk ends, _nextItr is null and every call answers null until reset.
    _nextItr = next;
    return next;
}

void Scene::reset()
{
    _nextItr = nullptr;
    _nextReset = true;
}

} // namespace tessera
