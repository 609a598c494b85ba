#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace songs
{

// Encodes interleaved 16-bit stereo frames at SAMPLE_RATE as an Ogg Vorbis file (VBR at `quality`,
// -0.1 .. 1.0). The stream serial number is fixed by the caller so the file is the same on every
// run. Returns false, with a message on stderr, when the file cannot be written.
bool writeVorbis(const std::string& path, const std::vector<int16_t>& frames, float quality, int serial,
                 const std::string& title);

} // namespace songs
