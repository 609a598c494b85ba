#pragma once

#include "GameScreen.h"
#include "ScreenText.h"
#include "Stopwatch.h"

#include "math/Rectangle.h"

#include <array>
#include <map>
#include <string>
#include <vector>

namespace tessera
{
class AudioSource;
class Scene;
} // namespace tessera

class Bot;
class StaticObject;
class Track;

/** A bot's nearest point of the course. */
struct TrackInfo
{
    Bot* bot = nullptr;
    /** Null when the race has no track. */
    Track* track = nullptr;
    float distance = -1.0f;
    int segmentStart = 0;
    int segmentEnd = 0;
};

/**
 * The screen of one race: the race's scene and map, the player's bot and two computer-driven
 * ones, the course lines highlighted by the player's distance from them, the scenery, a 3-2-1
 * countdown, the race clock and the finishing places.
 */
class LevelBase : public GameScreen
{
public:
    /** The scene whose nodes the race clones for its cars and scenery. */
    static constexpr const char* TEMPLATES_FILE = "res/StaticObjects.scene";
    /** Seconds of countdown before the bots may move. */
    static constexpr int COUNTDOWN_START = 3;
    /** Beyond this distance from the course (tiles) a bot loses its throttle and slows down. */
    static constexpr float OFF_TRACK_DISTANCE = 6.0f;
    /**
     * The longest step (ms) the race advances by: the slowest frame rate its courses are made for.
     * A longer frame is raced as several steps, so that no car is carried through a wall or off
     * its way by one long move.
     */
    static constexpr float MAX_STEP_TIME = 50.0f;
    /** The most steps one frame races: the rest of a longer frame (a stall, a stopped process) is lost. */
    static constexpr int MAX_STEPS = 20;

    /** How a frame's time is raced: `count` steps of `length` ms each. */
    struct Steps
    {
        int count = 1;
        float length = 0.0f;
    };
    /** The frame cut into equal steps of at most MAX_STEP_TIME, MAX_STEPS at most. */
    static Steps stepsOf(float elapsedTime);

    /** The race levelIndex + 1; the countdown clock starts here, before anything is loaded. */
    LevelBase(MainGame* game, int levelIndex);
    /** Lets go of the song and the templates; the screen then deletes the children. */
    ~LevelBase() override;

    /** The race as the game's screen, or null when the screen is something else. */
    static LevelBase* current(MainGame* game);

    /** Loads the scenes, makes the bots, lays out the map, starts the song and the children. */
    void start() override;
    /**
     * Races the frame step by step (stepsOf): each step is the update below, then the driving
     * pass that the drawing makes; the frame's last step leaves that pass to render. Stops once
     * the race is done.
     */
    void update(float elapsedTime) override;
    /** The scene, the last step's driving pass, then the countdown or the race time. */
    void render(float elapsedTime) override;
    /** Stops the race clock and the song. */
    void onFinished() override;

    /** Gives the bot the next place, unless it has one already. */
    void recordFinish(Bot* bot);
    /** The bot's place (1 = first), 0 when it has not finished. */
    int getPlace(const Bot* bot) const;
    const std::map<Bot*, int>& getFinishPlaces() const { return _finishPlaces; }
    int getFinishCount() const { return _finishCount; }

    /** The course area in map tiles. */
    const tessera::Rectangle& getBounds() const { return _bounds; }
    /** The nearest segment of the tracks of group 0 to the bot. */
    TrackInfo nearestTrack(Bot* bot) const;
    /** Shows the tracks of group g only (none for g below 0). */
    void setActiveTrackGroup(int group);
    int getActiveTrackGroup() const { return _activeGroup; }

    /** 3, 2, 1, 0 ("START"), then -1. */
    int getCountdown() const { return _countdown; }
    const Stopwatch& getRaceClock() const { return _raceClock; }
    const Stopwatch& getCountdownClock() const { return _countdownClock; }
    int getLevelIndex() const { return _levelIndex; }

    /** This update's nearest tracks: the player's first, then the computer-driven bots'. */
    const std::vector<TrackInfo>& getTrackInfos() const { return _trackInfos; }
    /** The bot's entry in this update's nearest tracks, or null. */
    const TrackInfo* findTrackInfo(const Bot* bot) const;

    Bot* getPlayer() const { return _player; }
    const std::vector<Bot*>& getComputerBots() const { return _computerBots; }
    const std::vector<StaticObject*>& getStaticObjects() const { return _staticObjects; }
    const std::vector<Track*>& getTrackGroup(int group) const;
    /** The scene the bots' cars and the scenery are cloned from. */
    tessera::Scene* getTemplates() const { return _templates; }

    /** The heads-up lines for a viewport of the given size; valid until the next call. */
    std::vector<ScreenText> hudTexts(float width, float height);

private:
    /** One step: nearest tracks and highlighting, the off-course damping, the countdown, then every child. */
    void updateStep(float stepTime);
    void buildFromMap();
    void placeOnGrid(float x, float y, float angleDegrees);
    void dampOffTrack(const TrackInfo& info);
    void tickCountdown();

    int _finishCount = 0;
    std::map<Bot*, int> _finishPlaces;
    std::vector<TrackInfo> _trackInfos;
    tessera::Rectangle _bounds;
    tessera::AudioSource* _song = nullptr;
    Stopwatch _raceClock;
    Stopwatch _countdownClock;
    int _levelIndex;
    int _activeGroup = 4;
    int _countdown = COUNTDOWN_START;
    tessera::Scene* _templates = nullptr;
    Bot* _player = nullptr;
    std::vector<Bot*> _computerBots;
    std::array<std::vector<Track*>, 5> _trackGroups;
    std::vector<StaticObject*> _staticObjects;
    std::string _timeText;
    std::string _countdownText;
};
