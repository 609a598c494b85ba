#pragma once

#include "math/Quaternion.h"
#include "math/Vector3.h"
#include "physics/PhysicsCollisionObject.h"
#include "scene/Camera.h"
#include "scene/Light.h"
#include "scene/Node.h"
#include "scene/Scene.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace tessera
{
namespace test
{

/** A number as a description shows it: rounded to two decimals, without trailing zeros. */
inline std::string number(float value)
{
    char text[32];
    float rounded = std::round(value * 100.0f) / 100.0f;
    if (rounded == 0.0f)
        rounded = 0.0f; // no "-0"
    std::snprintf(text, sizeof(text), "%g", rounded);
    return text;
}

inline std::string numbers(std::initializer_list<float> values)
{
    std::string text;
    for (float value : values)
        text += (text.empty() ? "" : ",") + number(value);
    return text;
}

/**
 * One node and its subtree as text: the id, then what differs from a fresh node in braces
 * (translation T, rotation R as a quaternion, scale S, camera, light, collision object, tags),
 * then the children in parentheses. "a{T 1,0,0}{camera P}(b c)".
 */
inline std::string describe(const Node* node)
{
    std::string text = node->getId();
    const Vector3& t = node->getTranslation();
    if (!(t == Vector3::zero()))
        text += "{T " + numbers({t.x, t.y, t.z}) + "}";
    const Quaternion& r = node->getRotation();
    if (!(r.x == 0 && r.y == 0 && r.z == 0 && r.w == 1))
        text += "{R " + numbers({r.x, r.y, r.z, r.w}) + "}";
    const Vector3& s = node->getScale();
    if (!(s == Vector3::one()))
        text += "{S " + numbers({s.x, s.y, s.z}) + "}";
    if (const Camera* camera = node->getCamera())
        text += std::string("{camera ") + (camera->getCameraType() == Camera::PERSPECTIVE ? "P" : "O") + "}";
    if (const Light* light = node->getLight())
    {
        const char* types[] = {"?", "D", "P", "S"};
        const int type = static_cast<int>(light->getLightType());
        text += std::string("{light ") + types[type >= 1 && type <= 3 ? type : 0] + "}";
    }
    if (const PhysicsCollisionObject* object = node->getCollisionObject())
        text += std::string("{collision ") + enumTable<PhysicsCollisionObject::Type>().nameOf(object->getType()) + "}";
    if (node->hasTag("kind") || node->hasTag("a") || node->hasTag("b"))
    {
        std::string tags;
        for (const char* name : {"a", "b", "kind"})
        {
            if (const char* value = node->getTag(name))
                tags += (tags.empty() ? "" : ",") + std::string(name) + "=" + value;
        }
        text += "{tags " + tags + "}";
    }
    if (node->getChildCount())
    {
        text += "(";
        for (const Node* child = node->getFirstChild(); child; child = child->getNextSibling())
            text += (child == node->getFirstChild() ? "" : " ") + describe(child);
        text += ")";
    }
    return text;
}

/** Every top-level node of the scene, described and separated by blanks. */
inline std::string describe(const Scene* scene)
{
    std::string text;
    for (const Node* node = scene->getFirstNode(); node; node = node->getNextSibling())
        text += (text.empty() ? "" : " ") + describe(node);
    return text;
}

} // namespace test
} // namespace tessera
