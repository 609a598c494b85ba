/*
 * Builds and runs one race. start loads the template and race scenes, makes the player's bot and
 * two computer-driven bots, then reads the race's TMX map into tracks, a starting grid and
 * scenery, all added as children of the screen. Each frame, update cuts the elapsed time into
 * steps. Per step it measures each bot's distance to the course, damps bots that are off it,
 * highlights a track group by the player's distance, ticks the countdown and updates every child.
 * render draws the scene using the last step's length, then the heads-up text, and recordFinish
 * hands out places in the order it is called.
 */
#include "LevelBase.h"

#include "Bot.h"
#include "MainGame.h"
#include "StaticObject.h"
#include "Track.h"

#include "audio/AudioSource.h"
#include "core/FileSystem.h"
#include "foundation/Logger.h"
#include "math/MathUtil.h"
#include "scene/Node.h"
#include "scene/Scene.h"
#include "tmx/TmxMap.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>

using namespace tessera;

namespace
{

// Reporter names are part of the log format that tests and log readers match, so they are fixed
// text rather than the name of whichever function happens to send the report.
const char* const LEVEL_START_REPORTER = "LevelBase::start";
const char* const LEVEL_BUILD_FROM_MAP_REPORTER = "LevelBase::buildFromMap";

const double COUNTDOWN_TICK = 1000.0;
const char* const LEVEL_SONG_PATH = "res/LevelSong.ogg";
const char* const LEVEL_REPORTER = "LevelBase::LevelBase";

/** "res/L<n>/L<n>" for the race levelIndex + 1. */
std::string raceFileStem(int levelIndex)
{
    // For levelIndex 0 the stem is "res/L1/L1"; start appends ".scene", and buildFromMap prefixes
    // the resource path and appends "Map.tmx".
    const std::string number = std::to_string(levelIndex + 1);
    return "res/L" + number + "/L" + number;
}

/** The angle R of an object's type text: tokens cut at ";", the last "R=" wins, 0 without one. */
float angleOf(const std::string& type)
{
    float angle = 0.0f;
    std::istringstream tokens(type);
    std::string token;
    while (std::getline(tokens, token, ';'))
    {
        const size_t equals = token.find('=');
        if (token.empty() || equals == std::string::npos)
            continue;
        // For "A=1;R=90;R=45" the result is 45. The whole text before "=" is compared, so "RX=5"
        // does not match, and a value strtof cannot read gives 0.
        if (token.compare(0, equals, "R") == 0)
            angle = std::strtof(token.c_str() + equals + 1, nullptr);
    }
    return angle;
}

} // namespace

LevelBase::LevelBase(MainGame* game, int levelIndex) : GameScreen(game), _levelIndex(levelIndex)
{
    // A missing song only silences the race; the audio loader would end the game over it.
    if (FileSystem::fileExists(LEVEL_SONG_PATH))
        _song = AudioSource::create(LEVEL_SONG_PATH);
    else
        Logger::report(Logger::LEVEL_WARN, LEVEL_REPORTER, "Failed to find the race song '%s'; the race stays silent.",
                       LEVEL_SONG_PATH);
    // The song stays null when the file is missing or create gives none, and every later use of
    // _song checks for that.
    if (_song)
        _song->setLooped(true);
    _countdownClock.restart();
}

LevelBase::~LevelBase()
{
    // _templates stays null when start never ran, so both members are checked.
    if (_song)
        _song->release();
    if (_templates)
        _templates->release();
}

LevelBase* LevelBase::current(MainGame* game)
{
    // Null as well when the current screen is not a race.
    return game ? dynamic_cast<LevelBase*>(game->getScreen()) : nullptr;
}

void LevelBase::start()
{
    _templates = Scene::load(TEMPLATES_FILE);
    if (!_templates)
        Logger::fatal(LEVEL_START_REPORTER, "The race's template scene '%s' could not be loaded.", TEMPLATES_FILE);

    // Scene::load resolves the path against the resource path itself.
    const std::string scenePath = raceFileStem(_levelIndex) + ".scene";
    Scene* scene = Scene::load(scenePath.c_str());
    if (!scene)
        Logger::fatal(LEVEL_START_REPORTER, "The race scene '%s' could not be loaded.", scenePath.c_str());
    // setScene adds its own reference, so releasing the one Scene::load handed back leaves the
    // screen as the holder; GameScreen's destructor releases it and clears the game's current
    // scene.
    setScene(scene);
    scene->release();
    _game->setCurrentScene(scene);

    // The bots must exist before buildFromMap, because a START object in the map places them on
    // the grid.
    _player = new Bot(_game, Bot::PLAYER);
    addChild(_player);
    for (int kind : {Bot::RED, Bot::BLUE})
    {
        Bot* bot = new Bot(_game, kind);
        _computerBots.push_back(bot);
        addChild(bot);
    }

    buildFromMap();

    if (_song)
        _song->play();

    // Added after the map, so the sky comes after the tracks and scenery in every child loop.
    addChild(new StaticObject(_game, "Sky", Vector2::zero(), 0.0f, false));

    // Starts every child, including all the ones added above.
    GameScreen::start();
}

