#pragma once

#include "foundation/EnumTable.h"
#include "foundation/Ref.h"
#include "math/Vector3.h"
#include "scene/NodeAttachment.h"

#include <memory>

namespace tessera
{

class Node;
class NodeCloneContext;
class Properties;
struct LoadError;

/**
 * A directional, point or spot light carried by a node: its colour, and by type its range and
 * cone angles, with the values shaders want precomputed (inverse range, cosines of the angles).
 */
class Light final : public Ref, public NodeAttachment
{
public:
    enum Type
    {
        DIRECTIONAL = 1,
        POINT = 2,
        SPOT = 3
    };

    static Light* createDirectional(const Vector3& color);
    static Light* createDirectional(float red, float green, float blue);
    static Light* createPoint(const Vector3& color, float range);
    static Light* createPoint(float red, float green, float blue, float range);
    static Light* createSpot(const Vector3& color, float range, float innerAngle, float outerAngle);
    static Light* createSpot(float red, float green, float blue, float range, float innerAngle, float outerAngle);
    /** From a "light" namespace; a missing or unusable key is fatal. */
    static Light* create(Properties* properties);

    /** As create, into `*light`; a refusal is false with the report create would make in `error`. */
    static bool parse(Properties* properties, Light** light, LoadError* error);

    Type getLightType() const { return _type; }
    Node* getNode() const override { return _node; }

    const Vector3& getColor() const;
    void setColor(const Vector3& color);
    void setColor(float red, float green, float blue);

    // Point and spot lights only; any other type is fatal.
    float getRange() const;
    /** Also widens or narrows the bounds of the light's node. */
    void setRange(float range);
    float getRangeInverse() const;

    // Spot lights only; any other type is fatal.
    float getInnerAngle() const;
    void setInnerAngle(float innerAngle);
    float getInnerAngleCos() const;
    float getOuterAngle() const;
    /** Also marks the bounds of the light's node for a rebuild. */
    void setOuterAngle(float outerAngle);
    float getOuterAngleCos() const;

    /** A light of the same kind and values, on the context's copy of this light's node if there is one. */
    Light* clone(NodeCloneContext& context);

private:
    /** parse, but for the refusals made far below it, which parse's own scope takes. */
    static bool read(Properties* properties, Light** light, LoadError* error);
    struct Record
    {
        Vector3 color;
        float range = 0.0f;
        float rangeInverse = 0.0f;
        float innerAngle = 0.0f;
        float innerAngleCos = 0.0f;
        float outerAngle = 0.0f;
        float outerAngleCos = 0.0f;
    };

    Light(Type type, const Vector3& color, float range, float innerAngle, float outerAngle);
    ~Light() override;
    Light(const Light&) = delete;
    Light& operator=(const Light&) = delete;

    void setNode(Node* node) override { _node = node; }
    NodeAttachment* cloneAttachment(NodeCloneContext& context) override;
    /** A point light's range around its node. */
    bool getLocalBounds(BoundingSphere* bounds) const override;
    Ref* attachmentRef() override { return this; }
    /** Fatal unless the light is one of the two types given (the second may repeat the first). */
    void requireType(const char* function, Type first, Type second) const;
    void boundsChanged();

    Type _type;
    std::unique_ptr<Record> _record;
    Node* _node = nullptr;
};

/** Script names of the light types. */
template <>
const EnumTable& enumTable<Light::Type>();

} // namespace tessera
