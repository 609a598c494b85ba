#pragma once

#include "AnyInputScreen.h"
#include "ScreenText.h"

#include <vector>

namespace tessera
{
class AudioSource;
}

/** The title screen, with its looping song; any input after half a second starts the race. */
class MainMenu : public AnyInputScreen
{
public:
    explicit MainMenu(MainGame* game);
    ~MainMenu() override;

    /** Starts the children and the stopwatch, and plays the song. */
    void start() override;
    void render(float elapsedTime) override;
    /** Stops the song. */
    void onFinished() override;

    /** The title's lines for a viewport of the given size. */
    std::vector<ScreenText> texts(float width, float height) const;

    tessera::AudioSource* getSong() const { return _song; }

private:
    tessera::AudioSource* _song;
};