void LevelBase::buildFromMap()
{
    const std::string mapPath = FileSystem::getResourcePath() + raceFileStem(_levelIndex) + "Map.tmx";
    TmxMap map;
    map.parseFile(mapPath);
    if (map.hasError())
        Logger::fatal(LEVEL_BUILD_FROM_MAP_REPORTER, "The race map '%s' could not be read: %s", mapPath.c_str(),
                      map.getErrorText().c_str());
    const int width = map.getWidth();
    const int height = map.getHeight();
    const int tileWidth = map.getTileWidth();
    const int tileHeight = map.getTileHeight();
    // With a 41 x 30 map, hw is 20 and hh is 15, so the bounds run from -20 to 21 across and from
    // -15 to 15 down, with the map's middle at 0.
    const int hw = width / 2;
    const int hh = height / 2;
    _bounds = Rectangle(static_cast<float>(-hw), static_cast<float>(-hh), static_cast<float>(width),
                        static_cast<float>(height));

    // Positions are divided by the tile size: a map without one has no course to place.
    if (tileWidth <= 0 || tileHeight <= 0)
        Logger::fatal(LEVEL_BUILD_FROM_MAP_REPORTER, "The race map '%s' has a tile size of %d x %d.", mapPath.c_str(),
                      tileWidth, tileHeight);
    if (map.getObjectGroups().empty())
        Logger::fatal(LEVEL_BUILD_FROM_MAP_REPORTER, "The race map '%s' has no object group.", mapPath.c_str());
    // Only the first object group is read; the others are ignored.
    const std::vector<TmxObject>& objects = map.getObjectGroups().front().objects;
    if (std::none_of(objects.begin(), objects.end(),
                     [](const TmxObject& object) { return object.polyline != nullptr; }))
        Logger::fatal(LEVEL_BUILD_FROM_MAP_REPORTER, "The race map '%s' has no polyline in its first object group.",
                      mapPath.c_str());

    bool hasTrack = false;
    // Object positions are divided by the tile size and shifted by half the map into the same
    // centred tile units as _bounds; polyline points are relative to their object, so the object's
    // offset is added to each.
    for (const TmxObject& object : objects)
    {
        // In 64 bits: a map's coordinates are outside input and may sit near the ends of int.
        const long long ox = object.x / tileWidth - static_cast<long long>(hw);
        const long long oy = object.y / tileHeight - static_cast<long long>(hh);
        if (object.polyline)
        {
            std::vector<Vector2> points;
            points.reserve(object.polyline->size());
            for (const TmxPoint& p : *object.polyline)
                points.emplace_back(static_cast<float>(p.x / tileWidth + ox),
                                    static_cast<float>(p.y / tileHeight + oy));
            // Each polyline becomes one Track per group, all sharing the same points;
            // setActiveTrackGroup enables one group at a time, and nearestTrack measures only
            // group 0.
            for (int group = 0; group < Track::GROUP_COUNT; ++group)
            {
                Track* track = new Track(_game, points, group);
                _trackGroups[static_cast<size_t>(group)].push_back(track);
                addChild(track);
            }
            // A polyline without points still adds tracks but does not count as a course.
            hasTrack = hasTrack || !points.empty();
            continue;
        }
        const float angle = angleOf(object.type);
        // Every START object moves and turns the bots again; any other name becomes scenery, with
        // true passed as the last StaticObject argument only for WIND.
        if (object.name == "START")
            placeOnGrid(static_cast<float>(ox), static_cast<float>(oy), angle);
        else
        {
            auto* decoration =
                new StaticObject(_game, object.name, Vector2(static_cast<float>(ox), static_cast<float>(oy)), angle,
                                 object.name == "WIND");
            _staticObjects.push_back(decoration);
            addChild(decoration);
        }
    }
    if (!hasTrack)
        TESSERA_WARN("The race map '%s' has no course line; the computer-driven bots have nothing to follow.",
                     mapPath.c_str());
}

