// The committed songs, decoded the way the game decodes them: they must loop cleanly as stereo
// music, whatever the generator that wrote them.
#include <gtest/gtest.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

namespace
{

struct Song
{
    const char* file;
    int bpm; // 4/4; the generator picks tempos whose bars are a whole number of samples
};

// CD rate, which both tempos divide: the hats and cymbals reach into its top octave.
constexpr long SONG_RATE = 44100;
// Where a click shows and the music has next to nothing: the top fifth of the band.
constexpr double CLICK_BAND = 0.8 * SONG_RATE / 2;

void PrintTo(const Song& song, std::ostream* out)
{
    *out << song.file << " at " << song.bpm << " BPM";
}

struct Decoded
{
    int channels = 0;
    long rate = 0;
    int64_t total = 0; // frames the stream declares
    std::vector<int16_t> pcm;
    size_t frames() const { return pcm.size() / 2; }
    int left(size_t i) const { return pcm[2 * i]; }
    int right(size_t i) const { return pcm[2 * i + 1]; }
};

Decoded decode(const std::string& path)
{
    Decoded out;
    OggVorbis_File file;
    if (ov_fopen(path.c_str(), &file) != 0)
    {
        ADD_FAILURE() << "cannot open " << path;
        return out;
    }
    const vorbis_info* info = ov_info(&file, -1);
    out.channels = info->channels;
    out.rate = info->rate;
    out.total = ov_pcm_total(&file, -1);
    char buffer[8192];
    int section = 0;
    for (;;)
    {
        const long got = ov_read(&file, buffer, sizeof buffer, 0, 2, 1, &section);
        if (got <= 0)
        {
            EXPECT_EQ(got, 0) << "decode error in " << path;
            break;
        }
        const int16_t* samples = reinterpret_cast<const int16_t*>(buffer);
        out.pcm.insert(out.pcm.end(), samples, samples + got / 2);
    }
    ov_clear(&file);
    return out;
}

class SongsTest : public testing::TestWithParam<Song>
{
protected:
    void SetUp() override
    {
        _song = decode(std::string(TESSERA_RESOURCE_DIR) + "/" + GetParam().file);
        ASSERT_EQ(_song.channels, 2) << "a mono song would pan and fade as the camera moves";
        ASSERT_EQ(_song.rate, SONG_RATE);
        ASSERT_GT(_song.frames(), 0u);
    }
    Decoded _song;
};

TEST_P(SongsTest, LastsAWholeNumberOfBars)
{
    const size_t barFrames = static_cast<size_t>(SONG_RATE * 60 * 4 / GetParam().bpm);
    ASSERT_EQ(SONG_RATE * 60 * 4 % GetParam().bpm, 0);
    EXPECT_EQ(static_cast<int64_t>(_song.frames()), _song.total);
    EXPECT_EQ(_song.frames() % barFrames, 0u) << _song.frames() << " frames, bars of " << barFrames;
    const size_t bars = _song.frames() / barFrames;
    EXPECT_GE(bars, 8u);
    EXPECT_LE(bars, 16u);
}

TEST_P(SongsTest, IsAudibleWithoutClippingAndInStereo)
{
    double sum = 0.0;
    double side = 0.0;
    int peak = 0;
    size_t differing = 0;
    for (size_t i = 0; i < _song.frames(); ++i)
    {
        const int l = _song.left(i);
        const int r = _song.right(i);
        sum += static_cast<double>(l) * l + static_cast<double>(r) * r;
        side += static_cast<double>(l - r) * (l - r);
        peak = std::max({peak, std::abs(l), std::abs(r)});
        differing += l != r;
    }
    const double rms = std::sqrt(sum / (2.0 * _song.frames())) / 32768.0;
    const double sideRms = std::sqrt(side / _song.frames()) / 32768.0;
    EXPECT_GT(rms, 0.05) << "quieter than -26 dBFS";
    EXPECT_LT(rms, 0.4);
    EXPECT_LT(peak, 32767) << "a sample reaches full scale";
    EXPECT_GT(differing, _song.frames() / 2) << "left and right are mostly the same";
    EXPECT_GT(sideRms, rms / 50.0) << "hardly any stereo width";
}

TEST_P(SongsTest, LoopSeamIsNoLargerThanTheSongsOwnSteps)
{
    // Looped playback goes from the last frame straight to the first; that step must look like
    // the music's own sample-to-sample movement, not a click.
    std::vector<int> steps;
    steps.reserve(_song.frames());
    for (size_t i = 1; i < _song.frames(); ++i)
    {
        steps.push_back(std::abs(_song.left(i) - _song.left(i - 1)));
        steps.push_back(std::abs(_song.right(i) - _song.right(i - 1)));
    }
    const size_t rank = steps.size() * 999 / 1000;
    std::nth_element(steps.begin(), steps.begin() + static_cast<std::ptrdiff_t>(rank), steps.end());
    const int usual = steps[rank];
    const size_t last = _song.frames() - 1;
    EXPECT_LE(std::abs(_song.left(0) - _song.left(last)), usual);
    EXPECT_LE(std::abs(_song.right(0) - _song.right(last)), usual);
}

/** The part of a signal above `hertz`: a windowed-sinc high-pass (Blackman, 255 taps). */
std::vector<double> highFrequencies(const std::vector<double>& signal, double hertz)
{
    const int half = 127;
    const double pi = 3.14159265358979323846;
    const double cutoff = hertz / SONG_RATE;
    std::vector<double> taps(2 * half + 1);
    for (int i = -half; i <= half; ++i)
    {
        const double lowPass = i == 0 ? 2 * cutoff : std::sin(2 * pi * cutoff * i) / (pi * i);
        const double x = static_cast<double>(i + half) / (2 * half);
        const double window = 0.42 - 0.5 * std::cos(2 * pi * x) + 0.08 * std::cos(4 * pi * x);
        taps[static_cast<size_t>(i + half)] = (i == 0 ? 1.0 : 0.0) - lowPass * window;
    }
    std::vector<double> out(signal.size(), 0.0);
    for (size_t n = taps.size(); n < signal.size(); ++n)
    {
        double sum = 0.0;
        for (size_t k = 0; k < taps.size(); ++k)
            sum += taps[k] * signal[n - k];
        out[n - static_cast<size_t>(half)] = sum;
    }
    return out;
}

TEST_P(SongsTest, JoinedToItselfHasNoClickAtTheJoin)
{
    // Looped playback plays the song, then the song again: around the join, the energy in the
    // click band (where a click shows and the music has next to nothing) must be no more than
    // twice the most of any other stretch of the song, or below -80 dB (a few 16-bit steps,
    // the decoder's own noise); a song cut off mid-wave puts a hundred times more there.
    const size_t n = _song.frames();
    const size_t window = 256;
    ASSERT_GT(n, 20 * window);
    for (int channel = 0; channel < 2; ++channel)
    {
        SCOPED_TRACE(channel == 0 ? "left" : "right");
        std::vector<double> twice(2 * n);
        for (size_t i = 0; i < 2 * n; ++i)
            twice[i] = (channel == 0 ? _song.left(i % n) : _song.right(i % n)) / 32768.0;
        const std::vector<double> high = highFrequencies(twice, CLICK_BAND);
        auto energy = [&](size_t centre)
        {
            double sum = 0.0;
            for (size_t i = centre - window / 2; i < centre + window / 2; ++i)
                sum += high[i] * high[i];
            return sum / window;
        };
        // Every window of the song away from the join and the ends of the joined signal.
        double loudest = 0.0;
        for (size_t centre = n / 2 + 2 * window; centre + 2 * window < n + n / 2; centre += window / 2)
            if (centre + 2 * window < n || centre > n + 2 * window)
                loudest = std::max(loudest, energy(centre));
        const double join = energy(n);
        std::printf("%s %s: above %.0f Hz, %.3g at the join, at most %.3g elsewhere\n", GetParam().file,
                    channel == 0 ? "left" : "right", CLICK_BAND, join, loudest);
        EXPECT_LE(join, std::max(2 * loudest, 1e-8)) << "a click where the song joins its start";
    }
}

TEST_P(SongsTest, TheHatsAndCymbalsReachTheTopOctave)
{
    // Above 11 kHz lies the top octave of the hats' and cymbals' noise: at a rate of half this one
    // it is cut (some -60 dB there, the encoder's own spill); here it carries the drums' shimmer.
    std::vector<double> mid(_song.frames());
    for (size_t i = 0; i < mid.size(); ++i)
        mid[i] = (_song.left(i) + _song.right(i)) / 65536.0;
    const std::vector<double> high = highFrequencies(mid, 11000.0);
    double sum = 0.0;
    for (double x : high)
        sum += x * x;
    const double decibels = 10.0 * std::log10(sum / static_cast<double>(high.size()));
    std::printf("%s: %.1f dB above 11 kHz\n", GetParam().file, decibels);
    EXPECT_GT(decibels, -50.0);
}

INSTANTIATE_TEST_SUITE_P(Committed, SongsTest, testing::Values(Song{"MenuSong.ogg", 98}, Song{"LevelSong.ogg", 140}),
                         [](const testing::TestParamInfo<Song>& info)
                         { return std::string(info.param.file).substr(0, std::string(info.param.file).find('.')); });

} // namespace
