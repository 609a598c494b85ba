/*
 * Checks the text lines that the menu, win and lost screens lay out for a given viewport,
 * comparing their text, position, size and colour with fixed expectations. Each screen's
 * ScreenText list is reduced to Line values by lines(), so whole vectors can be compared with
 * EXPECT_EQ, and PrintTo makes a mismatch readable.
 */
#include "GameFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tessera;

namespace
{

// Keeps the fields of a ScreenText that are compared, so that two lists compare line by line and
// in order.
struct Line
{
    std::string text;
    int x, y;
    unsigned int size;
    // Packed as 0xRRGGBBAA, with alpha in the low byte.
    unsigned int color;

    bool operator==(const Line& o) const
    {
        return text == o.text && x == o.x && y == o.y && size == o.size && color == o.color;
    }
};

// gtest finds this through argument-dependent lookup and uses it to print a Line in a failure
// message, with the colour shown in hex.
void PrintTo(const Line& l, std::ostream* os)
{
    *os << "\"" << l.text << "\" at (" << l.x << ", " << l.y << ") size " << l.size << " colour 0x" << std::hex
        << l.color << std::dec;
}

// Copies the lines in the screen's order, so an expectation must list them in the order the screen
// returns them.
std::vector<Line> lines(const std::vector<ScreenText>& texts)
{
    std::vector<Line> result;
    for (const ScreenText& t : texts)
        result.push_back({t.text, t.x, t.y, t.size, t.color});
    return result;
}

class ScreenTextTest : public test::StartedGameTest
{
};

TEST_F(ScreenTextTest, LinesAtA1024By768Viewport)
{
    MainMenu menu(&game);
    const std::vector<Line> menuLines = {{"MARROWIND", 146, 128, 46, 0xFF00FFFF},
                                         {"SKIDDER", 128, 192, 170, 0xFF00FFFF},
                                         {"USE ARROW KEYS", 256, 480, 40, 0x800080FF},
                                         {"MADE WITH TESSERA", 284, 640, 20, 0x00C0C0FF}};
    // The menu at 1024 x 768 gives the reference layout that the 640 x 480 case scales down.
    EXPECT_EQ(lines(menu.texts(1024, 768)), menuLines);

    const std::vector<Line> gameWon = {{"YOU WON THIS GAME.", 102, 307, 56, 0xFF00FFFF},
                                       {"PRESS ANY KEY", 365, 422, 25, 0xFF00FFFF}};
    EXPECT_EQ(lines(WinScreen(&game, true).texts(1024, 768)), gameWon);

    const std::vector<Line> raceWon = {{"YOU WON THIS RACE.", 170, 307, 51, 0x00FFFFFF},
                                       {"PRESS ANY KEY", 365, 422, 25, 0x00C0C0FF}};
    EXPECT_EQ(lines(WinScreen(&game, false).texts(1024, 768)), raceWon);

    const std::vector<Line> lost = {{"FAIL: YOU LOSE.", 292, 307, 40, 0xFF0000FF},
                                    {"PRESS ANY KEY", 365, 422, 25, 0xFF0000FF}};
    EXPECT_EQ(lines(LostScreen(&game).texts(1024, 768)), lost);
}

TEST_F(ScreenTextTest, PositionsAndSizesFollowTheViewportAndTruncate)
{
    // 640 x 480: W / 7 = 91.4, H / 20 + H / 2 = 264, W / 2.8 = 228.6, W / 3.5 = 182.9, W / 22 = 29.1.
    MainMenu menu(&game);
    const std::vector<Line> menuLines = {{"MARROWIND", 91, 80, 29, 0xFF00FFFF},
                                         {"SKIDDER", 80, 120, 106, 0xFF00FFFF},
                                         {"USE ARROW KEYS", 160, 300, 25, 0x800080FF},
                                         {"MADE WITH TESSERA", 177, 400, 12, 0x00C0C0FF}};
    EXPECT_EQ(lines(menu.texts(640, 480)), menuLines);
    // The values truncate rather than round: W / 3.5 = 182.9 gives x 182, and W / 2.8 = 228.6
    // gives 228.
    const std::vector<Line> lost = {{"FAIL: YOU LOSE.", 182, 192, 25, 0xFF0000FF},
                                    {"PRESS ANY KEY", 228, 264, 16, 0xFF0000FF}};
    EXPECT_EQ(lines(LostScreen(&game).texts(640, 480)), lost);
    // A viewport too small for any size draws at size 0 (the font's own size) at the origin.
    for (const Line& line : lines(WinScreen(&game, false).texts(0, 0)))
    {
        EXPECT_EQ(line.x, 0);
        EXPECT_EQ(line.y, 0);
        EXPECT_EQ(line.size, 0u);
    }
}

} // namespace
