/*
 * Implements lights whose kind is fixed when they are made. The type decides which Record fields
 * the constructor fills, and the range and angle accessors check it through requireType, so a
 * wrong kind is fatal. Setters keep each stored value and its derived form (inverse range, cosine)
 * together. Setters that change what the node's bounds cover mark that node and its ancestors
 * through boundsChanged. read turns a Properties definition into a call to one of the three
 * factories, refusing at the first missing or zero value it meets. clone repeats the factory call
 * for the same type, and getLocalBounds lets a point light's range count toward its node's
 * bounding sphere.
 */
#include "scene/Light.h"

#include "core/Properties.h"
#include "foundation/LoadError.h"
#include "foundation/Logger.h"
#include "math/BoundingSphere.h"
#include "scene/Node.h"
#include "scene/NodeCloneContext.h"

#include <cmath>
#include <cstring>

namespace tessera
{

namespace
{

// Reporter names are part of the log format that tests and log readers match, so they are fixed
// text rather than the name of whichever function happens to send the report.
const char* const LIGHT_GET_RANGE_REPORTER = "tessera::Light::getRange";
const char* const LIGHT_SET_RANGE_REPORTER = "tessera::Light::setRange";
const char* const LIGHT_GET_RANGE_INVERSE_REPORTER = "tessera::Light::getRangeInverse";
const char* const LIGHT_GET_INNER_ANGLE_REPORTER = "tessera::Light::getInnerAngle";
const char* const LIGHT_SET_INNER_ANGLE_REPORTER = "tessera::Light::setInnerAngle";
const char* const LIGHT_GET_INNER_ANGLE_COS_REPORTER = "tessera::Light::getInnerAngleCos";
const char* const LIGHT_GET_OUTER_ANGLE_REPORTER = "tessera::Light::getOuterAngle";
const char* const LIGHT_SET_OUTER_ANGLE_REPORTER = "tessera::Light::setOuterAngle";
const char* const LIGHT_GET_OUTER_ANGLE_COS_REPORTER = "tessera::Light::getOuterAngleCos";
const char* const LIGHT_CLONE_REPORTER = "tessera::Light::clone";
const char* const LIGHT_CREATE_REPORTER = "tessera::Light::create";
const char* const LIGHT_DESTRUCTOR_REPORTER = "tessera::Light::~Light";

// Script names for the three Type values, read by enumTable below.
const EnumName lightTypeNames[] = {
    {"DIRECTIONAL", Light::DIRECTIONAL},
    {"POINT", Light::POINT},
    {"SPOT", Light::SPOT},
};

} // namespace

template <>
const EnumTable& enumTable<Light::Type>()
{
    static const EnumTable table = makeEnumTable("Light::Type", lightTypeNames);
    return table;
}

Light::Light(Type type, const Vector3& color, float range, float innerAngle, float outerAngle)
    : _type(type), _record(new Record)
{
    _record->color = color;
    // Fields a type does not use keep their Record default of 0, so a directional light stores no
    // range and a point light no angles.
    if (type == POINT || type == SPOT)
    {
        _record->range = range;
        // Stored so shaders need no division: a range of 10 stores 0.1.
        _record->rangeInverse = 1.0f / range;
    }
    if (type == SPOT)
    {
        _record->innerAngle = innerAngle;
        // std::cos takes radians, so the angles are in radians: an outer angle of 0.5 stores a
        // cosine of about 0.878.
        _record->innerAngleCos = std::cos(innerAngle);
        _record->outerAngle = outerAngle;
        _record->outerAngleCos = std::cos(outerAngle);
    }
}

Light::~Light()
{
    // Reached only if _type holds a value outside the enum.
    if (_type != DIRECTIONAL && _type != POINT && _type != SPOT)
        Logger::fatal(LIGHT_DESTRUCTOR_REPORTER, "Invalid light type (%d).", static_cast<int>(_type));
}

Light* Light::createDirectional(const Vector3& color)
{
    return new Light(DIRECTIONAL, color, 0.0f, 0.0f, 0.0f);
}

Light* Light::createDirectional(float red, float green, float blue)
{
    return createDirectional(Vector3(red, green, blue));
}

Light* Light::createPoint(const Vector3& color, float range)
{
    return new Light(POINT, color, range, 0.0f, 0.0f);
}

Light* Light::createPoint(float red, float green, float blue, float range)
{
    return createPoint(Vector3(red, green, blue), range);
}

Light* Light::createSpot(const Vector3& color, float range, float innerAngle, float outerAngle)
{
    return new Light(SPOT, color, range, innerAngle, outerAngle);
}

Light* Light::createSpot(float red, float green, float blue, float range, float innerAngle, float outerAngle)
{
    return createSpot(Vector3(red, green, blue), range, innerAngle, outerAngle);
}

Light* Light::create(Properties* properties)
{
    return loadOrReport<Light>([&](Light** light, LoadError* error) { return parse(properties, light, error); });
}

bool Light::parse(Properties* properties, Light** light, LoadError* error)
{
    return parseRefusingInto(light, error, [&](Light** made, LoadError* e) { return read(properties, made, e); });
}

bool Light::read(Properties* properties, Light** light, LoadError* error)
{
    *light = nullptr;
    const char* function = LIGHT_CREATE_REPORTER;
    // A null properties object gives no type name and ends in the refusal below before any other
    // key is read; names compare case-sensitively.
    const char* typeName = properties ? properties->getString("type") : nullptr;
    Type type;
    if (typeName && std::strcmp(typeName, "DIRECTIONAL") == 0)
        type = DIRECTIONAL;
    else if (typeName && std::strcmp(typeName, "POINT") == 0)
        type = POINT;
    else if (typeName && std::strcmp(typeName, "SPOT") == 0)
        type = SPOT;
    else
        return LoadError::fail(error, function, "Invalid 'type' parameter for light definition.");

    Vector3 color;
    // Every type needs a colour, and parseVector3 decides which values are valid.
    if (!Properties::parseVector3(properties->getString("color"), &color))
        return LoadError::fail(error, function, "Missing valid 'color' parameter for light definition.");

    if (type == DIRECTIONAL)
    {
        *light = createDirectional(color);
        return true;
    }

    const float range = properties->getFloat("range");
    // Zero is taken as missing, so a light with a range of 0 can never be loaded; negative values
    // pass.
    if (range == 0.0f)
        return LoadError::fail(error, function, "%s",
                               type == POINT ? "Missing valid 'range' parameter for point light definition."
                                             : "Missing valid 'range' parameter for spot light definition.");
    if (type == POINT)
    {
        *light = createPoint(color, range);
        return true;
    }

    // Inner is checked before outer, so the first zero angle is the one reported; the two angles
    // are never compared with each other.
    const float innerAngle = properties->getFloat("innerAngle");
    if (innerAngle == 0.0f)
        return LoadError::fail(error, function, "Missing valid 'innerAngle' parameter for spot light definition.");
    const float outerAngle = properties->getFloat("outerAngle");
    if (outerAngle == 0.0f)
        return LoadError::fail(error, function, "Missing valid 'outerAngle' parameter for spot light definition.");
    *light = createSpot(color, range, innerAngle, outerAngle);
    return true;
}

void Light::requireType(const char* function, Type first, Type second) const
{
    // The spot-only accessors pass SPOT twice, so only a spot light gets through.
    if (_type != first && _type != second)
        Logger::fatal(function, "Unsupported light type (%d).", static_cast<int>(_type));
}

void Light::boundsChanged()
{
    // setBoundsDirty marks the node and each of its ancestors, so every enclosing bounding sphere
    // is rebuilt on its next request; a light without a node skips this.
    if (_node)
        _node->setBoundsDirty();
}

const Vector3& Light::getColor() const
{
    return _record->color;
}

void Light::setColor(const Vector3& color)
{
    // Colour does not change the bounds, so no node is marked.
    _record->color = color;
}

void Light::setColor(float red, float green, float blue)
{
    setColor(Vector3(red, green, blue));
}

float Light::getRange() const
{
    requireType(LIGHT_GET_RANGE_REPORTER, POINT, SPOT);
    return _record->range;
}

void Light::setRange(float range)
{
    requireType(LIGHT_SET_RANGE_REPORTER, POINT, SPOT);
    _record->range = range;
    _record->rangeInverse = 1.0f / range;
    // A point light's bounds are its range, so the node's spheres must grow or shrink with it.
    boundsChanged();
}

float Light::getRangeInverse() const
{
    requireType(LIGHT_GET_RANGE_INVERSE_REPORTER, POINT, SPOT);
    return _record->rangeInverse;
}

// The angles belong to spot lights alone; asking another light for them is as fatal as asking
// a directional light for its range.
float Light::getInnerAngle() const
{
    requireType(LIGHT_GET_INNER_ANGLE_REPORTER, SPOT, SPOT);
    return _record->innerAngle;
}

void Light::setInnerAngle(float innerAngle)
{
    requireType(LIGHT_SET_INNER_ANGLE_REPORTER, SPOT, SPOT);
    _record->innerAngle = innerAngle;
    // The cosine is refreshed with the angle; unlike setOuterAngle, this leaves the node's bounds
    // alone.
    _record->innerAngleCos = std::cos(innerAngle);
}

float Light::getInnerAngleCos() const
{
    requireType(LIGHT_GET_INNER_ANGLE_COS_REPORTER, SPOT, SPOT);
    return _record->innerAngleCos;
}

float Light::getOuterAngle() const
{
    requireType(LIGHT_GET_OUTER_ANGLE_REPORTER, SPOT, SPOT);
    return _record->outerAngle;
}

void Light::setOuterAngle(float outerAngle)
{
    requireType(LIGHT_SET_OUTER_ANGLE_REPORTER, SPOT, SPOT);
    _record->outerAngle = outerAngle;
    _record->outerAngleCos = std::cos(outerAngle);
    boundsChanged();
}

float Light::getOuterAngleCos() const
{
    requireType(LIGHT_GET_OUTER_ANGLE_COS_REPORTER, SPOT, SPOT);
    return _record->outerAngleCos;
}

Light* Light::clone(NodeCloneContext& context)
{
    Light* copy = nullptr;
    // Each case calls the factory for its type with the stored values, so the copy's derived
    // fields are computed again rather than copied.
    switch (_type)
    {
    case DIRECTIONAL:
        copy = createDirectional(_record->color);
        break;
    case POINT:
        copy = createPoint(_record->color, _record->range);
        break;
    case SPOT:
        copy = createSpot(_record->color, _record->range, _record->innerAngle, _record->outerAngle);
        break;
    default:
        Logger::fatal(LIGHT_CLONE_REPORTER, "Unsupported light type (%d).", static_cast<int>(_type));
    }
    // The copy goes on the node's clone only if the context already holds one; _node is assigned
    // directly, which is all setNode does.
    if (Node* nodeCopy = _node ? context.findClonedNode(_node) : nullptr)
        copy->_node = nodeCopy;
    return copy;
}

NodeAttachment* Light::cloneAttachment(NodeCloneContext& context)
{
    return clone(context);
}

bool Light::getLocalBounds(BoundingSphere* bounds) const
{
    // Only a point light reports bounds: a sphere the size of its range around the node's origin,
    // which Node::getBoundingSphere then transforms by the world matrix. Directional and spot
    // lights add nothing.
    if (_type != POINT)
        return false;
    *bounds = BoundingSphere(Vector3::zero(), _record->range);
    return true;
}

Light* Node::getLight() const
{
    return static_cast<Light*>(attachment(NodeAttachment::LIGHT));
}

void Node::setLight(Light* light)
{
    // attach releases any previous light, takes a reference on this one and marks the node's
    // bounds dirty.
    attach(NodeAttachment::LIGHT, light);
}

} // namespace tessera
