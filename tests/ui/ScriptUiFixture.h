#pragma once

// A script fixture for UI scripts: a current GL context, a game whose viewport is the test
// window, the engine's resources and a test theme; UI state made by the scripts is ended after
// each test.

#include "script/ScriptFixture.h"
#include "support/GLContext.h"
#include "support/RecordingGame.h"
#include "support/UiFixtures.h"
#include "ui/ControlTypeRegistry.h"
#include "ui/Form.h"
#include "ui/Theme.h"

#include <gtest/gtest.h>

namespace tessera
{
namespace test
{

class ScriptUiGLTest : public ScriptFixture
{
protected:
    /** `styles`: the styles of the test theme (see ui::writeTheme). */
    explicit ScriptUiGLTest(const char* styles) : _styles(styles) {}

    void SetUp() override
    {
        ASSERT_TRUE(GLContext::require());
        ScriptFixture::SetUp();
        game.setViewport(Rectangle(0, 0, GLContext::WIDTH, GLContext::HEIGHT));
        ui::linkEngineResources(_files);
        ui::writeTheme(_files, _styles);
    }

    void TearDown() override
    {
        Form::changeFocus(nullptr);
        ScriptFixture::TearDown();
        ControlTypeRegistry::finalize();
        Theme::finalizeDefault();
    }

    RecordingGame game;

private:
    const char* _styles;
};

} // namespace test
} // namespace tessera
