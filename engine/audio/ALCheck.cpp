#include "audio/ALCheck.h"

#include "foundation/Logger.h"

#include <AL/alc.h>

namespace tessera
{
namespace audio
{
namespace
{

// OpenAL keeps one pending error per context, so one read clears it; the bound only guards
// against an implementation that keeps answering with an error.
constexpr int MAX_ERROR_DRAINS = 16;

} // namespace

bool hasCurrentContext()
{
    return alcGetCurrentContext() != nullptr;
}

bool beginALCall()
{
    if (!hasCurrentContext())
        return false;
    for (int i = 0; i < MAX_ERROR_DRAINS && alGetError() != AL_NO_ERROR; ++i)
    {
    }
    return true;
}

void endALCall(const char* function, const char* format)
{
    const ALenum error = alGetError();
    if (error != AL_NO_ERROR)
        Logger::fatal(function, format, static_cast<int>(error));
}

} // namespace audio
} // namespace tessera
