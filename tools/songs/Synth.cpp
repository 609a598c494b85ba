/*
 * Renders notes and drum hits into a looping stereo Track, then echoes and masters that Track into
 * interleaved 16-bit PCM. playNote and DrumKit::hit each run a per-sample loop with their own
 * oscillator, filter and decay state, and add their output through Track::add, so anything past
 * the end wraps to the start. pingPongDelay reads a finished send track and adds echoes to
 * another. master comes last: it measures the whole mix before scaling, limiting and fading it, so
 * every voice must already be in the mix when it is called.
 */
#include "Synth.h"

#include "DetMath.h"

#include <cmath>

namespace songs
{

namespace
{

// Smooths the step of a naive saw or square over one sample (polynomial band-limited step), which
// removes most of the aliasing that makes raw waveforms sound harsh.
double polyBlep(double t, double dt)
{
    // Just after a wrap, t is rescaled to 0..1 and the result runs from -1 at t = 0 up to 0 at t =
    // dt. Just before a wrap, t is rescaled to -1..0, and (t + 1)² runs from 0 up to 1 at the wrap
    // itself. Between the two zones no correction is applied.
    if (t < dt)
    {
        t /= dt;
        return t + t - t * t - 1.0;
    }
    if (t > 1.0 - dt)
    {
        t = (t - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

double wrapTurn(double t)
{
    return t - std::floor(t);
}

double oscillator(Wave wave, double phase, double dt, double pulseWidth)
{
    switch (wave)
    {
    case Wave::Sine:
        return sineTurns(phase);
    case Wave::Triangle:
        // Phase 0 gives 1, phase 0.5 gives -1, and phase 1 gives 1 again, so the wave has no jump
        // and needs no smoothing.
        return 4.0 * std::fabs(phase - 0.5) - 1.0;
    case Wave::Saw:
        return 2.0 * phase - 1.0 - polyBlep(phase, dt);
    case Wave::Square:
        // The rising edge sits at phase 0. Shifting the phase by 1 - pulseWidth moves the falling
        // edge at pulseWidth onto the wrap point, so the same smoothing can be subtracted there.
        return (phase < pulseWidth ? 1.0 : -1.0) + polyBlep(phase, dt) -
               polyBlep(wrapTurn(phase + 1.0 - pulseWidth), dt);
    }
    return 0.0;
}

// After release the level falls linearly from wherever attack or decay had reached. With the
// default envelope and 0.05 s held, decay is 0.045 s in, giving 1 - 0.3 × 0.45 = 0.865. At 0.1 s,
// halfway through release, the level is 0.4325.
double envelopeLevel(const Envelope& env, double t, double heldSeconds)
{
    auto attackDecay = [&env](double time)
    {
        if (time < env.attack)
        {
            return time / env.attack;
        }
        time -= env.attack;
        if (time < env.decay)
        {
            return 1.0 - (1.0 - env.sustain) * time / env.decay;
        }
        return env.sustain;
    };
    if (t < heldSeconds)
    {
        return attackDecay(t);
    }
    const double fromLevel = attackDecay(heldSeconds);
    const double r = (t - heldSeconds) / env.release;
    return r >= 1.0 ? 0.0 : fromLevel * (1.0 - r);
}

// Equal-power pan: -1 left, 0 centre, +1 right.
void panGains(double pan, double& left, double& right)
{
    // At pan 0 the angle is an eighth of a turn, so both gains are about 0.707. At pan -1 the left
    // gain is 1 and the right gain is 0.
    const double angle = (pan + 1.0) * 0.125; // turns: 0 .. 1/4
    left = sineTurns(angle + 0.25);
    right = sineTurns(angle);
}

// Chamberlin state-variable low-pass.
struct LowPass
{
    double low = 0.0;
    double band = 0.0;
    double process(double in, double cutoff, double damping)
    {
        if (cutoff > 7000.0)
        {
            cutoff = 7000.0;
        }
        // Two steps per sample: as the cutoff nears a fifth of the rate, one step of this filter
        // strays from its tuning and nears instability.
        const double f = 2.0 * sineTurns(cutoff / (4.0 * SAMPLE_RATE));
        for (int step = 0; step < 2; ++step)
        {
            low += f * band;
            const double high = in - low - damping * band;
            band += f * high;
        }
        return low;
    }
};

} // namespace

void Track::mix(const Track& other, double gain)
{
    // A shorter other track repeats, because its index is taken modulo its own length.
    for (size_t i = 0; i < frames(); ++i)
    {
        _left[i] += other._left[i % other.frames()] * gain;
        _right[i] += other._right[i % other.frames()] * gain;
    }
}

void playNote(Track& track, const Voice& voice, size_t start, size_t held, int pitch, double velocity, double pan)
{
    const double heldSeconds = static_cast<double>(held) / SAMPLE_RATE;
    // The note runs on through the release time plus one frame. With a 0.1 s release that adds
    // 4411 frames after `held`. Track::add wraps anything past the track's end back to its start.
    const size_t length = held + static_cast<size_t>(voice.amp.release * SAMPLE_RATE) + 1;
    const double frequency = noteFrequency(pitch);
    // This is the per-sample factor that makes the cutoff sweep fall to 1/e after sweepTime
    // seconds.
    const double sweepDecay = expDet(-1.0 / (voice.sweepTime * SAMPLE_RATE));
    double gainL = 0.0;
    double gainR = 0.0;
    panGains(pan, gainL, gainR);

    double phase = 0.0;
    double phase2 = 0.0;
    double sweep = voice.cutoffSweep;
    LowPass filter;
    for (size_t i = 0; i < length; ++i)
    {
        const double t = static_cast<double>(i) / SAMPLE_RATE;
        double f = frequency;
        if (voice.vibratoDepth > 0.0 && t > voice.vibratoDelay)
        {
            // Vibrato depth grows linearly over the first 0.3 s after vibratoDelay and stays full
            // after that.
            const double ramp = t - voice.vibratoDelay < 0.3 ? (t - voice.vibratoDelay) / 0.3 : 1.0;
            f *= 1.0 + voice.vibratoDepth * ramp * sineTurns(voice.vibratoRate * t);
        }
        const double dt = f / SAMPLE_RATE;
        // The second oscillator keeps its own phase and advances secondRatio times as fast, so its
        // pitch follows the vibrato of the first.
        const double dt2 = dt * voice.secondRatio;
        double sample = oscillator(voice.wave, phase, dt, voice.pulseWidth);
        if (voice.secondLevel > 0.0)
        {
            sample += voice.secondLevel * oscillator(voice.second, phase2, dt2, voice.pulseWidth);
        }
        phase = wrapTurn(phase + dt);
        phase2 = wrapTurn(phase2 + dt2);

        const double filtered = filter.process(sample, voice.cutoff + sweep, voice.damping);
        sweep *= sweepDecay;
        const double out = filtered * envelopeLevel(voice.amp, t, heldSeconds) * velocity * voice.gain;
        track.add(start + i, out * gainL, out * gainR);
    }
}

void DrumKit::hit(Track& track, Drum drum, size_t start, double velocity, double pan)
{
    double gainL = 0.0;
    double gainR = 0.0;
    panGains(pan, gainL, gainR);
    // Each hit gets its own noise, still fixed: seeded from the kit and the hit's position.
    Noise noise(_seed ^ static_cast<uint32_t>(start * 2654435761u));

    double seconds = 0.0;
    switch (drum)
    {
    case Drum::Kick:
        seconds = 0.45;
        break;
    case Drum::Snare:
        seconds = 0.3;
        break;
    case Drum::ClosedHat:
        seconds = 0.09;
        break;
    case Drum::OpenHat:
        seconds = 0.4;
        break;
    }
    // For example, a kick lasts 0.45 × 44100 = 19845 frames.
    const size_t length = static_cast<size_t>(seconds * SAMPLE_RATE);
    const double perSample = 1.0 / SAMPLE_RATE;
    // Each factor multiplies an amplitude every sample, so that amplitude falls to 1/e after the
    // number of seconds given in its divisor.
    const double ampKick = expDet(-perSample / 0.16);
    const double pitchKick = expDet(-perSample / 0.035);
    const double toneSnare = expDet(-perSample / 0.05);
    const double noiseSnare = expDet(-perSample / 0.07);
    const double hatClosed = expDet(-perSample / 0.022);
    const double hatOpen = expDet(-perSample / 0.12);

    double amp = 1.0;
    double amp2 = 1.0;
    double sweep = 1.0;
    double phase = 0.0;
    double lowNoise = 0.0;
    double lowNoise2 = 0.0;
    for (size_t i = 0; i < length; ++i)
    {
        // The last 64 frames ramp down linearly, reaching 1/64 on the final frame, so a hit that
        // is cut at `length` ends without a click.
        const double fadeOut = i + 64 >= length ? static_cast<double>(length - i) / 64.0 : 1.0;
        double out = 0.0;
        switch (drum)
        {
        case Drum::Kick:
        {
            // The pitch starts at 164 Hz and glides down towards 44 Hz as the sweep decays.
            const double f = 44.0 + 120.0 * sweep;
            phase = wrapTurn(phase + f * perSample);
            double body = sineTurns(phase) * amp * 1.4;
            // This soft clip maps the peak body level of 1.4 to about 0.93.
            body = body / (1.0 + std::fabs(body)) * 1.6; // a little warmth
            const double click = i < 90 ? noise.next() * 0.12 * (1.0 - i / 90.0) : 0.0;
            out = body + click;
            amp *= ampKick;
            sweep *= pitchKick;
            break;
        }
        case Drum::Snare:
        {
            phase = wrapTurn(phase + 185.0 * perSample);
            const double n = noise.next();
            // This one-pole low-pass of the noise is subtracted from the noise itself, which
            // leaves only the bright part.
            lowNoise += 0.25 * (n - lowNoise);
            const double bright = n - lowNoise; // high-passed noise
            out = sineTurns(phase) * amp * 0.55 + bright * amp2 * 0.8;
            amp *= toneSnare;
            amp2 *= noiseSnare;
            break;
        }
        case Drum::ClosedHat:
        case Drum::OpenHat:
        {
            const double n = noise.next();
            lowNoise += 0.45 * (n - lowNoise);
            const double high = n - lowNoise;
            // The hats use high-pass then low-pass noise, and the open hat differs from the closed
            // hat only in its decay rate.
            lowNoise2 += 0.6 * (high - lowNoise2); // take the harshest top off
            out = lowNoise2 * amp * 1.2;
            amp *= drum == Drum::ClosedHat ? hatClosed : hatOpen;
            break;
        }
        }
        out *= velocity * fadeOut;
        track.add(start + i, out * gainL, out * gainR);
    }
}

void pingPongDelay(const Track& send, Track& out, size_t delayFrames, double feedback, double wet)
{
    const size_t n = send.frames();
    std::vector<double> echoL(n, 0.0);
    std::vector<double> echoR(n, 0.0);
    double darkL = 0.0;
    double darkR = 0.0;
    // Within a pass, frames earlier than delayFrames read echoes written near the end in the
    // previous pass. Repeating the passes carries the tail of the loop round to its start. The
    // dark filter states also carry over from one pass to the next.
    for (int pass = 0; pass < 3; ++pass)
    {
        for (size_t i = 0; i < n; ++i)
        {
            // This reads the frame delayFrames earlier, wrapping below zero to the end of the
            // loop.
            const size_t from = (i + n - delayFrames % n) % n;
            const double in = 0.5 * (send.left(from) + send.right(from));
            // The left echo feeds the right and back, each trip a little darker.
            darkL += 0.35 * (in + feedback * echoR[from] - darkL);
            // Only the left echo takes the dry signal. The right echo hears only the left echo fed
            // back, so the repeats alternate sides.
            darkR += 0.35 * (feedback * echoL[from] - darkR);
            echoL[i] = darkL;
            echoR[i] = darkR;
        }
    }
    for (size_t i = 0; i < n; ++i)
    {
        out.add(i, echoL[i] * wet, echoR[i] * wet);
    }
}

std::vector<int16_t> master(const Track& mix, double targetRms, double ceiling, size_t joinFrames)
{
    const size_t n = mix.frames();
    double sum = 0.0;
    double peak = 0.0;
    for (size_t i = 0; i < n; ++i)
    {
        sum += mix.left(i) * mix.left(i) + mix.right(i) * mix.right(i);
        peak = std::fmax(peak, std::fmax(std::fabs(mix.left(i)), std::fabs(mix.right(i))));
    }
    // The RMS is taken over both channels together, which is why the sum is divided by 2n.
    const double rms = std::sqrt(sum / (2.0 * static_cast<double>(n)));
    double gain = rms > 0.0 ? targetRms / rms : 1.0;
    // Never ask the limiter to take off more than a few dB.
    if (peak * gain > ceiling * 1.4)
    {
        gain = ceiling * 1.4 / peak;
    }
    const double knee = ceiling * 0.7;
    auto limit = [knee, ceiling](double x)
    {
        const double a = std::fabs(x);
        if (a <= knee)
        {
            return x;
        }
        // Above the knee, the output only approaches the ceiling and never reaches it. A sample at
        // the ceiling comes out at 0.85 × ceiling, and the largest allowed peak of 1.4 × ceiling
        // comes out at 0.91 × ceiling.
        const double u = (a - knee) / (ceiling - knee);
        const double y = knee + (ceiling - knee) * u / (1.0 + u);
        return x < 0.0 ? -y : y;
    };
    // Symmetric about the join: the last frame fades as far as the first.
    auto join = [n, joinFrames](size_t i)
    {
        // fromJoin is the distance to the nearer end, so frame n - 1 gets the same fade as frame
        // 0. If joinFrames is 0, nothing is faded.
        const size_t fromJoin = i < n / 2 ? i : n - 1 - i;
        if (fromJoin >= joinFrames)
        {
            return 1.0;
        }
        // cos(pi t), as a sine a quarter turn on.
        const double t = (static_cast<double>(fromJoin) + 0.5) / static_cast<double>(joinFrames);
        return 0.5 - 0.5 * sineTurns(t / 2.0 + 0.25);
    };
    std::vector<int16_t> pcm(2 * n);
    for (size_t i = 0; i < n; ++i)
    {
        const double channels[2] = {mix.left(i), mix.right(i)};
        const double fade = join(i);
        for (int c = 0; c < 2; ++c)
        {
            // The value is rounded to the nearest step and clamped to ±32767, so -32768 is never
            // produced.
            long v = static_cast<long>(std::floor(limit(channels[c] * gain) * fade * 32767.0 + 0.5));
            v = v > 32767 ? 32767 : (v < -32767 ? -32767 : v);
            pcm[2 * i + static_cast<size_t>(c)] = static_cast<int16_t>(v);
        }
    }
    return pcm;
}

} // namespace songs
