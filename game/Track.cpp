/*
 * Turns a course polyline into a line-strip node that is added to the current scene and owned by
 * the component, and measures a point's distance to a polyline. Mesh, model and node each pass one
 * reference on before this code drops its own.
 */
#include "Track.h"

#include "MainGame.h"

#include "graphics/Mesh.h"
#include "graphics/Model.h"
#include "math/Vector3.h"
#include "scene/Node.h"
#include "scene/Scene.h"

#include <GL/glew.h>

#include <algorithm>
#include <string>

using namespace tessera;

Track::Track(MainGame* game, const std::vector<Vector2>& points, int group)
    : VisualComponent(game), _points(points), _group(group)
{
    buildLineMesh();
}

void Track::buildLineMesh()
{
    // A strip needs a point to start from; an empty polyline draws nothing.
    if (_points.empty())
        return;
    std::vector<Vector3> positions;
    positions.reserve(_points.size());
    for (const Vector2& p : _points)
        positions.emplace_back(p.x, p.y, 0.1f);
    Mesh* mesh = Mesh::createLines(positions.data(), static_cast<unsigned int>(positions.size()));
    // Bounds let the race leave the line out when it is behind the camera.
    BoundingBox box(positions.front(), positions.front());
    for (const Vector3& p : positions)
        box.merge(BoundingBox(p, p));
    mesh->setBoundingBox(box);
    // For points (0,0) and (4,2), the box runs from (0,0,0.1) to (4,2,0.1), so the sphere is
    // centred at (2,1,0.1) with a radius of about 2.24, half the box's diagonal.
    BoundingSphere sphere(box.getCenter(), box.getCenter().distance(box.max));
    mesh->setBoundingSphere(sphere);
    Model* model = Model::create(mesh);
    // Drops this function's reference from createLines once the model has been made from the mesh.
    mesh->release();
    model->setMaterial(("res/Materials.material#Track" + std::to_string(_group)).c_str(), -1);
    Node* node = Node::create();
    node->setModel(model);
    model->release();
    if (Scene* scene = _game->getCurrentScene())
        scene->addNode(node);
    setOwnNode(node);
    node->release();
}

void Track::update(float)
{
    glLineWidth(5.0f);
}

float polylineDistance(const std::vector<Vector2>& points, const Vector2& p, int& segmentStart, int& segmentEnd)
{
    float best = -1.0f;
    for (size_t i = 0; i < points.size(); ++i)
    {
        // For i = 0 the segment is point 0 paired with itself, so a one-point polyline measures
        // the distance to that point.
        const Vector2& previous = points[i == 0 ? 0 : i - 1];
        const float d = pointSegmentDistance(previous, points[i], p);
        if (best < 0.0f || d < best)
        {
            best = d;
            segmentStart = static_cast<int>(i == 0 ? 0 : i - 1);
            segmentEnd = static_cast<int>(i);
        }
    }
    return best;
}

float pointSegmentDistance(const Vector2& a, const Vector2& b, const Vector2& p)
{
    if (a == b)
        return (p - a).length();
    const Vector2 ab = b - a;
    // t is p's projection onto a-b as a fraction of its length. For a (0,0), b (2,0) and p (3,1),
    // t = 6 / 4 = 1.5, which is past b, so the distance is to b: about 1.41.
    const float t = (p - a).dot(ab) / ab.lengthSquared();
    if (t < 0.0f)
        return (p - a).length();
    if (t > 1.0f)
        return (p - b).length();
    return (p - (a + ab * t)).length();
}
