#pragma once

#include "foundation/EnumTable.h"
#include "foundation/Ref.h"
#include "math/Frustum.h"
#include "math/Matrix.h"
#include "scene/NodeAttachment.h"
#include "scene/Transform.h"

#include <memory>
#include <vector>

namespace tessera
{

class Node;
class NodeCloneContext;
class Properties;
struct LoadError;
class Ray;
class Rectangle;
class Vector2;

/**
 * The view onto a scene from its node: view and projection matrices, their products and
 * inverses, the frustum, and conversions between world and viewport coordinates. Everything
 * derived is cached until the node, the lens or the projection changes.
 */
class Camera final : public Ref, public Transform::Listener, public NodeAttachment
{
public:
    enum Type
    {
        PERSPECTIVE = 1,
        ORTHOGRAPHIC = 2
    };

    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void cameraChanged(Camera* camera) = 0;
    };

    static Camera* createPerspective(float fieldOfView, float aspectRatio, float nearPlane, float farPlane);
    static Camera* createOrthographic(float zoomX, float zoomY, float aspectRatio, float nearPlane, float farPlane);

    /** From a "camera" namespace; a missing or unknown "type" is fatal. */
    static Camera* create(Properties* properties);

    /** As create, into `*camera`; a refusal is false with the report create would make in `error`. */
    static bool parse(Properties* properties, Camera** camera, LoadError* error);

    Type getCameraType() const { return _type; }
    float getFieldOfView() const { return _fieldOfView; }
    void setFieldOfView(float fieldOfView);
    float getZoomX() const { return _zoom[0]; }
    void setZoomX(float zoomX);
    float getZoomY() const { return _zoom[1]; }
    void setZoomY(float zoomY);
    float getAspectRatio() const { return _aspectRatio; }
    void setAspectRatio(float aspectRatio);
    float getNearPlane() const { return _nearPlane; }
    void setNearPlane(float nearPlane);
    float getFarPlane() const { return _farPlane; }
    void setFarPlane(float farPlane);

    Node* getNode() const override { return _node; }

    const Matrix& getViewMatrix() const;
    const Matrix& getInverseViewMatrix() const;
    const Matrix& getProjectionMatrix() const;
    /** Replaces the lens's projection until resetProjectionMatrix. */
    void setProjectionMatrix(const Matrix& matrix);
    void resetProjectionMatrix();
    const Matrix& getViewProjectionMatrix() const;
    const Matrix& getInverseViewProjectionMatrix() const;
    const Frustum& getFrustum() const;

    /** World position to viewport coordinates (y downwards); the Vector3 form adds depth 0..1. */
    void project(const Rectangle& viewport, const Vector3& position, Vector2* out) const;
    void project(const Rectangle& viewport, const Vector3& position, Vector3* out) const;
    void unproject(const Rectangle& viewport, float x, float y, float depth, Vector3* dst) const;
    /** The ray from the near plane through a viewport point. */
    void pickRay(const Rectangle& viewport, float x, float y, Ray* dst) const;

    void addListener(Listener* listener);
    void removeListener(Listener* listener);

    void transformChanged(Transform* transform, intptr_t cookie) override;

    /**
     * A camera with the same lens (not a custom projection), on the context's copy of this
     * camera's node if there is one; one reference for the caller.
     */
    Camera* clone(NodeCloneContext& context) const;

private:
    /** parse, but for the refusals made far below it, which parse's own scope takes. */
    static bool read(Properties* properties, Camera** camera, LoadError* error);
    enum DirtyBits
    {
        DIRTY_VIEW = 0x01,
        DIRTY_PROJECTION = 0x02,
        DIRTY_VIEW_PROJECTION = 0x04,
        DIRTY_INV_VIEW = 0x08,
        DIRTY_INV_VIEW_PROJECTION = 0x10,
        DIRTY_BOUNDS = 0x20,
        DIRTY_ALL = 0x3F,
        CUSTOM_PROJECTION = 0x40
    };

    Camera(float fieldOfView, float aspectRatio, float nearPlane, float farPlane);
    Camera(float zoomX, float zoomY, float aspectRatio, float nearPlane, float farPlane);
    ~Camera() override;
    Camera(const Camera&) = delete;
    Camera& operator=(const Camera&) = delete;

    void setNode(Node* node) override;
    NodeAttachment* cloneAttachment(NodeCloneContext& context) override;
    Ref* attachmentRef() override { return this; }
    /** Marks the given caches stale and tells the listeners. */
    void changed(int dirtyBits);
    void lensChanged();

    Type _type;
    float _fieldOfView = 0.0f;
    float _zoom[2] = {0.0f, 0.0f};
    float _aspectRatio;
    float _nearPlane;
    float _farPlane;
    mutable Matrix _view;
    mutable Matrix _projection;
    mutable Matrix _viewProjection;
    mutable Matrix _inverseView;
    mutable Matrix _inverseViewProjection;
    mutable Frustum _bounds;
    mutable int _bits = DIRTY_ALL;
    Node* _node = nullptr;
    std::unique_ptr<std::vector<Listener*>> _listeners;
};

/** Script names of the camera types. */
template <>
const EnumTable& enumTable<Camera::Type>();

} // namespace tessera
