/*
 * Builds and keeps up a camera attached to a scene node. Factories and a Properties loader create
 * it. Setters for the lens and the node mark bits in _bits and tell listeners through changed.
 * Each matrix getter rebuilds only what those bits mark stale and then clears its own bit. The
 * view comes from inverting the node's world matrix and is refreshed when the node's transform
 * listener fires; products and inverses call the view and projection getters, so asking for the
 * inverse view-projection may rebuild the whole chain. The viewport methods map between world
 * points and pixels through the view-projection and its inverse.
 */
#include "scene/Camera.h"

#include "core/GameServices.h"
#include "core/Properties.h"
#include "foundation/LoadError.h"
#include "foundation/Logger.h"
#include "math/Ray.h"
#include "math/Rectangle.h"
#include "math/Vector2.h"
#include "math/Vector4.h"
#include "scene/Node.h"
#include "scene/NodeCloneContext.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace tessera
{

namespace
{

// Reporter names are part of the log format that tests and log readers match, so they are fixed
// text rather than the name of whichever function happens to send the report.
const char* const CAMERA_CREATE_REPORTER = "tessera::Camera::create";

// Pairs each script name with its Type value; enumTable below builds its table from this array.
const EnumName cameraTypeNames[] = {
    {"PERSPECTIVE", Camera::PERSPECTIVE},
    {"ORTHOGRAPHIC", Camera::ORTHOGRAPHIC},
};

// Lens changes make the projection, the view-projection, its inverse and the frustum stale
// (DIRTY_PROJECTION, DIRTY_VIEW_PROJECTION, DIRTY_INV_VIEW_PROJECTION, DIRTY_BOUNDS); the view and
// its inverse depend only on the node.
const int LENS_BITS = 0x02 | 0x04 | 0x10 | 0x20;
// Node changes make everything but the projection stale: view, view-projection, inverse view,
// inverse view-projection and frustum.
const int NODE_BITS = 0x01 | 0x04 | 0x08 | 0x10 | 0x20;

// Tests for the key first, so a key that is present with the value 0 still overrides the default.
float readFloat(const Properties* properties, const char* name, float defaultValue)
{
    return properties->exists(name) ? properties->getFloat(name) : defaultValue;
}

// Clip-space position of a world point: view-projection x (point, 1).
Vector4 toClip(const Matrix& viewProjection, const Vector3& position)
{
    return viewProjection * Vector4(position.x, position.y, position.z, 1.0f);
}

} // namespace

template <>
const EnumTable& enumTable<Camera::Type>()
{
    // Built on the first call and shared by every later one.
    static const EnumTable table = makeEnumTable("Camera::Type", cameraTypeNames);
    return table;
}

// The zoom stays {0, 0} for a perspective camera; _bits starts at DIRTY_ALL, so the first call to
// any matrix getter builds that matrix.
Camera::Camera(float fieldOfView, float aspectRatio, float nearPlane, float farPlane)
    : _type(PERSPECTIVE), _fieldOfView(fieldOfView), _aspectRatio(aspectRatio), _nearPlane(nearPlane),
      _farPlane(farPlane)
{
}

Camera::Camera(float zoomX, float zoomY, float aspectRatio, float nearPlane, float farPlane)
    : _type(ORTHOGRAPHIC), _zoom{zoomX, zoomY}, _aspectRatio(aspectRatio), _nearPlane(nearPlane), _farPlane(farPlane)
{
}

Camera::~Camera()
{
}

Camera* Camera::createPerspective(float fieldOfView, float aspectRatio, float nearPlane, float farPlane)
{
    return new Camera(fieldOfView, aspectRatio, nearPlane, farPlane);
}

Camera* Camera::createOrthographic(float zoomX, float zoomY, float aspectRatio, float nearPlane, float farPlane)
{
    return new Camera(zoomX, zoomY, aspectRatio, nearPlane, farPlane);
}

Camera* Camera::create(Properties* properties)
{
    // Goes through parse so that create and parse refuse the same definitions with the same
    // report.
    return loadOrReport<Camera>([&](Camera** camera, LoadError* error) { return parse(properties, camera, error); });
}

bool Camera::parse(Properties* properties, Camera** camera, LoadError* error)
{
    return parseRefusingInto(camera, error, [&](Camera** made, LoadError* e) { return read(properties, made, e); });
}

bool Camera::read(Properties* properties, Camera** camera, LoadError* error)
{
    *camera = nullptr;
    // A null properties object leaves type null and falls through to the refusal below; the names
    // compare case-sensitively, so "perspective" is refused.
    const char* type = properties ? properties->getString("type") : nullptr;
    const bool perspective = type && std::strcmp(type, "PERSPECTIVE") == 0;
    const bool orthographic = type && std::strcmp(type, "ORTHOGRAPHIC") == 0;
    if (!perspective && !orthographic)
        return LoadError::fail(error, CAMERA_CREATE_REPORTER, "Invalid 'type' parameter for camera definition.");

    // The game's size supplies the defaults: at 1280 x 720, aspectRatio defaults to 1280 / 720,
    // about 1.78, and an orthographic camera's zoomX and zoomY default to 1280 and 720; a height
    // of 0 makes the default aspect ratio 1 instead of dividing by zero.
    const float width = static_cast<float>(gameServices::width());
    const float height = static_cast<float>(gameServices::height());
    const float aspectRatio = readFloat(properties, "aspectRatio", height > 0.0f ? width / height : 1.0f);
    const float nearPlane = readFloat(properties, "nearPlane", 0.2f);
    const float farPlane = readFloat(properties, "farPlane", 100.0f);
    if (perspective)
        *camera = createPerspective(readFloat(properties, "fieldOfView", 60.0f), aspectRatio, nearPlane, farPlane);
    else
        *camera = createOrthographic(readFloat(properties, "zoomX", width), readFloat(properties, "zoomY", height),
                                     aspectRatio, nearPlane, farPlane);
    return true;
}

NodeAttachment* Camera::cloneAttachment(NodeCloneContext& context)
{
    return clone(context);
}

Camera* Camera::clone(NodeCloneContext& context) const
{
    // Rebuilt from the lens values alone, so a projection set with setProjectionMatrix is not
    // carried over.
    Camera* copy = _type == PERSPECTIVE ? createPerspective(_fieldOfView, _aspectRatio, _nearPlane, _farPlane)
                                        : createOrthographic(_zoom[0], _zoom[1], _aspectRatio, _nearPlane, _farPlane);
    // The copy joins a node only if this context has already cloned this camera's node, otherwise
    // it stays detached; setNode then moves its transform listener there and marks the
    // node-dependent caches stale.
    if (Node* nodeCopy = _node ? context.findClonedNode(_node) : nullptr)
        copy->setNode(nodeCopy);
    return copy;
}

// --- lens --------------------------------------------------------------------------------------

void Camera::changed(int dirtyBits)
{
    // Bits pile up until the matching getter rebuilds its result and clears its own bit; listeners
    // hear on every call, even when the bits were already set.
    _bits |= dirtyBits;
    if (!_listeners)
        return;
    // By index: a listener may remove itself while it is told.
    for (std::size_t i = 0; i < _listeners->size(); ++i)
        (*_listeners)[i]->cameraChanged(this);
}

void Camera::lensChanged()
{
    changed(LENS_BITS);
}

void Camera::setFieldOfView(float fieldOfView)
{
    _fieldOfView = fieldOfView;
    lensChanged();
}

void Camera::setZoomX(float zoomX)
{
    _zoom[0] = zoomX;
    lensChanged();
}

void Camera::setZoomY(float zoomY)
{
    _zoom[1] = zoomY;
    lensChanged();
}

void Camera::setAspectRatio(float aspectRatio)
{
    _aspectRatio = aspectRatio;
    lensChanged();
}

void Camera::setNearPlane(float nearPlane)
{
    _nearPlane = nearPlane;
    lensChanged();
}

void Camera::setFarPlane(float farPlane)
{
    _farPlane = farPlane;
    lensChanged();
}

// --- node --------------------------------------------------------------------------------------

void Camera::setNode(Node* node)
{
    // Setting the same node again would re-register the transform listener and tell listeners of a
    // change that did not happen.
    if (_node == node)
        return;
    // Given both the old and the new node before _node changes.
    moveTransformListener(this, _node, node);
    _node = node;
    changed(NODE_BITS);
}

Camera* Node::getCamera() const
{
    return static_cast<Camera*>(attachment(NodeAttachment::CAMERA));
}

void Node::setCamera(Camera* camera)
{
    attach(NodeAttachment::CAMERA, camera);
}

void Camera::transformChanged(Transform* /*transform*/, intptr_t /*cookie*/)
{
    // The node moved: the view and everything built from it are stale, but the projection is not.
    changed(NODE_BITS);
}

// --- matrices ----------------------------------------------------------------------------------

const Matrix& Camera::getViewMatrix() const
{
    if (_bits & DIRTY_VIEW)
    {
        // The view is the inverse of the node's world matrix; without a node the camera sits at
        // the origin with the identity view.
        if (_node)
            _node->getWorldMatrix().invert(&_view);
        else
            _view.setIdentity();
        _bits &= ~DIRTY_VIEW;
    }
    return _view;
}

const Matrix& Camera::getInverseViewMatrix() const
{
    if (_bits & DIRTY_INV_VIEW)
    {
        getViewMatrix().invert(&_inverseView);
        _bits &= ~DIRTY_INV_VIEW;
    }
    return _inverseView;
}

const Matrix& Camera::getProjectionMatrix() const
{
    // While a custom projection is set, the dirty bit stays set, so once resetProjectionMatrix
    // clears CUSTOM_PROJECTION the next call rebuilds from the lens. The orthographic volume is
    // sized by the two zoom values alone; _aspectRatio is not passed.
    if (!(_bits & CUSTOM_PROJECTION) && (_bits & DIRTY_PROJECTION))
    {
        if (_type == PERSPECTIVE)
            Matrix::createPerspective(_fieldOfView, _aspectRatio, _nearPlane, _farPlane, &_projection);
        else
            Matrix::createOrthographic(_zoom[0], _zoom[1], _nearPlane, _farPlane, &_projection);
        _bits &= ~DIRTY_PROJECTION;
    }
    return _projection;
}

void Camera::setProjectionMatrix(const Matrix& matrix)
{
    _projection = matrix;
    _bits |= CUSTOM_PROJECTION;
    // Marks the lens bits so the products and the frustum are rebuilt around the new matrix;
    // DIRTY_PROJECTION is set too but is ignored while the custom flag stands.
    changed(LENS_BITS);
}

void Camera::resetProjectionMatrix()
{
    // Without a custom projection there is nothing to undo, and listeners are not told.
    if (!(_bits & CUSTOM_PROJECTION))
        return;
    _bits &= ~CUSTOM_PROJECTION;
    changed(LENS_BITS);
}

const Matrix& Camera::getViewProjectionMatrix() const
{
    if (_bits & DIRTY_VIEW_PROJECTION)
    {
        // Projection times view: a point is taken to view space first, then projected.
        Matrix::multiply(getProjectionMatrix(), getViewMatrix(), &_viewProjection);
        _bits &= ~DIRTY_VIEW_PROJECTION;
    }
    return _viewProjection;
}

const Matrix& Camera::getInverseViewProjectionMatrix() const
{
    if (_bits & DIRTY_INV_VIEW_PROJECTION)
    {
        getViewProjectionMatrix().invert(&_inverseViewProjection);
        _bits &= ~DIRTY_INV_VIEW_PROJECTION;
    }
    return _inverseViewProjection;
}

const Frustum& Camera::getFrustum() const
{
    if (_bits & DIRTY_BOUNDS)
    {
        _bounds.set(getViewProjectionMatrix());
        _bits &= ~DIRTY_BOUNDS;
    }
    return _bounds;
}

// --- viewport mapping --------------------------------------------------------------------------

void Camera::project(const Rectangle& viewport, const Vector3& position, Vector3* out) const
{
    const Vector4 clip = toClip(getViewProjectionMatrix(), position);
    // Perspective divide into normalized device coordinates, each in -1..1 for points inside the
    // frustum.
    const float x = clip.x / clip.w, y = clip.y / clip.w, z = clip.z / clip.w;
    // On an 800 x 600 viewport at (0, 0), NDC (0, 0) lands on pixel (400, 300) and NDC y = 1 on
    // row 0, since y is flipped to grow downwards; depth maps -1..1 to 0..1.
    out->x = (x + 1.0f) * 0.5f * viewport.width + viewport.x;
    out->y = (1.0f - (y + 1.0f) * 0.5f) * viewport.height + viewport.y;
    out->z = (z + 1.0f) * 0.5f;
}

void Camera::project(const Rectangle& viewport, const Vector3& position, Vector2* out) const
{
    Vector3 projected;
    project(viewport, position, &projected);
    out->x = projected.x;
    out->y = projected.y;
}

void Camera::unproject(const Rectangle& viewport, float x, float y, float depth, Vector3* dst) const
{
    // Reverses the viewport mapping: on an 800 x 600 viewport at the origin, pixel (400, 300)
    // gives NDC (0, 0), and depth 0 or 1 gives NDC z of -1 (near plane) or 1 (far plane).
    const Vector4 ndc((x - viewport.x) / viewport.width * 2.0f - 1.0f,
                      (viewport.height - y - viewport.y) / viewport.height * 2.0f - 1.0f, depth * 2.0f - 1.0f, 1.0f);
    const Vector4 p = getInverseViewProjectionMatrix() * ndc;
    // A zero w leaves the point undivided rather than dividing by zero.
    if (p.w == 0.0f)
        dst->set(p.x, p.y, p.z);
    else
        dst->set(p.x / p.w, p.y / p.w, p.z / p.w);
}

void Camera::pickRay(const Rectangle& viewport, float x, float y, Ray* dst) const
{
    Vector3 nearPoint, farPoint;
    // Depths 0 and 1 are the near and far planes, so the ray starts on the near plane and points
    // away from the camera.
    unproject(viewport, x, y, 0.0f, &nearPoint);
    unproject(viewport, x, y, 1.0f, &farPoint);
    Vector3 direction = farPoint - nearPoint;
    direction.normalize();
    dst->set(nearPoint, direction);
}

// --- listeners ---------------------------------------------------------------------------------

void Camera::addListener(Listener* listener)
{
    // The list is allocated only when the first listener arrives; a listener added twice is told
    // twice.
    if (!_listeners)
        _listeners = std::make_unique<std::vector<Listener*>>();
    _listeners->push_back(listener);
}

void Camera::removeListener(Listener* listener)
{
    if (!_listeners)
        return;
    // Erases only the first occurrence; the camera does not own its listeners and never deletes
    // them.
    auto found = std::find(_listeners->begin(), _listeners->end(), listener);
    if (found != _listeners->end())
        _listeners->erase(found);
}

} // namespace tessera
