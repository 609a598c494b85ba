#pragma once

#include "VisualComponent.h"

#include "math/Vector2.h"

#include <string>

/**
 * Scenery, an obstacle, the finish or the sky: a clone of the template node of its name, placed
 * and turned on the map, with a collision object of its own.
 */
class StaticObject : public VisualComponent
{
public:
    /**
     * Clones the race's template node `name` to (position, the template's z), turned by angle
     * degrees about Z. A finish takes the collision definition of its own name, everything else
     * the scenery's "Mesh". A name the templates lack leaves the object without a node.
     */
    StaticObject(MainGame* game, const std::string& name, const tessera::Vector2& position, float angle, bool finish);

    void update(float elapsedTime) override;

    /** Where the map placed it, in tiles, and its turn in degrees. */
    const tessera::Vector2& getMapPosition() const { return _mapPosition; }
    float getAngle() const { return _angle; }

private:
    tessera::Vector2 _mapPosition;
    float _angle;
};
