#pragma once

#include "GameFixture.h"

#include "Bot.h"
#include "LevelBase.h"
#include "StaticObject.h"
#include "Track.h"

#include "support/GLContext.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace tessera
{
namespace test
{

/** A map object at a tile of a 41 x 31 map of 32-pixel tiles (tile (0, 0) is the map's centre). */
inline std::string mapObject(const std::string& name, const std::string& type, int tileX, int tileY,
                             const std::string& polyline = "")
{
    std::string text = "  <object name=\"" + name + "\"";
    if (!type.empty())
        text += " type=\"" + type + "\"";
    text += " x=\"" + std::to_string((tileX + 20) * 32) + "\" y=\"" + std::to_string((tileY + 15) * 32) + "\"";
    if (polyline.empty())
        return text + "/>\n";
    return text + ">\n   <polyline points=\"" + polyline + "\"/>\n  </object>\n";
}

/** A 41 x 31 map (bounds (-20, -15, 41, 31)) whose first object group holds the objects. */
inline std::string testMap(const std::string& objects)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<map version=\"1.0\" orientation=\"orthogonal\" width=\"41\" height=\"31\" tilewidth=\"32\" "
           "tileheight=\"32\">\n"
           " <objectgroup name=\"Course\">\n" +
           objects + " </objectgroup>\n</map>\n";
}

/**
 * A straight course line from (0, 10) up to (0, -10), the grid at (0, 8) turned as `start` says,
 * the finish "WIND" at (0, -12), an obstacle named "Wind" at (10, 0) and a rock at (-10, 0).
 */
inline std::string straightCourse(const std::string& start = "R=0")
{
    return testMap(mapObject("Line", "", 0, 10, "0,0 0,-640") + mapObject("START", start, 0, 8) +
                   mapObject("WIND", "R=0", 0, -12) + mapObject("Wind", "R=0", 10, 0) +
                   mapObject("Rock", "R=0", -10, 0));
}

/** Lets the countdown run out (four ticks of a second), the race clock then at 0. */
inline void endCountdown(LevelBase* level, ControllableClock& clock)
{
    for (int i = 0; i < 4; ++i)
    {
        clock.advance(1000);
        level->update(0);
    }
}

/**
 * One frame of the race without drawing: the level's update and the render's second pass, which
 * drives by the frame's last step.
 */
inline void stepRace(LevelBase* level, ControllableClock& clock, float elapsed)
{
    clock.advance(elapsed);
    level->update(elapsed);
    const float step = LevelBase::stepsOf(elapsed).length;
    for (size_t i = 0; i < level->getChildren().size(); ++i)
        level->getChildren()[i]->update(step);
}

/**
 * The game in the test window with a race folder of its own: the source tree's models, shaders,
 * materials and collision definitions, a template scene whose "Wind" is a boulder, an empty race
 * scene, short songs, and the race 1 map the test writes. The engine runs; no frame has run.
 */
class RaceTest : public GLTest
{
protected:
    TempFolder files;
    ControllableClock clock;
    MainGame game;

    void SetUp() override
    {
        GLTest::SetUp();
        const std::filesystem::path from = std::filesystem::path(sourceDir()) / "res";
        const std::filesystem::path to = std::filesystem::path(files.path()) / "res";
        std::filesystem::create_directories(to);
        for (const char* name : {"models", "shaders", "Collisions.physics", "Materials.material", "Font.qmf"})
            std::filesystem::create_symlink(from / name, to / name);
        files.writeBytes("res/LevelSong.ogg", shortSong());
        files.writeBytes("res/MenuSong.ogg", shortSong());
        std::string templates = "scene StaticObjects\n{\n";
        const char* nodes[][3] = {{"BotRed", "Cars", "BotRed"},    {"BotBlue", "Cars", "BotBlue"},
                                  {"Rock", "Decorations", "Rock"}, {"Wind", "Decorations", "Boulder"},
                                  {"WIND", "Decorations", "WIND"}, {"Sky", "Sky", "Sky"}};
        for (const auto& node : nodes)
            templates += std::string("    node ") + node[0] + "\n    {\n        url = res/models/" + node[1] + ".qmf#" +
                         node[2] + "\n    }\n";
        files.write("res/StaticObjects.scene", templates + "}\n");
        files.write("res/L1/L1.scene", "scene L1\n{\n    ambientColor = 0.4, 0.4, 0.4\n}\n");
        ASSERT_EQ(game.run(), 0);
    }

    void TearDown() override { game.shutdown(); }

    static void press(Keyboard::Key key) { Platform::keyEventInternal(Keyboard::KEY_PRESS, key); }
    static void release(Keyboard::Key key) { Platform::keyEventInternal(Keyboard::KEY_RELEASE, key); }

    /** Writes the race 1 map and starts the race as the game's screen. */
    LevelBase* startRace(const std::string& map)
    {
        files.write("res/L1/L1Map.tmx", map);
        game.switchToState(MainGame::RACE);
        return LevelBase::current(&game);
    }
};

} // namespace test
} // namespace tessera
