#pragma once

#include "VisualComponent.h"

#include "math/Vector2.h"

#include <vector>

/**
 * One polyline of the course drawn as a coloured line strip in one highlight group. Each
 * polyline is laid five times, once per group, and the race shows only the active group.
 */
class Track : public VisualComponent
{
public:
    static constexpr int GROUP_COUNT = 5;

    /** Points in map tiles; group 0-4 picks the material "res/Materials.material#Track<group>". */
    Track(MainGame* game, const std::vector<tessera::Vector2>& points, int group);

    /** Lines are drawn 5 pixels wide; the scene visit of the screen draws them. */
    void update(float elapsedTime) override;

    const std::vector<tessera::Vector2>& getPoints() const { return _points; }
    int getGroup() const { return _group; }

private:
    void buildLineMesh();

    std::vector<tessera::Vector2> _points;
    int _group;
};

/**
 * The distance from p to the nearest segment of the polyline (segment i runs from point i - 1
 * to point i; the first is point 0 alone); the first of equal distances wins and its indices
 * go to segmentStart and segmentEnd. -1, with the indices untouched, for no points.
 */
float polylineDistance(const std::vector<tessera::Vector2>& points, const tessera::Vector2& p, int& segmentStart,
                       int& segmentEnd);

/** The distance from p to the segment a-b (to a when they coincide). */
float pointSegmentDistance(const tessera::Vector2& a, const tessera::Vector2& b, const tessera::Vector2& p);
