#pragma once

#include <string>
#include <vector>

// The written form of a song: every part is a list of bars, one string per bar, one token per
// sixteenth step, so the music can be read (and changed) in the source.
namespace songs
{

// A pitched note: starts at a sixteenth step, lasts a number of steps.
struct Note
{
    int step;
    int steps;
    int pitch; // MIDI note number
};

// A drum hit: a step and the character that marked it ('X' accent, 'x' normal, 'g' ghost, 'o' open).
struct Hit
{
    int step;
    char mark;
};

// "C4", "F#3", "Bb2" -> MIDI note number; throws std::runtime_error on anything else.
int parsePitch(const std::string& name);

// A melodic part: each bar holds exactly stepsPerBar space-separated tokens: a pitch starts a note,
// "-" holds the note before it (across bar lines too), "." is silence.
std::vector<Note> parseNotes(const std::vector<std::string>& bars, int stepsPerBar);

// A drum part: each bar holds exactly stepsPerBar characters besides spaces; '.' is silence.
std::vector<Hit> parseHits(const std::vector<std::string>& bars, int stepsPerBar);

// A chord per bar: space-separated pitches, e.g. "A3 C4 E4".
std::vector<std::vector<int>> parseChords(const std::vector<std::string>& bars);

// One bar written once, used for several bars.
std::vector<std::string> repeatBar(const std::string& bar, int count);

} // namespace songs
