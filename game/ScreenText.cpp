#include "ScreenText.h"

#include "MainGame.h"

#include "graphics/Font.h"
#include "math/Vector4.h"

using namespace tessera;

// Draws every line first and calls finish once at the end. Without a font, nothing is drawn or
// finished.
void drawScreenTexts(MainGame* game, const std::vector<ScreenText>& texts)
{
    Font* font = game->getFont();
    if (!font)
        return;
    for (const ScreenText& line : texts)
        font->drawText(line.text, line.x, line.y, Vector4::fromColor(line.color), line.size);
    font->finish();
}
