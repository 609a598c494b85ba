#pragma once

#include "core/Gesture.h"
#include "core/Keyboard.h"
#include "core/Mouse.h"
#include "core/TimeListener.h"
#include "core/Touch.h"
#include "foundation/EnumTable.h"
#include "game/GamePump.h"
#include "math/Rectangle.h"
#include "math/Vector4.h"
#include "script/ScriptController.h"
#include "ui/Gamepad.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace tessera
{

class Properties;
class AnimationController;
class AudioController;
class AudioListener;
class PhysicsController;
class AIController;
class ScriptController;

/**
 * The engine's abstract game. Exactly one object of a subclass exists, made by a static
 * initialiser before main runs; the platform's message pump drives its life cycle and every
 * subsystem reaches it through getInstance().
 *
 * Times are milliseconds: absolute time counts from the start of the message pump, game time
 * is absolute time less the time spent paused.
 */
class Game
{
public:
    enum State
    {
        UNINITIALIZED = 0,
        RUNNING = 1,
        PAUSED = 2
    };

    // The GL buffer bits.
    enum ClearFlags
    {
        CLEAR_COLOR = 0x4000,
        CLEAR_DEPTH = 0x100,
        CLEAR_STENCIL = 0x400,
        CLEAR_COLOR_DEPTH = CLEAR_COLOR | CLEAR_DEPTH,
        CLEAR_COLOR_STENCIL = CLEAR_COLOR | CLEAR_STENCIL,
        CLEAR_DEPTH_STENCIL = CLEAR_DEPTH | CLEAR_STENCIL,
        CLEAR_COLOR_DEPTH_STENCIL = CLEAR_COLOR | CLEAR_DEPTH | CLEAR_STENCIL
    };

    Game();
    // Destroying the game does not shut it down; shutdown() does.
    virtual ~Game();

    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    static Game* getInstance();

    // --- Life cycle, driven by the message pump -------------------------------------------

    /** Starts the game: 0, -1 when already started, -2 when start-up was refused. */
    int run();
    void shutdown();
    void frame();
    void pause();
    void resume();

    /** Ends the process at once with status 0; nothing is finalized. */
    static void exit();

    State getState() const { return _state; }
    bool isInitialized() const { return _initialized; }
    unsigned int getWidth() const { return _width; }
    unsigned int getHeight() const { return _height; }
    float getAspectRatio() const { return static_cast<float>(_width) / static_cast<float>(_height); }
    unsigned int getFrameRate() const { return _frameRate; }

    // --- Drawing ----------------------------------------------------------------------------

    const Rectangle& getViewport() const { return _viewport; }
    void setViewport(const Rectangle& viewport);
    void clear(ClearFlags flags, const Vector4& clearColor, float clearDepth, int clearStencil);
    void clear(ClearFlags flags, float red, float green, float blue, float alpha, float clearDepth, int clearStencil);

    // --- Configuration ("game.config") ------------------------------------------------------

    /** Loads the configuration once; a missing file is kept as an empty Properties object. */
    void loadConfig();
    Properties* getConfig();

    // --- Controllers (owned; null until their subsystem joins start-up) ----------------------

    AnimationController* getAnimationController() const { return _animationController; }
    AudioController* getAudioController() const { return _audioController; }
    PhysicsController* getPhysicsController() const { return _physicsController; }
    AIController* getAIController() const { return _aiController; }
    ScriptController* getScriptController() const { return _scriptController; }
    AudioListener* getAudioListener();

    // --- Gamepads ------------------------------------------------------------------------------

    unsigned int getGamepadCount() const { return static_cast<unsigned int>(_gamepads.size()); }
    Gamepad* getGamepad(unsigned int index, bool preferPhysical = true) const;

    // --- Time -----------------------------------------------------------------------------------

    static double getAbsoluteTime();
    static double getGameTime();

    /**
     * (Re)starts the clocks from the high-resolution counter; the message pump calls it as it
     * starts. Clears the paused time.
     */
    static void startClock();

    /** Queues a one-shot event for the listener, timeOffset milliseconds of game time from now. */
    void schedule(float timeOffset, TimeListener* timeListener, void* cookie = nullptr);

    /**
     * Schedules a script function, named as "file#function" (the file is loaded first) or by
     * its bare name; it is called with how late it fires, in whole milliseconds. The game
     * owns the listener and frees it once it fired (or at shutdown()).
     */
    void schedule(float timeOffset, const char* function);

    // A bare null is a listener-less event, not a script name.
    void schedule(float timeOffset, std::nullptr_t) { schedule(timeOffset, static_cast<TimeListener*>(nullptr)); }

    /** Calls one script function when its time event fires. */
    class ScriptListener : public TimeListener
    {
    public:
        explicit ScriptListener(const char* url);
        void timeEvent(long timeDiff, void* cookie) override;

        ScriptFunction function;
    };

    /**
     * Fires, in time order, every queued event due at frameTime. Events scheduled by the
     * listeners it calls are queued once it is done, so they fire on a later frame at the
     * earliest (a listener that keeps scheduling itself cannot hold up the frame).
     */
    void fireTimeEvents(double frameTime);

    // --- Platform services --------------------------------------------------------------------

    static void setVsync(bool enable);
    static bool isVsync();
    void setMultiSampling(bool enabled);
    bool isMultiSampling() const;
    void setCursorVisible(bool visible);
    bool isCursorVisible();
    void setMouseCaptured(bool captured);
    bool isMouseCaptured();
    bool hasMouse() { return true; }
    bool canExit() const { return true; }
    bool hasAccelerometer() const { return false; }
    void getAccelerometerValues(float* pitch, float* roll);
    void getSensorValues(float* accelX, float* accelY, float* accelZ, float* gyroX, float* gyroY, float* gyroZ);
    bool isMultiTouch() const { return false; }
    void setMultiTouch(bool) {}
    bool isGestureSupported(Gesture::GestureEvent) { return false; }
    bool isGestureRegistered(Gesture::GestureEvent) { return false; }
    void registerGesture(Gesture::GestureEvent) {}
    void unregisterGesture(Gesture::GestureEvent) {}
    void displayKeyboard(bool) {}
    /** Opens a URL with the desktop's default handler; true when the handler was started. */
    static bool launchURL(const char* url);

    // --- The sixteen virtual slots --------------------------------------------------------------

    // Slots 1-4: input and resize, called by the platform's dispatch.
    virtual void keyEvent(Keyboard::KeyEvent evt, int key);
    virtual void touchEvent(Touch::TouchEvent evt, int x, int y, unsigned int contactIndex);
    /** True when the game consumed the event. */
    virtual bool mouseEvent(Mouse::MouseEvent evt, int x, int y, int wheelDelta);
    virtual void resizeEvent(unsigned int width, unsigned int height);
    // Slots 5-10: gestures; only scripts reach them on the desktop.
    virtual void gestureSwipeEvent(int x, int y, int direction);
    virtual void gesturePinchEvent(int x, int y, float scale);
    virtual void gestureLongTapEvent(int x, int y, float duration);
    virtual void gestureTapEvent(int x, int y);
    virtual void gestureDragEvent(int x, int y);
    virtual void gestureDropEvent(int x, int y);
    virtual void gamepadEvent(Gamepad::GamepadEvent evt, Gamepad* gamepad);

protected:
    // Slots 12-15: the concrete game. initialize runs in the first frame after start-up.
    virtual void initialize() = 0;
    virtual void finalize() = 0;
    virtual void update(float elapsedTime) = 0;
    virtual void render(float elapsedTime) = 0;

private:
    friend class Platform;
    friend void gamePump::resizeEvent(unsigned int width, unsigned int height);

    bool startup();
    // The platform's resize dispatch stores the size through this.
    void setSize(unsigned int width, unsigned int height);
    void loadGamepads();
    // The script side of start-up and shut-down (defined with the script host).
    void registerConfiguredScripts();
    void deleteScriptListeners();
    static bool isScriptEvent(const TimeEvent& event);
    // The cookie of the events of the game's own script listeners.
    static char scriptEventMark;
    void sampleFrameRate();

    bool _initialized = false;
    State _state = UNINITIALIZED;
    unsigned int _pausedCount = 0;
    double _frameLastFPS = 0.0;
    unsigned int _frameCount = 0;
    unsigned int _frameRate = 0;
    unsigned int _width = 0;
    unsigned int _height = 0;
    Rectangle _viewport;
    Vector4 _clearColor;
    float _clearDepth = 1.0f;
    int _clearStencil = 0;
    Properties* _properties = nullptr;
    AnimationController* _animationController = nullptr;
    AudioController* _audioController = nullptr;
    PhysicsController* _physicsController = nullptr;
    AIController* _aiController = nullptr;
    AudioListener* _audioListener = nullptr;
    // A binary min-heap on time: the earliest event at the front.
    std::vector<TimeEvent> _timeEvents;
    ScriptController* _scriptController = nullptr;
    // Events scheduled while events fire, queued when the firing is done.
    std::vector<TimeEvent> _scheduledWhileFiring;
    bool _firingTimeEvents = false;
    std::vector<Gamepad*> _gamepads;
    // Game time of the previous RUNNING frame; set by the first frame.
    double _lastFrameTime = 0.0;
    bool _lastFrameTimeSet = false;
};

/** Script names of the enumerators; the script binding of Game registers them. */
template <>
const EnumTable& enumTable<Game::State>();

template <>
const EnumTable& enumTable<Game::ClearFlags>();

} // namespace tessera
