// Form files of any shape through the form reader (Form::parse), then a frame of the form's
// life: update, draw, and pointer and key input routed through it. Nothing may crash, read or
// write out of bounds or allocate without bound; a refusal comes back as an error that says
// why, and a fatal report is a finding. Forms draw,
// so the run needs a GL context (an X display); the bytes are written to a file in the run's
// own folder, which is the resource path, beside a theme and its atlas that inputs may name,
// and inputs that could climb out of it are passed over.
#include "../graphics/ImageFiles.h"
#include "FuzzSupport.h"
#include "foundation/LoadError.h"
#include "platform/PlatformInternal.h"
#include "ui/Form.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

using namespace tessera;
using namespace tessera::fuzz;

namespace
{

// A 16 x 16 atlas of four solid quarters and the theme over it that the corpus names: skins
// with borders, scroll-bar images, a style per control type.
void writeCompanions()
{
    imagefiles::PngSpec atlas;
    atlas.width = 16;
    atlas.height = 16;
    atlas.colorType = PNG_COLOR_TYPE_RGBA;
    for (unsigned y = 0; y < 16; ++y)
    {
        for (unsigned x = 0; x < 16; ++x)
        {
            const unsigned char quarter = static_cast<unsigned char>((x < 8 ? 0 : 1) + (y < 8 ? 0 : 2));
            const unsigned char pixel[4] = {static_cast<unsigned char>(quarter == 0 ? 255 : 0),
                                            static_cast<unsigned char>(quarter == 1 ? 255 : 0),
                                            static_cast<unsigned char>(quarter == 2 ? 255 : 0), 255};
            atlas.pixels.insert(atlas.pixels.end(), pixel, pixel + 4);
        }
    }
    const imagefiles::Bytes png = imagefiles::png(atlas);
    write("atlas.png", std::string(png.begin(), png.end()));
    write("ui.theme", "theme\n{\n"
                      "texture = atlas.png\n"
                      "imageList bars\n{\n"
                      "image verticalScrollBar\n{\nregion = 8, 0, 4, 8\n}\n"
                      "image scrollBarTopCap\n{\nregion = 8, 0, 4, 2\n}\n"
                      "image scrollBarBottomCap\n{\nregion = 8, 6, 4, 2\n}\n"
                      "image horizontalScrollBar\n{\nregion = 0, 8, 8, 4\n}\n"
                      "image scrollBarLeftCap\n{\nregion = 0, 8, 2, 4\n}\n"
                      "image scrollBarRightCap\n{\nregion = 6, 8, 2, 4\n}\n"
                      "}\n"
                      "skin framed\n{\nregion = 0, 0, 8, 8\n"
                      "border\n{\ntop = 2\nbottom = 2\nleft = 2\nright = 2\n}\n}\n"
                      "style Form\n{\nstateNormal\n{\nskin = framed\nimageList = bars\n}\n"
                      "padding\n{\ntop = 3\nleft = 3\n}\n}\n"
                      "style Container\n{\nstateNormal\n{\nskin = framed\nimageList = bars\n}\n"
                      "margin\n{\ntop = 1\nbottom = 1\nleft = 1\nright = 1\n}\n}\n"
                      "}\n");
}

FuzzGame* game = nullptr;

// The game's shut-down lets go of the default theme and the control-type registry before the
// leak check at exit looks.
void stopGame()
{
    if (game)
        game->shutdown();
}

FuzzGame* startGame()
{
    if (!game)
    {
        if (!native::hasDisplay())
        {
            std::fprintf(stderr, "The form fuzz target draws forms: it needs an X display.\n");
            std::exit(1);
        }
        native::connect();
        native::registerClass("tessera", windowProcedure);
        WindowParameters parameters;
        parameters.rect = {0, 0, 320, 240};
        parameters.title = "tessera form fuzz";
        if (!initializeGL(&parameters))
        {
            std::fprintf(stderr, "The form fuzz target found no GL context.\n");
            std::exit(1);
        }
        makeFolder("tessera-form-fuzz-");
        // The engine's own resources (the sprite shaders every theme's batch needs) as "res/...".
        std::error_code ignored;
        std::filesystem::create_symlink(TESSERA_RESOURCE_DIR, folder() / "res", ignored);
        writeCompanions();
        useFolderForResources();
        game = new FuzzGame();
        game->run();
        // The default theme made now brings up the caches it uses (effects, textures) before the
        // shut-down is registered, so that they are still there when it runs at exit.
        Theme::getDefault();
        std::atexit(stopGame);
        trapFatalReports();
    }
    return game;
}

// What a frame does with a form: input through the routing, an update, a draw.
void exercise(Form* form)
{
    form->update(16.0f);
    Form::pointerEventInternal(true, Mouse::MOUSE_MOVE, 20, 20, 0);
    Form::pointerEventInternal(true, Mouse::MOUSE_PRESS_LEFT_BUTTON, 20, 20, 0);
    Form::pointerEventInternal(true, Mouse::MOUSE_MOVE, 5, 90, 0);
    Form::pointerEventInternal(true, Mouse::MOUSE_RELEASE_LEFT_BUTTON, 5, 90, 0);
    Form::pointerEventInternal(true, Mouse::MOUSE_WHEEL, 30, 30, -2);
    Form::pointerEventInternal(false, Touch::TOUCH_PRESS, 40, 10, 3);
    Form::pointerEventInternal(false, Touch::TOUCH_RELEASE, 40, 10, 3);
    Form::keyEventInternal(Keyboard::KEY_CHAR, Keyboard::KEY_TAB);
    Form::keyEventInternal(Keyboard::KEY_PRESS, Keyboard::KEY_SHIFT);
    Form::keyEventInternal(Keyboard::KEY_CHAR, Keyboard::KEY_TAB);
    Form::keyEventInternal(Keyboard::KEY_RELEASE, Keyboard::KEY_SHIFT);
    form->update(16.0f);
    form->draw();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    startGame();
    if (!writeInput("fuzz.form", data, size))
        return 0;
    Form* form = nullptr;
    LoadError error;
    if (!Form::parse("fuzz.form", &form, &error))
    {
        if (form || error.reporter.empty() || error.message.empty())
            __builtin_trap(); // a refusal always says why, and leaves nothing behind
    }
    else if (form)
    {
        exercise(form);
        form->release();
    }
    Form::changeFocus(nullptr);
    return 0;
}
