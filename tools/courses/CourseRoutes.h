#pragma once

#include "courses/Plane.h"

#include <vector>

namespace tessera
{
namespace courses
{

/** A box on the map: its centre, half its size along its own x and y, and its turn in degrees. */
struct MapBox
{
    Point centre;
    Point half;
    double degrees = 0;
};

/** What a route from the grid to the gate has to go by, in tiles, as the race reads a map. */
struct RouteMap
{
    /** The map's size; the race's bounds run from -(size / 2) (integer division) over the size. */
    int width = 0;
    int height = 0;
    /** The course line: within 6 tiles of it a car keeps its speed, beyond it crawls. */
    std::vector<Point> line;
    /** Where the player's car stands on the grid. */
    Point grid;
    /** The finish: touching it ends the race. */
    MapBox gate;
    /** Everything else a car cannot drive through. */
    std::vector<MapBox> scenery;
};

/** The quickest times from the grid to the gate, in seconds; -1 where there is no such route. */
struct RouteTimes
{
    /** Keeping within 6 tiles of the line all the way: the lap. */
    double lap = -1;
    /** Anywhere on the map. */
    double fastest = -1;
};

/**
 * How fast the player's car goes, in tiles a second, at full throttle: near the line, or beyond 6
 * tiles from it, where the race slows it by a tenth every frame, at the given frame rate. The race
 * takes two driving steps a frame, each as long as the frame, so a car covers twice the distance
 * its velocity gives; the crawl is fastest at the lowest frame rate.
 */
double topSpeed();
double crawlSpeed(int framesPerSecond);

/**
 * The quickest routes from the grid to the gate that touch no scenery and stay within the map,
 * driven at top speed within 6 tiles of the line and at the crawl of 60 frames a second beyond:
 * a search over the map in cells of half a tile. A car measures 1.4 tiles across: its centre
 * passes a piece of scenery 0.7 tiles off, and it reaches the gate as its box (1.31 tiles from its
 * centre at most) meets the gate's. A lap no quicker than the fastest route means no way round
 * the scenery beats driving the course.
 */
RouteTimes routeTimes(const RouteMap& map);

} // namespace courses
} // namespace tessera
