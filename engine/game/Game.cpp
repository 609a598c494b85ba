/*
 * Runs the game's lifetime and per-frame loop over one global instance: run loads the
 * configuration and calls startup, which creates the subsystem controllers in a fixed order, and
 * shutdown tears them down again. Each frame initialises the game once, fires due time events from
 * a heap ordered by game time, then updates and renders according to the running or paused state.
 * A file-level clock turns the platform's performance counter into milliseconds, and game time is
 * absolute time minus the total time spent paused. The layers below reach the instance through
 * gameServices answers registered by a static initialiser.
 */
#include "game/Game.h"

#include "ai/AIController.h"
#include "animation/AnimationController.h"
#include "assets/Bundle.h"
#include "audio/AudioController.h"
#include "audio/AudioListener.h"
#include "bindings/Bindings.h"
#include "core/FileSystem.h"
#include "core/GameServices.h"
#include "core/Properties.h"
#include "foundation/Logger.h"
#include "graphics/FrameBuffer.h"
#include "graphics/GLBuffer.h"
#include "graphics/RenderState.h"
#include "graphics/StateBlock.h"
#include "math/MathUtil.h"
#include "physics/PhysicsController.h"
#include "platform/Platform.h"
#include "script/ScriptController.h"
#include "ui/ControlTypeRegistry.h"
#include "ui/Form.h"
#include "ui/Theme.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>

