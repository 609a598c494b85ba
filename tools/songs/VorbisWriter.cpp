/*
 * Encodes interleaved 16-bit stereo PCM into an Ogg Vorbis file. It sets up the VBR encoder,
 * comment, analysis state and Ogg stream in that order, and writes the three header packets
 * flushed onto their own pages. It then feeds audio in chunks, pulling out blocks, packets and
 * pages after each chunk, and sends an empty write to mark the end. Any failed page write stops
 * every loop, and the final flush, cleanup and fclose still run. All encoder state is cleared in
 * reverse order of setup.
 */
#include "VorbisWriter.h"

#include "Synth.h"

#include <vorbis/vorbisenc.h>

#include <cstdio>

namespace songs
{

namespace
{

bool writePage(std::FILE* file, const ogg_page& page)
{
    // A page counts as written only when both its header and its body are written in full.
    return std::fwrite(page.header, 1, static_cast<size_t>(page.header_len), file) ==
               static_cast<size_t>(page.header_len) &&
           std::fwrite(page.body, 1, static_cast<size_t>(page.body_len), file) == static_cast<size_t>(page.body_len);
}

} // namespace

bool writeVorbis(const std::string& path, const std::vector<int16_t>& frames, float quality, int serial,
                 const std::string& title)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
    {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        return false;
    }

    vorbis_info info;
    vorbis_info_init(&info);
    // On failure only the info and the file exist yet, so only those two are released.
    if (vorbis_encode_init_vbr(&info, 2, SAMPLE_RATE, quality) != 0)
    {
        std::fprintf(stderr, "vorbis encoder refused quality %.2f\n", static_cast<double>(quality));
        vorbis_info_clear(&info);
        std::fclose(file);
        return false;
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_comment_add_tag(&comment, "TITLE", title.c_str());

    vorbis_dsp_state dsp;
    vorbis_block block;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, serial);

    bool ok = true;
    {
        ogg_packet header;
        ogg_packet headerComment;
        ogg_packet headerCode;
        vorbis_analysis_headerout(&dsp, &comment, &header, &headerComment, &headerCode);
        ogg_stream_packetin(&stream, &header);
        ogg_stream_packetin(&stream, &headerComment);
        ogg_stream_packetin(&stream, &headerCode);
        ogg_page page;
        // The headers get pages of their own so audio starts on a fresh page.
        while (ok && ogg_stream_flush(&stream, &page) != 0)
        {
            ok = writePage(file, page);
        }
    }

    // Frames are sample pairs, so an odd trailing sample is ignored. An empty input reaches the
    // end-of-stream write on the first pass and yields a file with headers only.
    const size_t total = frames.size() / 2;
    const size_t chunk = 1024;
    size_t done = 0;
    bool ended = false;
    while (ok && !ended)
    {
        // An empty write tells the encoder the stream ends; the loop then drains it and stops.
        const size_t count = total - done < chunk ? total - done : chunk;
        if (count == 0)
        {
            vorbis_analysis_wrote(&dsp, 0);
            ended = true;
        }
        else
        {
            float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(count));
            for (size_t i = 0; i < count; ++i)
            {
                // Dividing by 32768 maps samples into -1 .. just under 1. Channel 0 takes the even
                // samples and channel 1 takes the odd samples.
                buffer[0][i] = static_cast<float>(frames[2 * (done + i)]) / 32768.0f;
                buffer[1][i] = static_cast<float>(frames[2 * (done + i) + 1]) / 32768.0f;
            }
            vorbis_analysis_wrote(&dsp, static_cast<int>(count));
            done += count;
        }

        // Each chunk can release zero or more finished blocks, and each block can release zero or
        // more packets. pageout emits only full pages, so whatever remains waits for the final
        // flush.
        while (ok && vorbis_analysis_blockout(&dsp, &block) == 1)
        {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (ok && vorbis_bitrate_flushpacket(&dsp, &packet) == 1)
            {
                ogg_stream_packetin(&stream, &packet);
                ogg_page page;
                while (ok && ogg_stream_pageout(&stream, &page) != 0)
                {
                    ok = writePage(file, page);
                }
            }
        }
    }

    ogg_page last;
    // The final flush writes the last partial page holding the end of the stream.
    while (ok && ogg_stream_flush(&stream, &last) != 0)
    {
        ok = writePage(file, last);
    }

    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    // A failure to close also counts as a failed write, since data buffered by stdio may be lost.
    if (std::fclose(file) != 0)
    {
        ok = false;
    }
    if (!ok)
    {
        std::fprintf(stderr, "failed writing %s\n", path.c_str());
    }
    return ok;
}

} // namespace songs
