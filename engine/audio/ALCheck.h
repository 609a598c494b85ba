#pragma once

#include <AL/al.h>

namespace tessera
{
namespace audio
{

/**
 * The first half of the check around every OpenAL call: drains the error state. False when no
 * context is current (the game runs without a sound device): the call is then skipped, since
 * OpenAL would only answer it with an error that no read ever clears.
 */
bool beginALCall();

/**
 * The second half: reads the call's error; a non-zero error is a fatal
 * report under `function` with `format`, whose "%d" is the error code.
 */
void endALCall(const char* function, const char* format);

/** Whether an OpenAL context is current, so that OpenAL calls take effect. */
bool hasCurrentContext();

} // namespace audio
} // namespace tessera

/** Runs one OpenAL call with the error check, reporting under `function`. */
#define TESSERA_AL_CHECK_AS(function, call, text)                                                                      \
    do                                                                                                                 \
    {                                                                                                                  \
        if (::tessera::audio::beginALCall())                                                                           \
        {                                                                                                              \
            call;                                                                                                      \
            ::tessera::audio::endALCall(function, text);                                                               \
        }                                                                                                              \
    } while (0)

/** Runs one OpenAL call with the error check, reporting under the enclosing function. */
#define TESSERA_AL_CHECK(call, text) TESSERA_AL_CHECK_AS(__PRETTY_FUNCTION__, call, text)