namespace tessera
{
namespace
{

// This is what the services, getInstance and the clock helpers refer to. Each constructor sets it,
// so the latest Game made wins, and only that Game's destructor clears it.
Game* instance = nullptr;

// Collision meshes are read again from the bundle their mesh was loaded from: the mesh keeps
// its data only in GPU memory.
bool readBundleMeshData(const Mesh* mesh, PhysicsController::MeshData* data)
{
    // A null mesh, a mesh with no URL or an empty one, and a bundle that cannot be read all give
    // false, and `data` is left untouched in each of these cases.
    const char* url = mesh ? mesh->getUrl() : nullptr;
    if (!url || url[0] == '\0')
        return false;
    std::unique_ptr<Bundle::MeshData> read(Bundle::readMeshData(url));
    if (!read)
        return false;
    const VertexFormat& format = read->vertexFormat;
    data->vertexSize = format.getVertexSize();
    // Only the first vertex element's size is taken as the position's element count; a format with
    // no elements gives 0.
    data->positionElements = format.getElementCount() > 0 ? format.getElement(0).size : 0;
    data->vertexCount = read->vertexCount;
    // Vertex and index buffers are moved out of the read result rather than copied, and what
    // remains of it is freed when `read` goes out of scope.
    data->vertexData = std::move(read->vertexData);
    for (Bundle::MeshPartData& part : read->parts)
    {
        PhysicsController::MeshData::Part out;
        out.primitiveType = static_cast<Mesh::PrimitiveType>(part.primitiveType);
        out.indexFormat = static_cast<Mesh::IndexFormat>(part.indexFormat);
        out.indexCount = part.indexCount;
        out.indexData = std::move(part.indexData);
        data->parts.push_back(std::move(out));
    }
    return true;
}

// The clocks, in milliseconds read from the high-resolution counter.
struct Clock
{
    // This is 0 until startClock runs, and readAbsoluteTime checks for that before dividing.
    double ticksPerMillisecond = 0.0;
    double timeStart = 0.0;
    // This holds the latest counter reading in milliseconds; absolute time is it minus timeStart.
    double timeAbsolute = 0.0;
    // pausedTimeLast is the absolute time at the last pause, and pausedTimeTotal is the sum of all
    // completed paused spans, which getGameTime subtracts.
    double pausedTimeLast = 0.0;
    double pausedTimeTotal = 0.0;
};
Clock clock;

// Reads the counter; the clocks start on the first read if the message pump has not started
// them, so that a read never divides by zero.
double readAbsoluteTime()
{
    if (clock.ticksPerMillisecond <= 0.0)
        Game::startClock();
    // With 10,000 ticks per millisecond, a counter of 50,000,000 reads as 5,000 ms, and the result
    // is measured from timeStart.
    clock.timeAbsolute = static_cast<double>(Platform::getPerformanceCounter()) / clock.ticksPerMillisecond;
    return clock.timeAbsolute - clock.timeStart;
}

// The layers below the game ask their questions of it through gameServices. Answered from the
// moment this file is linked in, which every use of the game or its clock does.
gameServices::Provider gameAnswers()
{
    gameServices::Provider answers{};
    // Answers about the instance test it first, so a question asked before a Game exists, or after
    // it is destroyed, gets null, zero or an empty rectangle.
    answers.config = []() -> Properties* { return instance ? instance->getConfig() : nullptr; };
    // The clock answers need no instance, because the clock is file-level state.
    answers.gameTime = []() { return Game::getGameTime(); };
    answers.width = []() { return instance ? instance->getWidth() : 0u; };
    answers.height = []() { return instance ? instance->getHeight() : 0u; };
    answers.animationController = []() -> AnimationController*
    { return instance ? instance->getAnimationController() : nullptr; };
    answers.physicsController = []() -> PhysicsController*
    { return instance ? instance->getPhysicsController() : nullptr; };
    answers.audioController = []() -> AudioController* { return instance ? instance->getAudioController() : nullptr; };
    answers.audioListener = []() -> AudioListener* { return instance ? instance->getAudioListener() : nullptr; };
    answers.viewport = []() { return instance ? instance->getViewport() : Rectangle(); };
    answers.aiController = []() -> AIController* { return instance ? instance->getAIController() : nullptr; };
    answers.absoluteTime = []() { return Game::getAbsoluteTime(); };
    answers.clear = [](unsigned int flags, const Vector4& color, float depth, int stencil)
    {
        if (instance)
            instance->clear(static_cast<Game::ClearFlags>(flags), color, depth, stencil);
    };
    answers.gamepadCount = []() { return instance ? instance->getGamepadCount() : 0u; };
    // Gamepads are handed out by plain list index, without preferring physical ones.
    answers.gamepad = [](unsigned int index) -> Gamepad*
    { return instance ? instance->getGamepad(index, false) : nullptr; };
    return answers;
}

// The comma expression lets a namespace-scope initialiser call provide during static
// initialisation; the bool itself is not read.
[[maybe_unused]] const bool servicesProvided = (gameServices::provide(gameAnswers()), true);

// Earliest event at the front of the heap.
bool later(const TimeEvent& a, const TimeEvent& b)
{
    // The standard heap functions put the greatest element under the comparator at the front, so
    // comparing with > puts the smallest time there.
    return a.time > b.time;
}

} // namespace

Game::Game()
{
    instance = this;
}

Game::~Game()
{
    // The destructor frees what may outlive shutdown. Pointers that shutdown already nulled are
    // deleted as null, which does nothing.
    deleteScriptListeners();
    // The script controller outlives shutdown (only its state is closed there).
    delete _scriptController;
    _scriptController = nullptr;
    // A scene that lets go of its camera after shut-down makes the listener again.
    delete _audioListener;
    _audioListener = nullptr;
    delete _properties;
    if (instance == this)
        instance = nullptr;
}

Game* Game::getInstance()
{
    return instance;
}

int Game::run()
{
    // run starts the game only from the uninitialised state; a call while running or paused
    // returns -1, and a failed startup is undone by shutdown and gives -2.
    if (_state != UNINITIALIZED)
        return -1;

    loadConfig();
    unsigned int width = 0, height = 0;
    // The client size is read before startup, so the first viewport covers the window; if the
    // platform cannot report it, the size set earlier through setSize stays.
    if (Platform::getClientSize(width, height))
    {
        _width = width;
        _height = height;
    }
    if (!startup())
    {
        shutdown();
        return -2;
    }
    return 0;
}

bool Game::startup()
{
    if (_state != UNINITIALIZED)
        return false;

    setViewport(Rectangle(0.0f, 0.0f, static_cast<float>(_width), static_cast<float>(_height)));
    // Start-up order, each step joining with its subsystem:
    RenderState::initialize();
    //   the default frame buffer,
    FrameBuffer::initialize();
    _animationController = new AnimationController();
    _animationController->initialize();
    //   the audio controller,
    _audioController = new AudioController();
    _audioController->initialize();
    //   the physics controller,
    _physicsController = new PhysicsController();
    // The mesh reader is installed before the physics controller initialises, so it is in place
    // from the start.
    PhysicsController::setMeshDataReader(&readBundleMeshData);
    _physicsController->initialize();
    _aiController = new AIController();
    //   the script controller,
    if (!_scriptController)
        _scriptController = new ScriptController();
    _scriptController->setBindingRegistration(&registerEngineBindings);
    _scriptController->initialize();
    // loadGamepads reads the configuration that run loaded, or loads it now.
    loadGamepads();
    registerConfiguredScripts();
    // This is the only place where the state leaves UNINITIALIZED, which run, startup and shutdown
    // all test.
    _state = RUNNING;
    return true;
}

void Game::shutdown()
{
    // Shutdown does nothing unless startup completed, and it ends by setting UNINITIALIZED again,
    // so a later run can start over.
    if (_state == UNINITIALIZED)
        return;

    // The game's finalize and the scripts' finalize run while every controller still exists, and
    // the script state is closed only after the script listeners are deleted.
    finalize();
    if (_scriptController)
        _scriptController->finalize();
    deleteScriptListeners();
    if (_scriptController)
        _scriptController->close();
    // The game owns its gamepads and deletes each one.
    for (Gamepad* gamepad : _gamepads)
        delete gamepad;
    _gamepads.clear();
    // Each controller is finalized, deleted and nulled, so the destructor and a later startup find
    // no stale pointer.
    if (_animationController)
    {
        _animationController->finalize();
        delete _animationController;
        _animationController = nullptr;
    }
    if (_audioController)
    {
        _audioController->finalize();
        delete _audioController;
        _audioController = nullptr;
    }
    if (_physicsController)
    {
        _physicsController->finalize();
        delete _physicsController;
        _physicsController = nullptr;
    }
    if (_aiController)
    {
        _aiController->finalize();
        delete _aiController;
        _aiController = nullptr;
    }
    // Then: the control-type registry, the default theme,
    ControlTypeRegistry::finalize();
    Theme::finalizeDefault();
    delete _audioListener;
    _audioListener = nullptr;
    // then the default frame buffer, the default render-state block and the GL objects made
    // ahead for meshes.
    FrameBuffer::finalize();
    RenderState::finalize();
    releaseReservedNames();
    // No frame runs after shut-down: pending events would only fire into released listeners.
    _timeEvents.clear();
    _scheduledWhileFiring.clear();
    // The configuration goes as well, so the next run reads game.config afresh.
    delete _properties;
    _properties = nullptr;
    _state = UNINITIALIZED;
}

void Game::frame()
{
    // The first frame, not startup, runs the game's initialize and the scripts' initializeGame,
    // then reports the current size through Platform::resizeEventInternal.
    if (!_initialized)
    {
        initialize();
        if (_scriptController)
            _scriptController->initializeGame();
        _initialized = true;
        Platform::resizeEventInternal(_width, _height);
    }
    // Setting the previous frame time on the first frame makes the first elapsed time about zero
    // instead of the time since the clock started.
    if (!_lastFrameTimeSet)
    {
        _lastFrameTime = getGameTime();
        _lastFrameTimeSet = true;
    }

    const double frameTime = getGameTime();
    // Due events fire before the state is tested, so they fire while paused as well.
    fireTimeEvents(frameTime);

    if (_state == RUNNING)
    {
        // Elapsed time is in game milliseconds, which leave out completed pauses: after a running
        // frame at game time 5,000 and a 2-second pause, the next running frame at about 5,016
        // gives 16, not 2,016.
        const float elapsedTime = static_cast<float>(frameTime - _lastFrameTime);
        _lastFrameTime = frameTime;
        // Before the game's update: the animation, physics and AI controllers, in that order.
        if (_animationController)
            _animationController->update(elapsedTime);
        if (_physicsController)
            _physicsController->update(elapsedTime);
        if (_aiController)
            _aiController->update(elapsedTime);
        update(elapsedTime);
        // After it: the forms' update, the script `update` callbacks, the audio controller.
        Form::updateInternal(elapsedTime);
        if (_scriptController)
            _scriptController->update(elapsedTime);
        if (_audioController)
            _audioController->update();
        render(elapsedTime);
        if (_scriptController)
            _scriptController->render(elapsedTime);
        sampleFrameRate();
    }
    else if (_state == PAUSED)
    {
        // A paused frame still updates and renders the game, forms and scripts with an elapsed
        // time of 0, but the controllers are not updated.
        update(0.0f);
        Form::updateInternal(0.0f);
        if (_scriptController)
            _scriptController->update(0.0f);
        render(0.0f);
        if (_scriptController)
            _scriptController->render(0.0f);
    }
}

void Game::sampleFrameRate()
{
    // The frame rate is published once at least 1,000 ms of game time has passed since the last
    // sample: 60 running frames in that window give a frame rate of 60.
    ++_frameCount;
    if (getGameTime() - _frameLastFPS >= 1000.0)
    {
        _frameRate = _frameCount;
        _frameCount = 0;
        _frameLastFPS = getGameTime();
    }
}

void Game::pause()
{
    // Only a running game actually pauses, but the count rises on every call, so nested pauses
    // need as many resumes.
    if (_state == RUNNING)
    {
        _state = PAUSED;
        // Absolute time is recorded, not game time, so resume can add the exact paused span to the
        // total.
        clock.pausedTimeLast = getAbsoluteTime();
        if (_animationController)
            _animationController->pause();
        if (_audioController)
            _audioController->pause();
        // Physics is not paused.
        if (_aiController)
            _aiController->pause();
    }
    ++_pausedCount;
}

void Game::resume()
{
    // A resume while not paused changes nothing, not even the count; after two pauses, only the
    // second resume brings the count to 0 and restarts the game.
    if (_state != PAUSED)
        return;
    if (--_pausedCount > 0)
        return;
    _state = RUNNING;
    if (_animationController)
        _animationController->resume();
    // Paused at 5,000 ms absolute and resumed at 7,000, the total grows by 2,000, and game time
    // carries on from where it stopped.
    clock.pausedTimeTotal += getAbsoluteTime() - clock.pausedTimeLast;
    if (_audioController)
        _audioController->resume();
    if (_aiController)
        _aiController->resume();
}

void Game::exit()
{
    // This ends the process at once with status 0; shutdown is not called here.
    std::exit(0);
}

void Game::setSize(unsigned int width, unsigned int height)
{
    // Only the size is recorded; the viewport is left as it is.
    _width = width;
    _height = height;
}

void Game::setViewport(const Rectangle& viewport)
{
    _viewport = viewport;
    // A script may pass any number: GL takes whole pixels within the int range.
    glViewport(MathUtil::saturatingInt(viewport.x), MathUtil::saturatingInt(viewport.y),
               MathUtil::saturatingInt(viewport.width), MathUtil::saturatingInt(viewport.height));
}

void Game::clear(ClearFlags flags, const Vector4& clearColor, float clearDepth, int clearStencil)
{
    // Each clear value is sent to GL only when it differs from the cached one; with no flag set
    // the bits stay 0 and glClear clears nothing.
    GLbitfield bits = 0;
    if (flags & CLEAR_COLOR)
    {
        if (clearColor != _clearColor)
        {
            glClearColor(clearColor.x, clearColor.y, clearColor.z, clearColor.w);
            _clearColor = clearColor;
        }
        bits |= GL_COLOR_BUFFER_BIT;
    }
    if (flags & CLEAR_DEPTH)
    {
        if (clearDepth != _clearDepth)
        {
            glClearDepth(clearDepth);
            _clearDepth = clearDepth;
        }
        bits |= GL_DEPTH_BUFFER_BIT;
        // A clear needs depth writes on.
        RenderState::StateBlock::enableDepthWrite();
    }
    if (flags & CLEAR_STENCIL)
    {
        if (clearStencil != _clearStencil)
        {
            glClearStencil(clearStencil);
            _clearStencil = clearStencil;
        }
        bits |= GL_STENCIL_BUFFER_BIT;
    }
    glClear(bits);
}

void Game::clear(ClearFlags flags, float red, float green, float blue, float alpha, float clearDepth, int clearStencil)
{
    clear(flags, Vector4(red, green, blue, alpha), clearDepth, clearStencil);
}

void Game::loadConfig()
{
    // The configuration is loaded at most once: later calls, including those through getConfig,
    // return at once while one exists.
    if (_properties)
        return;
    const char* const configPath = "game.config";
    if (FileSystem::fileExists(configPath))
        _properties = Properties::create(configPath);
    // A missing (or unreadable) file is no error: the game runs on the defaults.
    if (!_properties)
    {
        _properties = new Properties();
        return;
    }
    // Resource aliases come only from a file that was read; the empty default has none.
    if (Properties* aliases = _properties->getNamespace("aliases", true))
        FileSystem::loadResourceAliases(aliases);
}

Properties* Game::getConfig()
{
    // Loading is lazy, so the configuration is available before run, and after loadConfig the
    // result is never null.
    loadConfig();
    return _properties;
}

AudioListener* Game::getAudioListener()
{
    if (!_audioListener)
        _audioListener = new AudioListener();
    return _audioListener;
}

void Game::loadGamepads()
{
    // One virtual gamepad per top-level "gamepad"/"gamepads" namespace with a form, in file order,
    // each reported with gamepadEvent(CONNECTED_EVENT).
    Properties* config = getConfig();
    if (!config)
        return;
    // Rewinding starts the walk at the first namespace, whatever an earlier reader left behind.
    config->rewind();
    while (Properties* space = config->getNextNamespace())
    {
        const char* name = space->getNamespace();
        // Only the exact names "gamepad" or "gamepads" with a "form" key count, and a failed
        // Gamepad::create skips the namespace silently.
        if ((std::strcmp(name, "gamepad") != 0 && std::strcmp(name, "gamepads") != 0) || !space->exists("form"))
            continue;
        Gamepad* gamepad = Gamepad::create(space->getString("form"));
        if (!gamepad)
            continue;
        _gamepads.push_back(gamepad);
        gamepadEvent(Gamepad::CONNECTED_EVENT, gamepad);
    }
}

Gamepad* Game::getGamepad(unsigned int index, bool preferPhysical) const
{
    // Take the list [V0, V1, P0]. Asked for index 0 with preferPhysical, first is 2 and P0 is
    // returned. Index 1 runs past the end, so the virtual V1 at index 1 is returned. An index that
    // lands on a physical pad without an offset gives null.
    if (index >= _gamepads.size())
        return nullptr;
    if (!preferPhysical)
        return _gamepads[index];
    // Physical gamepads follow the virtual ones in the list.
    size_t first = 0;
    while (first < _gamepads.size() && _gamepads[first]->isVirtual())
        ++first;
    if (first < _gamepads.size() && index + first < _gamepads.size())
        return _gamepads[index + first];
    return _gamepads[index]->isVirtual() ? _gamepads[index] : nullptr;
}

// --- Time ---------------------------------------------------------------------------------------

void Game::startClock()
{
    // Integer division first: a counter frequency that is not a multiple of 1000 makes the
    // millisecond slightly long; every game time is counted in that same millisecond.
    int64_t frequency = Platform::getPerformanceFrequency() / 1000;
    // A frequency under 1,000 Hz gives 0 ticks per millisecond, so 1.0 is used and each tick
    // counts as a millisecond. Restarting also clears the paused total.
    clock.ticksPerMillisecond = frequency > 0 ? static_cast<double>(frequency) : 1.0;
    clock.timeStart = static_cast<double>(Platform::getPerformanceCounter()) / clock.ticksPerMillisecond;
    clock.timeAbsolute = clock.timeStart;
    clock.pausedTimeLast = 0.0;
    clock.pausedTimeTotal = 0.0;
}

double Game::getAbsoluteTime()
{
    return readAbsoluteTime();
}

double Game::getGameTime()
{
    // The span of a pause still under way is subtracted only when resume adds it to the total.
    return readAbsoluteTime() - clock.pausedTimeTotal;
}

void Game::schedule(float timeOffset, TimeListener* timeListener, void* cookie)
{
    // NaN would never compare due and would upset the heap's order: it counts as "now".
    if (std::isnan(timeOffset))
        timeOffset = 0.0f;
    TimeEvent event;
    // Times are game milliseconds: an offset of 500 at game time 2,000 fires on the first frame
    // whose game time is at least 2,500.
    event.time = getGameTime() + timeOffset;
    event.listener = timeListener;
    event.cookie = cookie;
    if (_firingTimeEvents)
    {
        // Events scheduled from a listener wait outside the heap, so they cannot fire in the same
        // pass even at offset 0; they join the heap after the loop and fire on a later call.
        _scheduledWhileFiring.push_back(event);
        return;
    }
    _timeEvents.push_back(event);
    std::push_heap(_timeEvents.begin(), _timeEvents.end(), later);
}

void Game::fireTimeEvents(double frameTime)
{
    // A nested call made from a listener returns at once and leaves the outer loop to finish.
    if (_firingTimeEvents)
        return;
    _firingTimeEvents = true;
    while (!_timeEvents.empty() && _timeEvents.front().time <= frameTime)
    {
        // Out of the heap before the call: the listener may schedule new events.
        std::pop_heap(_timeEvents.begin(), _timeEvents.end(), later);
        const TimeEvent event = _timeEvents.back();
        _timeEvents.pop_back();
        // A script may schedule at an offset of minus infinity: the lateness then saturates.
        const double late = frameTime - event.time;
        // Lateness is truncated to whole milliseconds: an event due at 1,000 and fired at 1,012.7
        // is 12 late.
        const long lateness = late < static_cast<double>(std::numeric_limits<long>::max())
                                  ? static_cast<long>(late)
                                  : std::numeric_limits<long>::max();
        if (event.listener)
            event.listener->timeEvent(lateness, event.cookie);
        // Events that isScriptEvent picks out have their listener deleted after its one call.
        if (isScriptEvent(event))
            delete static_cast<ScriptListener*>(event.listener);
    }
    _firingTimeEvents = false;
    for (const TimeEvent& event : _scheduledWhileFiring)
    {
        // Deferred events are pushed only after the firing flag is cleared, so the heap order is
        // rebuilt for them one push at a time.
        _timeEvents.push_back(event);
        std::push_heap(_timeEvents.begin(), _timeEvents.end(), later);
    }
    _scheduledWhileFiring.clear();
}

// --- Platform services --------------------------------------------------------------------------

void Game::setVsync(bool enable)
{
    // These display and input settings live in the platform; Game only forwards them.
    Platform::setVsync(enable);
}

bool Game::isVsync()
{
    return Platform::isVsync();
}

void Game::setMultiSampling(bool enabled)
{
    Platform::setMultiSampling(enabled);
}

bool Game::isMultiSampling() const
{
    return Platform::isMultiSampling();
}

void Game::setCursorVisible(bool visible)
{
    Platform::setCursorVisible(visible);
}

bool Game::isCursorVisible()
{
    return Platform::isCursorVisible();
}

void Game::setMouseCaptured(bool captured)
{
    Platform::setMouseCaptured(captured);
}

bool Game::isMouseCaptured()
{
    return Platform::isMouseCaptured();
}

void Game::getAccelerometerValues(float* pitch, float* roll)
{
    // No sensor is read here: every value asked for is set to 0, and null pointers are skipped.
    if (pitch)
        *pitch = 0.0f;
    if (roll)
        *roll = 0.0f;
}

void Game::getSensorValues(float* accelX, float* accelY, float* accelZ, float* gyroX, float* gyroY, float* gyroZ)
{
    for (float* value : {accelX, accelY, accelZ, gyroX, gyroY, gyroZ})
        if (value)
            *value = 0.0f;
}

bool Game::launchURL(const char* url)
{
    return Platform::launchURL(url);
}

// --- Default slots ------------------------------------------------------------------------------

void Game::keyEvent(Keyboard::KeyEvent, int)
{
}
// The default slots ignore their events, and mouseEvent returns false.
void Game::touchEvent(Touch::TouchEvent, int, int, unsigned int)
{
}
bool Game::mouseEvent(Mouse::MouseEvent, int, int, int)
{
    return false;
}
void Game::resizeEvent(unsigned int, unsigned int)
{
}
void Game::gestureSwipeEvent(int, int, int)
{
}
void Game::gesturePinchEvent(int, int, float)
{
}
void Game::gestureLongTapEvent(int, int, float)
{
}
void Game::gestureTapEvent(int, int)
{
}
void Game::gestureDragEvent(int, int)
{
}
void Game::gestureDropEvent(int, int)
{
}
void Game::gamepadEvent(Gamepad::GamepadEvent, Gamepad*)
{
}

namespace
{

const EnumName stateNames[] = {
    {"UNINITIALIZED", Game::UNINITIALIZED},
    {"RUNNING", Game::RUNNING},
    {"PAUSED", Game::PAUSED},
};

// The combined flags have entries of their own, so nameOf names each listed combination and
// valueOf accepts it.
const EnumName clearFlagsNames[] = {
    {"CLEAR_COLOR", Game::CLEAR_COLOR},
    {"CLEAR_DEPTH", Game::CLEAR_DEPTH},
    {"CLEAR_STENCIL", Game::CLEAR_STENCIL},
    {"CLEAR_COLOR_DEPTH", Game::CLEAR_COLOR_DEPTH},
    {"CLEAR_COLOR_STENCIL", Game::CLEAR_COLOR_STENCIL},
    {"CLEAR_DEPTH_STENCIL", Game::CLEAR_DEPTH_STENCIL},
    {"CLEAR_COLOR_DEPTH_STENCIL", Game::CLEAR_COLOR_DEPTH_STENCIL},
};

} // namespace

template <>
const EnumTable& enumTable<Game::State>()
{
    // Each table is built on the first call and kept for the rest of the program.
    static const EnumTable table = makeEnumTable("Game::State", stateNames);
    return table;
}

template <>
const EnumTable& enumTable<Game::ClearFlags>()
{
    static const EnumTable table = makeEnumTable("Game::ClearFlags", clearFlagsNames);
    return table;
}

} // namespace tessera
