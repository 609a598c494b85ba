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
    /**
     * How fast a car drives the course, in tiles a second: the red bot's average over its lap
     * (the lap's length over its lap time), slowed in the bends as a driver is, not its top speed.
     */
    double roadSpeed = 0;
};

/** The quickest times from the grid to the gate, in seconds; -1 where there is no such route. */
struct RouteTimes
{
    /** Keeping within 6 tiles of the line all the way: the lap. */
    double lap = -1;
    /** Anywhere on the map. */
    double fastest = -1;
    /** Where the fastest runs, from the grid to the gate. */
    std::vector<Point> fastestRoute;
};

/**
 * How fast the player's car goes, in tiles a second, at full throttle beyond 6 tiles from the
 * line, where the race slows it by a tenth every update, at the given frame rate. The race takes
 * two driving steps a frame, each as long as the frame, so a car covers twice the distance its
 * velocity gives; the fewer the frames a second, the faster the crawl.
 */
double crawlSpeed(int framesPerSecond);

/** The lowest frame rate a player may have, whose crawl off the course is the fastest (10.4 tiles a second). */
const int SLOWEST_FRAMES_PER_SECOND = 20;

/**
 * The quickest routes from the grid to the gate that touch no scenery and stay within the map,
 * driven at the map's road speed within 6 tiles of the line and beyond at the crawl of the
 * slowest frame rate: a search over the map in cells of half a tile (none without a road speed).
 * A car measures 1.4 tiles across: its centre passes a piece of scenery 0.7 tiles off, and it
 * reaches the gate as its box (1.31 tiles from its centre at most) meets the gate's. A lap no
 * quicker than the fastest route means no way round the scenery beats driving the course.
 */
RouteTimes routeTimes(const RouteMap& map);

} // namespace courses
} // namespace tessera
