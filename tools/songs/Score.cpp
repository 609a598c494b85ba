/*
 * Turns the written score into timed events: pitched notes, drum hits and one chord per bar.
 * Melodic and chord bars are split on whitespace, each pitch token goes through parsePitch to a
 * MIDI number, and step positions count from the first bar at stepsPerBar steps a bar. Drum bars
 * are read character by character instead, with spaces only for layout. Any malformed bar or token
 * throws std::runtime_error quoting the text, so a bad score stops generation rather than yielding
 * wrong audio.
 */
#include "Score.h"

#include <sstream>
#include <stdexcept>

namespace songs
{

namespace
{

// Splits on any run of whitespace, so extra spaces are ignored and a blank bar yields no tokens at
// all.
std::vector<std::string> tokens(const std::string& text)
{
    std::istringstream in(text);
    std::vector<std::string> out;
    std::string token;
    while (in >> token)
    {
        out.push_back(token);
    }
    return out;
}

} // namespace

int parsePitch(const std::string& name)
{
    // Semitones above C for each letter, indexed by the letter minus 'A'; e.g. "A4" takes 9 here
    // and returns 12 * 5 + 9 = 69.
    static const int kBase[7] = {9, 11, 0, 2, 4, 5, 7}; // A B C D E F G
    // Requiring two characters lets name[1] be read below without a bounds check.
    if (name.size() < 2 || name[0] < 'A' || name[0] > 'G')
    {
        throw std::runtime_error("bad pitch '" + name + "'");
    }
    int semitone = kBase[name[0] - 'A'];
    size_t i = 1;
    if (name[i] == '#')
    {
        ++semitone;
        ++i;
    }
    else if (name[i] == 'b')
    {
        --semitone;
        ++i;
    }
    // After an optional accidental exactly one character must remain, an octave digit from 0 to 8,
    // so "C#" and "C10" both throw.
    if (i + 1 != name.size() || name[i] < '0' || name[i] > '8')
    {
        throw std::runtime_error("bad pitch '" + name + "'");
    }
    const int octave = name[i] - '0';
    // Octave -1 starts at 0, so C4 gives 60, and "Cb4" gives 59, which is B3.
    return 12 * (octave + 1) + semitone;
}

std::vector<Note> parseNotes(const std::vector<std::string>& bars, int stepsPerBar)
{
    std::vector<Note> notes;
    // Kept across bars, so a "-" opening a bar extends the last note of the bar before; after a
    // "." a hold throws.
    bool holding = false;
    for (size_t bar = 0; bar < bars.size(); ++bar)
    {
        const std::vector<std::string> steps = tokens(bars[bar]);
        if (static_cast<int>(steps.size()) != stepsPerBar)
        {
            throw std::runtime_error("bar " + std::to_string(bar + 1) + " has " + std::to_string(steps.size()) +
                                     " steps: '" + bars[bar] + "'");
        }
        for (int s = 0; s < stepsPerBar; ++s)
        {
            const std::string& token = steps[static_cast<size_t>(s)];
            const int step = static_cast<int>(bar) * stepsPerBar + s;
            if (token == "-")
            {
                if (!holding)
                {
                    throw std::runtime_error("'-' without a note in bar " + std::to_string(bar + 1));
                }
                // holding is only true once a note has been pushed, so notes.back() exists here.
                ++notes.back().steps;
            }
            else if (token == ".")
            {
                holding = false;
            }
            else
            {
                // Each note starts one step long, and every following "-" adds a step.
                notes.push_back(Note{step, 1, parsePitch(token)});
                holding = true;
            }
        }
    }
    return notes;
}

std::vector<Hit> parseHits(const std::vector<std::string>& bars, int stepsPerBar)
{
    std::vector<Hit> hits;
    for (size_t bar = 0; bar < bars.size(); ++bar)
    {
        int s = 0;
        for (char c : bars[bar])
        {
            if (c == ' ')
            {
                continue;
            }
            // Checked before counting, so an overlong bar throws at its first excess character.
            if (s >= stepsPerBar)
            {
                throw std::runtime_error("drum bar too long: '" + bars[bar] + "'");
            }
            // Every mark other than '.' becomes a hit; the player is what rejects marks it has no
            // sound for.
            if (c != '.')
            {
                hits.push_back(Hit{static_cast<int>(bar) * stepsPerBar + s, c});
            }
            ++s;
        }
        if (s != stepsPerBar)
        {
            throw std::runtime_error("drum bar too short: '" + bars[bar] + "'");
        }
    }
    return hits;
}

std::vector<std::vector<int>> parseChords(const std::vector<std::string>& bars)
{
    std::vector<std::vector<int>> chords;
    for (const std::string& bar : bars)
    {
        std::vector<int> chord;
        for (const std::string& name : tokens(bar))
        {
            chord.push_back(parsePitch(name));
        }
        // A blank bar throws, so every chord returned holds at least one pitch.
        if (chord.empty())
        {
            throw std::runtime_error("empty chord");
        }
        chords.push_back(chord);
    }
    return chords;
}

std::vector<std::string> repeatBar(const std::string& bar, int count)
{
    // Callers may overwrite single copies afterwards, as the songs do for their fill bars.
    return std::vector<std::string>(static_cast<size_t>(count), bar);
}

} // namespace songs
