#include "courses/CourseRoutes.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <queue>
#include <utility>

namespace tessera
{
namespace courses
{

namespace
{

/** The side of a search cell, in tiles: a barrier (0.44 thick) and the room round it span three. */
const double CELL = 0.5;
/** Half the car's width: its centre comes no nearer to what it passes. */
const double CAR_HALF_WIDTH = 0.7;
/** Half the car's diagonal: no point of the car lies further from its centre. */
const double CAR_REACH = 1.31;
/** Within this distance of the line the race lets a car keep its speed. */
const double BAND = 6.0;
/** The player's full throttle, its engine's power and the drag, as the driving step has them. */
const double THROTTLE = 0.9;
const double POWER = 7.0;
const double DRAG = 0.2;

/** Distance from a point to a box (0 inside it). */
double boxDistance(const MapBox& box, Point p)
{
    const double a = box.degrees * 3.14159265358979323846 / 180;
    const Point d = p - box.centre;
    const double along = std::fabs(d.x * std::cos(a) + d.y * std::sin(a)) - box.half.x;
    const double across = std::fabs(-d.x * std::sin(a) + d.y * std::cos(a)) - box.half.y;
    return std::hypot(std::max(0.0, along), std::max(0.0, across));
}

} // namespace

double crawlSpeed(int framesPerSecond)
{
    const double dt = 1.0 / framesPerSecond;
    double velocity = 0;
    double covered = 0;
    const int frames = framesPerSecond * 60;
    for (int frame = 0; frame < frames; ++frame)
    {
        velocity *= 0.9;
        covered = 0;
        for (int step = 0; step < 2; ++step)
        {
            velocity += -velocity * DRAG * dt + THROTTLE * POWER * dt;
            covered += velocity * dt;
        }
    }
    return covered * framesPerSecond;
}

namespace
{

class CellMap
{
public:
    explicit CellMap(const RouteMap& map)
        : _columns(static_cast<int>(std::lround(map.width / CELL))),
          _rows(static_cast<int>(std::lround(map.height / CELL))), _left(-(map.width / 2)), _top(-(map.height / 2)),
          _blocked(cells()), _band(cells()), _gate(cells())
    {
        for (const MapBox& box : map.scenery)
            mark(box, CAR_HALF_WIDTH, _blocked);
        mark(map.gate, CAR_REACH, _gate);
        for (std::size_t i = 1; i < map.line.size(); ++i)
            markBand(map.line[i - 1], map.line[i]);
        if (map.line.size() == 1)
            markBand(map.line[0], map.line[0]);
    }

    /**
     * Seconds from the grid to the first cell that touches the gate, -1 when none is reached, and
     * (when asked for) the centres of the cells the route passes, from the grid on.
     */
    double quickest(Point grid, bool keepToTheBand, double road, double crawl, std::vector<Point>* route) const
    {
        const int startColumn = static_cast<int>(std::floor((grid.x - _left) / CELL));
        const int startRow = static_cast<int>(std::floor((grid.y - _top) / CELL));
        if (!inside(startColumn, startRow) || _blocked[index(startColumn, startRow)])
            return -1;
        const auto secondsPerTile = [&](std::size_t cell) { return _band[cell] ? 1 / road : 1 / crawl; };
        const auto passable = [&](int column, int row) {
            return inside(column, row) && !_blocked[index(column, row)] &&
                   (!keepToTheBand || _band[index(column, row)]);
        };
        std::vector<double> best(cells(), std::numeric_limits<double>::infinity());
        std::vector<std::size_t> previous(cells(), cells());
        using Entry = std::pair<double, std::size_t>;
        std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> open;
        best[index(startColumn, startRow)] = 0;
        open.push({0, index(startColumn, startRow)});
        // The eight neighbours and the eight a knight's move away, so that routes may run at any
        // of sixteen headings.
        static const int moves[16][2] = {{1, 0}, {-1, 0}, {0, 1},  {0, -1},  {1, 1}, {1, -1}, {-1, 1}, {-1, -1},
                                         {2, 1}, {2, -1}, {-2, 1}, {-2, -1}, {1, 2}, {1, -2}, {-1, 2}, {-1, -2}};
        while (!open.empty())
        {
            const auto [seconds, cell] = open.top();
            open.pop();
            if (seconds > best[cell])
                continue;
            if (_gate[cell])
            {
                if (route)
                    *route = routeTo(cell, previous);
                return seconds;
            }
            const int column = static_cast<int>(cell % static_cast<std::size_t>(_columns));
            const int row = static_cast<int>(cell / static_cast<std::size_t>(_columns));
            for (const auto& move : moves)
            {
                const int c = column + move[0];
                const int r = row + move[1];
                if (!passable(c, r))
                    continue;
                const std::size_t next = index(c, r);
                // A knight's move passes over the two cells beside its middle: they must be free
                // too, and count for its speed as much as its ends.
                std::size_t passed[2] = {cell, next};
                if (std::abs(move[0]) == 2 || std::abs(move[1]) == 2)
                {
                    const int side[2][2] = {
                        {std::abs(move[0]) == 2 ? move[0] / 2 : 0, std::abs(move[1]) == 2 ? move[1] / 2 : 0},
                        {std::abs(move[0]) == 2 ? move[0] / 2 : move[0],
                         std::abs(move[1]) == 2 ? move[1] / 2 : move[1]}};
                    if (!passable(column + side[0][0], row + side[0][1]) ||
                        !passable(column + side[1][0], row + side[1][1]))
                        continue;
                    passed[0] = index(column + side[0][0], row + side[0][1]);
                    passed[1] = index(column + side[1][0], row + side[1][1]);
                }
                const double tiles = CELL * std::hypot(move[0], move[1]);
                const double arrival = seconds + tiles *
                                                     (secondsPerTile(cell) + secondsPerTile(next) +
                                                      secondsPerTile(passed[0]) + secondsPerTile(passed[1])) /
                                                     4;
                if (arrival < best[next])
                {
                    best[next] = arrival;
                    previous[next] = cell;
                    open.push({arrival, next});
                }
            }
        }
        return -1;
    }

private:
    /** The centres of the cells from the start to this one, each cell's predecessor given. */
    std::vector<Point> routeTo(std::size_t cell, const std::vector<std::size_t>& previous) const
    {
        std::vector<Point> route;
        for (std::size_t at = cell; at != cells(); at = previous[at])
            route.push_back(centre(static_cast<int>(at % static_cast<std::size_t>(_columns)),
                                   static_cast<int>(at / static_cast<std::size_t>(_columns))));
        std::reverse(route.begin(), route.end());
        return route;
    }

