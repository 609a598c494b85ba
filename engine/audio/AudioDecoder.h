#pragma once

#include <vector>

namespace tessera
{

struct LoadError;
class Stream;

/** A decoded sound, ready for alBufferData. */
struct AudioData
{
    /** The OpenAL format enumerant; 0 for a channel layout OpenAL has no format for. */
    int format = 0;
    int frequency = 0;
    /** Decoded from Ogg Vorbis (else from a wave file). */
    bool vorbis = false;
    std::vector<unsigned char> samples;
};

/**
 * Decodes a whole sound file from `stream`, told apart by its first four bytes: "RIFF" wave
 * files with PCM samples and "OggS" Ogg Vorbis files. Every size a file claims is checked
 * against the bytes the stream really holds before anything is allocated. False, with `error`
 * set, when the file is malformed or unsupported; `path` only names the file in reports.
 */
bool decodeAudio(Stream& stream, const char* path, AudioData* data, LoadError* error);

/** A wave file from its first chunk after the 12-byte RIFF header (where the stream stands). */
bool decodeWav(Stream& stream, AudioData* data, LoadError* error);

/** An Ogg Vorbis file, read from its start; decoded in full to 16-bit little-endian samples. */
bool decodeOgg(Stream& stream, AudioData* data, LoadError* error);

} // namespace tessera
