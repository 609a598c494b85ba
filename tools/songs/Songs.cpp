// skidder_songs <output folder>
// Writes MenuSong.ogg (calm, 98 BPM) and LevelSong.ogg (driving, 140 BPM): looping stereo songs with
// a lead, a bass line, chords and drums, synthesised here and encoded with libvorbisenc. The output
// depends on nothing but this source, so the build can regenerate the committed files byte for byte.
#include "Score.h"
#include "Synth.h"
#include "VorbisWriter.h"

#include <cstdio>
#include <exception>
#include <stdexcept>
#include <string>
#include <vector>

using namespace songs;

namespace
{

// Every bar string in both songs must hold exactly this many tokens or drum characters, or the
// parsers throw.
constexpr int STEPS_PER_BAR = 16; // sixteenth notes in 4/4
// Frames (3 ms) over which each song fades in at its start and out at its end, where it loops.
constexpr size_t JOIN_FRAMES = SAMPLE_RATE * 3 / 1000;

// Frames per sixteenth note. The tempos are chosen so this is a whole number: every step, and so
// every bar and the whole loop, starts exactly on a sample.
size_t stepFrames(int bpm)
{
    // A step is a quarter of a beat, so frames per step is frames per minute over four times the
    // tempo.
    const int framesPerMinute = SAMPLE_RATE * 60;
    // Any remainder would let steps drift off sample boundaries, so such a tempo throws instead of
    // being rounded.
    if (framesPerMinute % (bpm * 4) != 0)
    {
        throw std::runtime_error("tempo " + std::to_string(bpm) + " does not divide the sample rate");
    }
    return static_cast<size_t>(framesPerMinute / (bpm * 4));
}

// Plays a melodic part; `gate` is the held fraction of each written length.
void playPart(Track& track, const Voice& voice, const std::vector<Note>& notes, size_t step, double gate,
              double velocity, double pan)
{
    for (const Note& note : notes)
    {
        // The written length scaled by gate and truncated to whole frames; a 4-step note at gate
        // 0.9 holds 3.6 steps, leaving a short gap before the next note.
        const size_t held = static_cast<size_t>(static_cast<double>(note.steps * step) * gate);
        playNote(track, voice, static_cast<size_t>(note.step) * step, held, note.pitch, velocity, pan);
    }
}

// A riff over one root per bar: each token is a step, either semitones above the root, "-" to hold
// or "." for silence.
std::vector<Note> riff(const std::vector<std::string>& roots, const std::string& pattern)
{
    // Builds each bar as text and reparses it through parseNotes, so holds and rests follow the
    // same rules as written parts.
    std::vector<std::string> bars;
    for (const std::string& root : roots)
    {
        const int base = parsePitch(root);
        std::string bar;
        size_t pos = 0;
        // Splits on single spaces by hand; empty tokens from doubled spaces are skipped.
        while (pos < pattern.size())
        {
            const size_t end = pattern.find(' ', pos);
            const std::string token = pattern.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
            pos = end == std::string::npos ? pattern.size() : end + 1;
            if (token.empty())
            {
                continue;
            }
            if (token == "-" || token == ".")
            {
                bar += token + " ";
                continue;
            }
            static const char* kNames[12] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
            // std::stoi throws on a token that is not a number, which ends up in main's catch;
            // e.g. root "A1" is 33 and token "12" gives 45.
            const int pitch = base + std::stoi(token);
            // Turns the pitch back into a name parsePitch accepts: 45 gives "A" and octave 45 / 12
            // - 1 = 2, so "A2".
            bar += std::string(kNames[pitch % 12]) + std::to_string(pitch / 12 - 1) + " ";
        }
        bars.push_back(bar);
    }
    return parseNotes(bars, STEPS_PER_BAR);
}

// Broken chords: each token of the pattern picks a note of the bar's chord (0 = lowest), "." rests.
std::vector<Note> arpeggio(const std::vector<std::vector<int>>& chords, const std::string& pattern, int transpose)
{
    std::vector<Note> notes;
    std::vector<std::string> steps;
    size_t pos = 0;
    while (pos < pattern.size())
    {
        const size_t end = pattern.find(' ', pos);
        const std::string token = pattern.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
        pos = end == std::string::npos ? pattern.size() : end + 1;
        if (!token.empty())
        {
            steps.push_back(token);
        }
    }
    // The pattern is one bar, reused unchanged for every chord.
    if (static_cast<int>(steps.size()) != STEPS_PER_BAR)
    {
        throw std::runtime_error("arpeggio pattern needs " + std::to_string(STEPS_PER_BAR) + " steps");
    }
    for (size_t bar = 0; bar < chords.size(); ++bar)
    {
        for (int s = 0; s < STEPS_PER_BAR; ++s)
        {
            const std::string& token = steps[static_cast<size_t>(s)];
            if (token == ".")
            {
                continue;
            }
            const std::vector<int>& chord = chords[bar];
            // A non-numeric token makes std::stoi throw here.
            const size_t index = static_cast<size_t>(std::stoi(token));
            // Indexes past the chord wrap to its start an octave up: on A3 C4 E4 (57, 60, 64),
            // index 4 gives 60 + 12, then 84 after transposing by 12.
            const int pitch = chord[index % chord.size()] + 12 * static_cast<int>(index / chord.size()) + transpose;
            // Arpeggio notes are written one step long; the callers choose how long each actually
            // sounds.
            notes.push_back(Note{static_cast<int>(bar) * STEPS_PER_BAR + s, 1, pitch});
        }
    }
    return notes;
}

// Pads: each chord held for its bar, every note twice, slightly apart in pitch and in space, which
// is what makes them wide.
void playPads(Track& track, Voice voice, const std::vector<std::vector<int>>& chords, size_t step, double width)
{
    // One chord per bar, so the number of chords sets how many bars get pads.
    for (size_t bar = 0; bar < chords.size(); ++bar)
    {
        for (int pitch : chords[bar])
        {
            // Every note of a chord starts on the bar's first frame.
            const size_t start = bar * STEPS_PER_BAR * step;
            // Held half a step short of the bar so each chord releases before the next one starts.
            const size_t held = STEPS_PER_BAR * step - step / 2;
            // The two copies differ only in secondRatio, set either side of 1, and in opposite
            // pans of the given width; voice is a copy, so these changes stay out of the caller's
            // voice.
            voice.secondRatio = 1.004;
            playNote(track, voice, start, held, pitch, 1.0, -width);
            voice.secondRatio = 0.996;
            playNote(track, voice, start, held, pitch, 1.0, width);
        }
    }
}

// Maps a drum mark in the score to the drum it plays and how hard.
struct DrumSound
{
    char mark;
    Drum drum;
    double velocity;
};

void playDrums(Track& track, DrumKit& kit, const std::vector<Hit>& hits, size_t step,
               const std::vector<DrumSound>& sounds, double pan)
{
    for (const Hit& hit : hits)
    {
        bool known = false;
        // Every entry with the matching mark plays, so one mark may trigger several drums; a mark
        // with no entry throws.
        for (const DrumSound& sound : sounds)
        {
            if (sound.mark == hit.mark)
            {
                // A hit lands on its step's first frame.
                kit.hit(track, sound.drum, static_cast<size_t>(hit.step) * step, sound.velocity, pan);
                known = true;
            }
        }
        if (!known)
        {
            throw std::runtime_error(std::string("unknown drum mark '") + hit.mark + "'");
        }
    }
}

// ---------------------------------------------------------------------------------------------
// The menu song: C major, 98 BPM, 8 bars. Soft lead over warm chords, a round bass, a laid-back beat.
// The last bar rests on G7 so the loop falls back into the first bar's C.

std::vector<int16_t> menuSong()
{
    const int bpm = 98;
    const size_t step = stepFrames(bpm);
    const int bars = 8;

    // One chord per bar, parsed into harmony for the pads and the bell arpeggio.
    const std::vector<std::string> chords = {
        "C4 E4 G4 B4", // Cmaj7
        "A3 C4 E4 G4", // Am7
        "F3 A3 C4 E4", // Fmaj7
        "G3 B3 D4 G4", // G
        "C4 E4 G4 B4", // Cmaj7
        "E3 G3 B3 D4", // Em7
        "F3 A3 C4 E4", // Fmaj7
        "G3 B3 D4 F4", // G7
    };
    const std::vector<std::string> melody = {
        "E5 - - - G5 - - - B5 - - - A5 - G5 -",  "E5 - - - - - - - C5 - D5 - E5 - - -",
        "F5 - - - E5 - - - C5 - - - A4 - - -",   "D5 - - - - - - - . . B4 - D5 - - -",
        "E5 - - - G5 - - - C6 - - - B5 - G5 -",  "B5 - - - - - A5 - G5 - - - E5 - - -",
        "A5 - - - G5 - F5 - E5 - - - C5 - D5 -", "D5 - - - - - - - B4 - - - . . . .",
    };
    const std::vector<std::string> bass = {
        "C2 - - - - - - - G2 - - - E2 - - -", "A1 - - - - - - - E2 - - - G2 - - -",
        "F1 - - - - - - - C2 - - - A1 - - -", "G1 - - - - - - - D2 - - - B1 - - -",
        "C2 - - - - - - - G2 - - - E2 - - -", "E2 - - - - - - - B1 - - - D2 - - -",
        "F1 - - - - - - - C2 - - - A1 - - -", "G1 - - - - - - - G1 - - - B1 - D2 -",
    };
    // Each drum part repeats one bar; index 7, the last bar, is then replaced by a fill.
    std::vector<std::string> kick = repeatBar("x......x..x.....", bars);
    std::vector<std::string> snare = repeatBar("....x.......x...", bars);
    std::vector<std::string> hats = repeatBar("x.g.x.g.x.g.x.gg", bars);
    kick[7] = "x......x..x..x..";
    snare[7] = "....x.......x.gg";

    const std::vector<std::vector<int>> harmony = parseChords(chords);
    // The track is exactly bars * 16 steps long, so the loop ends on a step boundary.
    Track mix(static_cast<size_t>(bars) * STEPS_PER_BAR * step);
    // A second buffer of the same length that only the delay reads: whatever is played into it is
    // heard solely as echoes.
    Track send(mix.frames());

    Voice pad;
    pad.wave = Wave::Saw;
    pad.second = Wave::Saw;
    pad.secondLevel = 0.8;
    pad.amp = Envelope{0.45, 0.6, 0.75, 0.8};
    pad.cutoff = 850.0;
    pad.damping = 1.3;
    pad.gain = 0.05;
    playPads(mix, pad, harmony, step, 0.6);

    Voice lead;
    lead.wave = Wave::Triangle;
    lead.second = Wave::Square;
    lead.secondLevel = 0.25;
    lead.secondRatio = 1.002;
    lead.pulseWidth = 0.3;
    lead.amp = Envelope{0.02, 0.35, 0.6, 0.3};
    lead.cutoff = 3000.0;
    lead.cutoffSweep = 1500.0;
    lead.sweepTime = 0.2;
    lead.vibratoDepth = 0.004;
    lead.vibratoRate = 5.0;
    lead.vibratoDelay = 0.25;
    lead.gain = 0.3;
    const std::vector<Note> leadNotes = parseNotes(melody, STEPS_PER_BAR);
    playPart(mix, lead, leadNotes, step, 0.92, 1.0, -0.15);
    // The lead is played twice, panned into the mix and centred into the send, so its echoes are
    // separate from the dry lead.
    playPart(send, lead, leadNotes, step, 0.92, 1.0, 0.0);

    Voice bell;
    bell.wave = Wave::Sine;
    bell.second = Wave::Triangle;
    bell.secondLevel = 0.3;
    bell.secondRatio = 2.0;
    bell.amp = Envelope{0.003, 0.35, 0.0, 0.2};
    bell.cutoff = 3000.0;
    bell.gain = 0.09;
    // Sixteen-step pattern with rests on odd steps, transposed up an octave; index 3 reaches the
    // fourth note of these four-note chords.
    const std::vector<Note> bells = arpeggio(harmony, "0 . 2 . 1 . 3 . 2 . 1 . 3 . 2 .", 12);
    for (size_t i = 0; i < bells.size(); ++i)
    {
        const Note& n = bells[i];
        // Alternate bell notes go left and right by their index in the list.
        playNote(mix, bell, static_cast<size_t>(n.step) * step, step, n.pitch, 1.0, i % 2 ? 0.55 : -0.55);
    }
    for (const Note& n : bells)
    {
        // The bells feed the echoes at half velocity.
        playNote(send, bell, static_cast<size_t>(n.step) * step, step, n.pitch, 0.5, 0.0);
    }

    Voice bassVoice;
    bassVoice.wave = Wave::Triangle;
    bassVoice.second = Wave::Square;
    bassVoice.secondLevel = 0.3;
    bassVoice.secondRatio = 1.0;
    bassVoice.amp = Envelope{0.006, 0.4, 0.7, 0.12};
    bassVoice.cutoff = 420.0;
    bassVoice.cutoffSweep = 500.0;
    bassVoice.sweepTime = 0.08;
    bassVoice.gain = 0.42;
    // The bass goes into the mix only, so it gets no echo.
    playPart(mix, bassVoice, parseNotes(bass, STEPS_PER_BAR), step, 0.9, 1.0, 0.0);

    // A constant seed keeps the drum noise the same on every run, as the byte-for-byte output
    // needs.
    DrumKit kit(0x6d656e75u);
    playDrums(mix, kit, parseHits(kick, STEPS_PER_BAR), step, {{'x', Drum::Kick, 0.45}}, 0.0);
    playDrums(mix, kit, parseHits(snare, STEPS_PER_BAR), step, {{'x', Drum::Snare, 0.3}, {'g', Drum::Snare, 0.12}},
              -0.1);
    playDrums(mix, kit, parseHits(hats, STEPS_PER_BAR), step,
              {{'x', Drum::ClosedHat, 0.4}, {'g', Drum::ClosedHat, 0.2}}, 0.3);

    // Dotted-eighth echoes.
    pingPongDelay(send, mix, 3 * step, 0.45, 0.35);
    // Returns the whole song as one sample buffer, faded over JOIN_FRAMES at both ends where it
    // loops.
    return master(mix, 0.14, 0.84, JOIN_FRAMES);
}

// ---------------------------------------------------------------------------------------------
// The race song: A minor, 140 BPM, 16 bars. Sawtooth lead, pulsing octave bass, a sixteenth
// arpeggio and four-on-the-floor drums. Bars 1-8 state the theme, 9-16 climb higher; the last two
// bars sit on E major, which leads straight back into the A minor of bar 1.

std::vector<int16_t> levelSong()
{
    const int bpm = 140;
    const size_t step = stepFrames(bpm);
    const int bars = 16;

    const std::vector<std::string> chords = {
        "A3 C4 E4", "F3 A3 C4", "C4 E4 G4", "G3 B3 D4", "A3 C4 E4", "F3 A3 C4", "C4 E4 G4",  "E3 G#3 B3",
        "F3 A3 C4", "G3 B3 D4", "A3 C4 E4", "A3 C4 E4", "F3 A3 C4", "G3 B3 D4", "E3 G#3 B3", "E3 G#3 B3",
    };
    // One root per bar; riff makes one bar per root, so this must hold 16 entries to fill the
    // track.
    const std::vector<std::string> roots = {"A1", "F1", "C2", "G1", "A1", "F1", "C2", "E1",
                                            "F1", "G1", "A1", "A1", "F1", "G1", "E1", "E1"};
    const std::vector<std::string> melody = {
        "A4 - - C5 - - E5 - D5 - C5 - D5 - E5 -", "F5 - - E5 - - C5 - A4 - - - C5 - - -",
        "G5 - - E5 - - C5 - E5 - G5 - C6 - - -",  "B5 - - - A5 - G5 - D5 - - - . . . .",
        "A4 - - C5 - - E5 - D5 - C5 - D5 - E5 -", "F5 - - E5 - - C5 - A5 - - - G5 - F5 -",
        "E5 - - - C5 - E5 - G5 - - - E5 - C5 -",  "B4 - - - G#4 - B4 - E5 - - - D5 - B4 -",
        "C6 - - - A5 - - - F5 - - - A5 - C6 -",   "B5 - - - G5 - - - D5 - - - G5 - B5 -",
        "C6 - - - - - B5 - A5 - - - E5 - - -",    "A5 - G5 - E5 - D5 - C5 - D5 - E5 - - -",
        "F5 - - - A5 - - - C6 - - - A5 - - -",    "G5 - - - B5 - - - D6 - - - B5 - - -",
        "G#5 - - - - - E5 - B4 - - - E5 - - -",   "G#5 - - - B5 - - - - - - - . . . .",
    };
    std::vector<std::string> kick = repeatBar("x...x...x...x...", bars);
    std::vector<std::string> snare = repeatBar("....x.......x...", bars);
    // The 'o' marks need the OpenHat entry given to playDrums below, or it throws.
    std::vector<std::string> hats = repeatBar("xgo.xgo.xgo.xgog", bars);
    // The 8th and 16th bars get fills.
    kick[7] = "x...x...x...x.x.";
    snare[7] = "....x.......x.gx";
    kick[15] = "x...x...x.x.x...";
    snare[15] = "....x...x.gxxgxx";
    hats[15] = "xgo.xgo.x.x.x.x.";

    const std::vector<std::vector<int>> harmony = parseChords(chords);
    Track mix(static_cast<size_t>(bars) * STEPS_PER_BAR * step);
    Track send(mix.frames());

    Voice pad;
    pad.wave = Wave::Saw;
    pad.second = Wave::Saw;
    pad.secondLevel = 0.8;
    pad.amp = Envelope{0.15, 0.5, 0.6, 0.4};
    pad.cutoff = 1100.0;
    pad.damping = 1.3;
    pad.gain = 0.035;
    playPads(mix, pad, harmony, step, 0.7);

    Voice lead;
    lead.wave = Wave::Saw;
    lead.second = Wave::Square;
    lead.secondLevel = 0.5;
    lead.secondRatio = 1.004;
    lead.pulseWidth = 0.4;
    lead.amp = Envelope{0.006, 0.2, 0.7, 0.15};
    lead.cutoff = 2000.0;
    lead.cutoffSweep = 2500.0;
    lead.sweepTime = 0.15;
    lead.vibratoDepth = 0.005;
    lead.vibratoRate = 6.0;
    lead.vibratoDelay = 0.18;
    lead.gain = 0.22;
    const std::vector<Note> leadNotes = parseNotes(melody, STEPS_PER_BAR);
    playPart(mix, lead, leadNotes, step, 0.9, 1.0, 0.1);
    playPart(send, lead, leadNotes, step, 0.9, 1.0, 0.0);

    Voice pluck;
    pluck.wave = Wave::Square;
    pluck.secondLevel = 0.0;
    pluck.pulseWidth = 0.25;
    pluck.amp = Envelope{0.002, 0.11, 0.0, 0.04};
    pluck.cutoff = 1400.0;
    pluck.cutoffSweep = 2600.0;
    pluck.sweepTime = 0.05;
    pluck.gain = 0.07;
    // Three-note chords here, so indices 3 and 4 wrap to the root and the second note an octave
    // up.
    const std::vector<Note> plucks = arpeggio(harmony, "0 1 2 3 2 1 0 1 2 3 4 3 2 1 2 3", 12);
    for (size_t i = 0; i < plucks.size(); ++i)
    {
        const Note& n = plucks[i];
        // The pattern has no rests, so every fourth pluck falls on a beat and gets full velocity;
        // plucks sound for half a step.
        playNote(mix, pluck, static_cast<size_t>(n.step) * step, step / 2, n.pitch, i % 4 == 0 ? 1.0 : 0.7,
                 i % 2 ? 0.6 : -0.6);
    }

    Voice bassVoice;
    bassVoice.wave = Wave::Saw;
    bassVoice.second = Wave::Square;
    bassVoice.secondLevel = 0.6;
    bassVoice.secondRatio = 0.5;
    bassVoice.amp = Envelope{0.003, 0.15, 0.6, 0.05};
    bassVoice.cutoff = 380.0;
    bassVoice.cutoffSweep = 1400.0;
    bassVoice.sweepTime = 0.06;
    bassVoice.damping = 0.8;
    bassVoice.gain = 0.3;
    // Root and its octave, with a 7-semitone step near the bar's end.
    playPart(mix, bassVoice, riff(roots, "0 - 12 - 0 - 12 - 0 - 12 - 7 - 12 -"), step, 0.8, 1.0, 0.0);

    // Another constant seed, so this kit also repeats exactly from run to run.
    DrumKit kit(0x72616365u);
    playDrums(mix, kit, parseHits(kick, STEPS_PER_BAR), step, {{'x', Drum::Kick, 0.6}}, 0.0);
    playDrums(mix, kit, parseHits(snare, STEPS_PER_BAR), step, {{'x', Drum::Snare, 0.75}, {'g', Drum::Snare, 0.3}},
              -0.1);
    playDrums(mix, kit, parseHits(hats, STEPS_PER_BAR), step,
              {{'x', Drum::ClosedHat, 0.35}, {'g', Drum::ClosedHat, 0.18}, {'o', Drum::OpenHat, 0.25}}, 0.35);

    // Echoes three steps apart, a dotted eighth.
    pingPongDelay(send, mix, 3 * step, 0.35, 0.25);
    return master(mix, 0.16, 0.84, JOIN_FRAMES);
}

} // namespace

int main(int argc, char** argv)
{
    // Exactly one argument is accepted; a usage error returns 2, apart from the 1 of a failed run.
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    try
    {
        const float quality = 0.3f;
        // The menu song is built and written first; if that write fails the race song is never
        // generated.
        if (!writeVorbis(folder + "/MenuSong.ogg", menuSong(), quality, 0x4d454e55, "Skidder menu") ||
            !writeVorbis(folder + "/LevelSong.ogg", levelSong(), quality, 0x52414345, "Skidder race"))
        {
            return 1;
        }
    }
    catch (const std::exception& e)
    {
        // Score, tempo and pattern errors all throw, and end here with their message.
        std::fprintf(stderr, "skidder_songs: %s\n", e.what());
        return 1;
    }
    return 0;
}
