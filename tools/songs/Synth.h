#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Oscillators, envelopes, filters and drums that write into a looping stereo buffer.
namespace songs
{

// CD rate: the hats and cymbals reach into its top octave. Both tempos (98 and 140 BPM) divide it
// into whole-frame sixteenths.
constexpr int SAMPLE_RATE = 44100;

// A stereo buffer whose end joins its start: whatever is written past the end (release tails,
// echoes) wraps round to the beginning, so the loop has no seam.
class Track
{
public:
    explicit Track(size_t frames) : _left(frames, 0.0), _right(frames, 0.0) {}

    size_t frames() const { return _left.size(); }
    void add(size_t frame, double left, double right)
    {
        const size_t i = frame % _left.size();
        _left[i] += left;
        _right[i] += right;
    }
    double left(size_t frame) const { return _left[frame % _left.size()]; }
    double right(size_t frame) const { return _right[frame % _right.size()]; }
    // Adds other x gain into this track.
    void mix(const Track& other, double gain);

private:
    std::vector<double> _left;
    std::vector<double> _right;
};

enum class Wave
{
    Sine,
    Triangle,
    Saw,
    Square
};

// Linear attack, decay to the sustain level, linear release after the note is let go (seconds).
struct Envelope
{
    double attack;
    double decay;
    double sustain;
    double release;
};

struct Voice
{
    Wave wave = Wave::Saw;
    Wave second = Wave::Square; // a second oscillator, detuned, for thickness
    double secondLevel = 0.0;
    double secondRatio = 1.0; // its frequency over the first's
    double pulseWidth = 0.5;
    Envelope amp{0.005, 0.1, 0.7, 0.1};
    double cutoff = 2000.0;    // low-pass cutoff (Hz) at rest
    double cutoffSweep = 0.0;  // extra cutoff (Hz) at the note's start, dying away
    double sweepTime = 0.1;    // seconds for the sweep to fall to 1/e
    double damping = 1.0;      // 1/Q of the filter
    double vibratoDepth = 0.0; // fraction of the frequency
    double vibratoRate = 5.0;
    double vibratoDelay = 0.3;
    double gain = 0.2;
};

// Writes one note: starts at frame `start`, held for `held` frames, then released.
void playNote(Track& track, const Voice& voice, size_t start, size_t held, int pitch, double velocity, double pan);

enum class Drum
{
    Kick,
    Snare,
    ClosedHat,
    OpenHat
};

// Writes one drum hit; the noise comes from the kit's own fixed-seed generator.
class DrumKit
{
public:
    explicit DrumKit(uint32_t seed) : _seed(seed) {}
    void hit(Track& track, Drum drum, size_t start, double velocity, double pan);

private:
    uint32_t _seed;
};

// Stereo echo of `send` into `out`, alternating sides, with darkening repeats. Runs the loop several
// times so the echoes of the last bars land on the first.
void pingPongDelay(const Track& send, Track& out, size_t delayFrames, double feedback, double wet);

// Scales the mix to a target loudness, rounds off peaks above a knee so nothing reaches full scale,
// and returns interleaved 16-bit frames. The first and last `joinFrames` frames fade in from and
// out to silence along half a cosine: the encoder sees the song begin and end at rest rather
// than cut off mid-wave, so the decoded file's end meets its start without a click.
std::vector<int16_t> master(const Track& mix, double targetRms, double ceiling, size_t joinFrames);

} // namespace songs
