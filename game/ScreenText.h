#pragma once

#include <vector>

class MainGame;

/** One line of a screen's text, in viewport pixels (top left, y downwards). */
struct ScreenText
{
    const char* text;
    int x;
    int y;
    unsigned int size;
    /** 0xRRGGBBAA. */
    unsigned int color;
};

/**
 * Draws the lines with the game's font and finishes the font, so they reach the screen. A game
 * without its font (before it starts or after it ends) draws no text.
 */
void drawScreenTexts(MainGame* game, const std::vector<ScreenText>& texts);
