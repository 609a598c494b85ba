/*
 * Keeps one shared ScreenDisplayer between start and finish. finish deletes it, and the destructor
 * sleeps out whatever is left of the minimum time.
 */
#include "platform/ScreenDisplayer.h"

#include "game/GamePump.h"
#include "platform/Platform.h"
#include "platform/native/Native.h"

namespace tessera
{
namespace
{
ScreenDisplayer* instance = nullptr;
}

ScreenDisplayer::~ScreenDisplayer()
{
    const long elapsed = static_cast<long>(gamePump::gameTime() - _startTime);
    if (elapsed < static_cast<long>(_minimumTime))
        native::sleep(static_cast<unsigned int>(static_cast<long>(_minimumTime) - elapsed));
    if (instance == this)
        instance = nullptr;
}

void ScreenDisplayer::start(const char* function, unsigned long minimumTime)
{
    if (!instance)
        instance = new ScreenDisplayer();
    instance->_minimumTime = minimumTime;
    gamePump::runScript(function);
    Platform::swapBuffers();
    // The clock starts after the swap, so the minimum counts from when the screen is shown.
    instance->_startTime = gamePump::gameTime();
}

void ScreenDisplayer::finish()
{
    delete instance;
    instance = nullptr;
}

} // namespace tessera