void LevelBase::placeOnGrid(float x, float y, float angleDegrees)
{
    std::vector<Bot*> bots;
    if (_player)
        bots.push_back(_player);
    bots.insert(bots.end(), _computerBots.begin(), _computerBots.end());
    // With the player and two computer bots, size 3 gives 3 / 2 = 1, so x moves left by 1.5. The
    // bots then land at x-1.5, x+1.5 and x+4.5 from the START point, the first on its row and the
    // other two 3 further along y.
    x -= static_cast<float>(bots.size() / 2) * 1.5f;
    const float angle = degreesToRadians(angleDegrees);
    for (size_t i = 0; i < bots.size(); ++i)
    {
        bots[i]->setPosition(Vector2(x, y));
        bots[i]->turnBy(angle);
        x += 3.0f;
        if (i % 2 == 0)
            y += 3.0f;
    }
}

LevelBase::Steps LevelBase::stepsOf(float elapsedTime)
{
    Steps steps;
    steps.length = elapsedTime;
    // Also a frame of no time, of negative time or of NaN is one step, as it has always been.
    if (!(elapsedTime > MAX_STEP_TIME))
        return steps;
    // 120 ms gives ceil(2.4) = 3 steps of 40 ms; 1000 ms or more gives 20 steps of 50 ms, so a
    // 1500 ms frame races only 1000 ms.
    if (elapsedTime >= MAX_STEP_TIME * static_cast<float>(MAX_STEPS))
    {
        steps.count = MAX_STEPS;
        steps.length = MAX_STEP_TIME;
        return steps;
    }
    steps.count = static_cast<int>(std::ceil(elapsedTime / MAX_STEP_TIME));
    steps.length = elapsedTime / static_cast<float>(steps.count);
    return steps;
}

void LevelBase::update(float elapsedTime)
{
    const Steps steps = stepsOf(elapsedTime);
    // A finished race is not raced further.
    for (int step = 1;; ++step)
    {
        // Every frame races at least this one step. Children are updated twice per step: inside
        // updateStep, and in the driving pass, which for the last step render makes through
        // GameScreen::render after drawing.
        updateStep(steps.length);
        if (step == steps.count || isDone())
            return;
        // The driving pass that drawing the scene makes, here for each step but the last; render
        // makes the last one's.
        if (getScene())
            GameScreen::update(steps.length);
        // Without a scene, GameScreen::render returns before updating children, so the driving
        // pass above is skipped to match.
        if (isDone())
            return;
    }
}

void LevelBase::updateStep(float stepTime)
{
    // Cleared each step, so findTrackInfo only sees this step's entries, and pointers into the
    // vector last only until the next step.
    _trackInfos.clear();
    if (_player)
    {
        const TrackInfo info = nearestTrack(_player);
        _trackInfos.push_back(info);
        dampOffTrack(info);
        // Far off a huge map (or lost in NaN) the value leaves the range of int; every negative
        // group shows none.
        const float value = 4.0f - info.distance * 4.0f / 6.0f + 1.0f;
        // value is 5 minus two thirds of the distance, and the cast truncates toward zero.
        // Distance 3 gives group 3, 7.5 gives 0, 8.25 gives -0.5 and so still 0, and 9 or more
        // enables no group. NaN fails the comparison and takes -1e9. With no track, distance -1
        // gives 5.67, which is clamped to the top group.
        int group = static_cast<int>(value >= -1.0e9f ? value : -1.0e9f);
        if (group >= Track::GROUP_COUNT)
            group = Track::GROUP_COUNT - 1;
        setActiveTrackGroup(group);
    }
    // Computer bots are measured and damped, but they do not change the highlighted group.
    for (Bot* bot : _computerBots)
    {
        const TrackInfo info = nearestTrack(bot);
        _trackInfos.push_back(info);
        dampOffTrack(info);
    }
    tickCountdown();
    GameScreen::update(stepTime);
}

void LevelBase::dampOffTrack(const TrackInfo& info)
{
    // A distance of -1, which is what a bot gets when there are no tracks, never damps.
    if (info.distance <= OFF_TRACK_DISTANCE)
        return;
    info.bot->setThrottle(0.0f);
    info.bot->setAcceleration(Vector2::zero());
    // A tenth of the speed is lost each step off the course, so a bot eight steps off keeps 0.9^8,
    // about 0.43, of it.
    info.bot->setVelocity(info.bot->getVelocity() * 0.9f);
}