    std::size_t cells() const { return static_cast<std::size_t>(_columns) * static_cast<std::size_t>(_rows); }
    bool inside(int column, int row) const { return column >= 0 && row >= 0 && column < _columns && row < _rows; }
    std::size_t index(int column, int row) const
    {
        return static_cast<std::size_t>(row) * static_cast<std::size_t>(_columns) + static_cast<std::size_t>(column);
    }
    Point centre(int column, int row) const { return {_left + (column + 0.5) * CELL, _top + (row + 0.5) * CELL}; }

    /** Calls back with every cell whose centre lies in the square about a point. */
    void around(Point at, double reach, const std::function<void(int, int)>& each) const
    {
        const int c0 = std::max(0, static_cast<int>(std::floor((at.x - reach - _left) / CELL)));
        const int c1 = std::min(_columns - 1, static_cast<int>(std::ceil((at.x + reach - _left) / CELL)));
        const int r0 = std::max(0, static_cast<int>(std::floor((at.y - reach - _top) / CELL)));
        const int r1 = std::min(_rows - 1, static_cast<int>(std::ceil((at.y + reach - _top) / CELL)));
        for (int r = r0; r <= r1; ++r)
            for (int c = c0; c <= c1; ++c)
                each(c, r);
    }

    void mark(const MapBox& box, double margin, std::vector<bool>& cells) const
    {
        around(box.centre, std::hypot(box.half.x, box.half.y) + margin + CELL,
               [&](int c, int r)
               {
                   if (boxDistance(box, centre(c, r)) <= margin)
                       cells[index(c, r)] = true;
               });
    }

    void markBand(Point a, Point b)
    {
        around((a + b) * 0.5, length(b - a) / 2 + BAND + CELL,
               [&](int c, int r)
               {
                   if (segmentDistance(a, b, centre(c, r)) <= BAND)
                       _band[index(c, r)] = true;
               });
    }

    int _columns;
    int _rows;
    double _left;
    double _top;
    std::vector<bool> _blocked;
    std::vector<bool> _band;
    std::vector<bool> _gate;
};

} // namespace

RouteTimes routeTimes(const RouteMap& map)
{
    if (map.width <= 0 || map.height <= 0 || map.line.empty() || !(map.roadSpeed > 0))
        return {};
    const CellMap cells(map);
    const double crawl = crawlSpeed(SLOWEST_FRAMES_PER_SECOND);
    RouteTimes times;
    times.lap = cells.quickest(map.grid, true, map.roadSpeed, crawl, nullptr);
    times.fastest = cells.quickest(map.grid, false, map.roadSpeed, crawl, &times.fastestRoute);
    return times;
}

} // namespace courses
} // namespace tessera
