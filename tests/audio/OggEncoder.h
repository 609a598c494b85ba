/*
 * Builds Ogg Vorbis data in memory for tests. encodeOgg sets up a VBR encoder and puts the three
 * header packets on pages of their own. It then feeds the frames in chunks of at most 1024,
 * turning each finished block into packets and full pages. A final empty write marks the end of
 * the stream, and a last flush writes whatever page is left. The libvorbis and libogg states are
 * cleared in reverse order of setup. sine is a half-amplitude tone that fits the sample callback.
 */
#pragma once

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace tessera
{
namespace test
{

/**
 * An Ogg Vorbis file of `frames` frames encoded with libvorbisenc; `sample` gives each
 * channel's value in -1..1. Empty when the encoder refuses the channel count or rate.
 */
inline std::vector<unsigned char> encodeOgg(int channels, long rate, long frames,
                                            const std::function<float(long, int)>& sample, float quality = 0.1f)
{
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, channels, rate, quality) != 0)
    {
        // Only the info was initialised at this point, so it is the only thing to clear before
        // returning the empty result.
        vorbis_info_clear(&info);
        return {};
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block block;
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    // A fixed serial number for the one logical stream this function writes.
    ogg_stream_init(&stream, 12345);

    std::vector<unsigned char> out;
    auto writePage = [&out](const ogg_page& page)
    {
        out.insert(out.end(), page.header, page.header + page.header_len);
        out.insert(out.end(), page.body, page.body + page.body_len);
    };
    ogg_packet header, commentPacket, codebooks;
    vorbis_analysis_headerout(&dsp, &comment, &header, &commentPacket, &codebooks);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &commentPacket);
    ogg_stream_packetin(&stream, &codebooks);
    ogg_page page;
    // Flushing here forces the headers onto their own pages, so the first audio packet starts on a
    // fresh page as Vorbis streams require.
    while (ogg_stream_flush(&stream, &page))
        writePage(page);

    const long chunk = 1024;
    // The loop runs while done <= frames so that one extra pass writes zero frames, which marks
    // the end of the stream. Setting done to frames + 1 then ends the loop. For 2500 frames the
    // passes write 1024, 1024, 452 and then 0. For 0 frames the first pass ends the stream at
    // once.
    for (long done = 0; done <= frames;)
    {
        const long count = std::min(chunk, frames - done);
        if (count > 0)
        {
            float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(count));
            for (long i = 0; i < count; ++i)
                for (int c = 0; c < channels; ++c)
                    buffer[c][i] = sample(done + i, c);
            vorbis_analysis_wrote(&dsp, static_cast<int>(count));
            done += count;
        }
        else
        {
            vorbis_analysis_wrote(&dsp, 0);
            done = frames + 1;
        }
        // Blocks are drained after every write, including the final empty one, so the last packets
        // reach the stream.
        while (vorbis_analysis_blockout(&dsp, &block) == 1)
        {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet))
            {
                ogg_stream_packetin(&stream, &packet);
                // pageout hands back only full pages. A part-filled page stays in the stream until
                // the flush after the loop.
                while (ogg_stream_pageout(&stream, &page))
                    writePage(page);
            }
        }
    }
    while (ogg_stream_flush(&stream, &page))
        writePage(page);

    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}

inline float sine(long frame, long rate, float frequency)
{
    // 6.2831853 is 2π. At rate 44100 and 441 Hz, frame 25 is a quarter period, giving 0.5, the
    // peak. The 0.5 factor keeps every value inside -1..1.
    return 0.5f * std::sin(6.2831853f * frequency * static_cast<float>(frame) / static_cast<float>(rate));
}

} // namespace test
} // namespace tessera