void LevelBase::setActiveTrackGroup(int group)
{
    // Any group outside 0 to GROUP_COUNT - 1, such as a negative one, disables every track.
    _activeGroup = group;
    for (int i = 0; i < Track::GROUP_COUNT; ++i)
    {
        for (Track* track : _trackGroups[static_cast<size_t>(i)])
            track->setEnabled(i == group);
    }
}

const std::vector<Track*>& LevelBase::getTrackGroup(int group) const
{
    // A static empty vector, so the returned reference stays valid for out-of-range groups.
    static const std::vector<Track*> none;
    if (group < 0 || group >= Track::GROUP_COUNT)
        return none;
    return _trackGroups[static_cast<size_t>(group)];
}

TrackInfo LevelBase::nearestTrack(Bot* bot) const
{
    TrackInfo best;
    best.bot = bot;
    // Ties keep the earlier track. When no track gives a non-negative distance, best keeps
    // distance -1 and a null track.
    for (Track* track : _trackGroups[0])
    {
        int start = 0;
        int end = 0;
        const float d = polylineDistance(track->getPoints(), bot->getPosition(), start, end);
        // An empty polyline has no distance to offer.
        if (d < 0.0f)
            continue;
        if (best.distance < 0.0f || d < best.distance)
        {
            best.track = track;
            best.distance = d;
            best.segmentStart = start;
            best.segmentEnd = end;
        }
    }
    return best;
}

const TrackInfo* LevelBase::findTrackInfo(const Bot* bot) const
{
    for (const TrackInfo& info : _trackInfos)
    {
        // Returns a pointer into _trackInfos, valid until the next step clears it.
        if (info.bot == bot)
            return &info;
    }
    return nullptr;
}

void LevelBase::tickCountdown()
{
    // Checked once per step, so the count drops at most once per step, and restarting drops any
    // time beyond the second. From 3 it reaches 0 after three ticks, restarting the race clock,
    // then -1 one tick later, after which this check returns at once.
    if (_countdown < 0 || _countdownClock.elapsed() < COUNTDOWN_TICK)
        return;
    --_countdown;
    _countdownClock.restart();
    if (_countdown <= 0)
    {
        _raceClock.restart();
    }
}

void LevelBase::recordFinish(Bot* bot)
{
    // A bot recorded again keeps its first place; the first bot recorded gets 1, the next 2.
    if (_finishPlaces.count(bot) != 0)
        return;
    _finishPlaces[bot] = ++_finishCount;
}

int LevelBase::getPlace(const Bot* bot) const
{
    // The map's key is a non-const pointer; find does not change the bot.
    const auto place = _finishPlaces.find(const_cast<Bot*>(bot));
    return place == _finishPlaces.end() ? 0 : place->second;
}

void LevelBase::onFinished()
{
    _raceClock.stop();
    if (_song)
        _song->stop();
}

void LevelBase::render(float elapsedTime)
{
    // The step length, not the frame time, goes to GameScreen::render, so its driving pass matches
    // the steps update raced: a 120 ms frame passes 40.
    GameScreen::render(stepsOf(elapsedTime).length);
    const Rectangle& viewport = _game->getViewport();
    drawScreenTexts(_game, hudTexts(viewport.width, viewport.height));
}

std::vector<ScreenText> LevelBase::hudTexts(float w, float h)
{
    std::vector<ScreenText> lines;
    const double wide = w;
    // For a 1000 x 700 viewport, y is 350 - 100 = 250, size is 100, the countdown digit's x is 454
    // and START's x is 270.
    const int y = static_cast<int>(h * 0.5f - h / 7.0f);
    const auto size = static_cast<unsigned int>(w / 10.0f);
    if (_countdown <= 0)
    {
        std::ostringstream time;
        time << "TIME: " << _raceClock.elapsed();
        // The returned lines point into _timeText and _countdownText, which is why those are
        // members rewritten on each call.
        _timeText = time.str();
        lines.push_back({_timeText.c_str(), 10, 10, 40, 0xFF00FFFF});
    }
    if (_countdown > 0)
    {
        _countdownText = std::to_string(_countdown);
        lines.push_back({_countdownText.c_str(), static_cast<int>(wide / 2.2), y, size, 0xFF0000FF});
    }
    // At 0 both the time and START show; at -1 only the time.
    if (_countdown == 0)
        lines.push_back({"START", static_cast<int>(wide / 3.7), y, size, 0xFF0000FF});
    return lines;
}
