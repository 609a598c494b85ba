#pragma once

// The common ground of the UI GL tests: a GL context, a game whose viewport is the test window,
// and a temporary resource folder holding the standard atlas and the engine's resources.

#include "core/FileSystem.h"
#include "support/GLContext.h"
#include "support/RecordingGame.h"
#include "support/TempFolder.h"
#include "support/UiFixtures.h"
#include "ui/ControlTypeRegistry.h"
#include "ui/Theme.h"

#include <string>

namespace tessera
{
namespace test
{

class UiGLTest : public GLTest
{
protected:
    void SetUp() override
    {
        GLTest::SetUp();
        ui::linkEngineResources(folder);
        game.setViewport(Rectangle(0, 0, GLContext::WIDTH, GLContext::HEIGHT));
    }

    void TearDown() override
    {
        ControlTypeRegistry::finalize();
        Theme::finalizeDefault();
    }

    /** The standard theme with these styles, loaded; the caller releases it. */
    Theme* loadTheme(const std::string& styles, const std::string& name = "test.theme")
    {
        return Theme::create(ui::writeTheme(folder, styles, name).c_str());
    }

    RecordingGame game;
    TempFolder folder;
};

} // namespace test
} // namespace tessera
