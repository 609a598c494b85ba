// Glyphs per second through Font::drawText, against a hand-written floor: the same quads
// (same glyph lookup and pen advance) written straight into one interleaved array.
#include "core/FileSystem.h"
#include "graphics/Font.h"
#include "graphics/MeshBatch.h"
#include "graphics/RenderState.h"
#include "graphics/SpriteBatch.h"
#include "graphics/Texture.h"
#include "math/Vector4.h"
#include "support/GLContext.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

using namespace tessera;

namespace
{

// Forty lines a frame, the i-th drawn at y = i * 24, so both paths write the same glyphs at the
// same places.
const int lines = 40;
const char* const line = "The quick brown fox jumps over the lazy dog, 0123456789 times!";

// The floor keeps nine floats per vertex (x, y, z, u, v, r, g, b, a) and one triangle strip for
// everything added since the last clear().
struct HandWritten
{
    std::vector<Font::Glyph> glyphs;
    // Room for a whole frame, made once: the floor allocates nothing per glyph.
    std::vector<float> vertices = std::vector<float>(65536 * 9);
    // Indices are unsigned short, so a frame's vertexCount has to stay below 65536 for every index
    // to reach its vertex.
    std::vector<unsigned short> indices = std::vector<unsigned short>(65536 * 2);
    unsigned int vertexCount = 0;
    unsigned int indexCount = 0;

    // Only the counts go back to zero; the buffers keep their size and old contents and are
    // overwritten by the next add().
    void clear() { vertexCount = indexCount = 0; }

    /** The quads of one line, written as a sprite batch would hold them. */
    void add(const char* text, int x, int y, unsigned int size, unsigned int fontSize, const Vector4& color)
    {
        // Glyph widths are stored at fontSize; drawing at 24 with a font of 20 gives 1.2, so a
        // glyph 10 wide becomes 12.
        const float scale = static_cast<float>(size) / static_cast<float>(fontSize);
        // Gap after each glyph, truncated: 0.125 * 24 = 3 pixels.
        const int spacing = static_cast<int>(0.125f * static_cast<float>(size));
        const float h = static_cast<float>(size);
        const float py = static_cast<float>(y);
        int pen = x;
        float* v = vertices.data() + vertexCount * 9;
        unsigned short* i = indices.data() + indexCount;
        for (const char* p = text; *p; ++p)
        {
            if (*p == ' ')
            {
                // A space only moves the pen by half the size (12 at 24) and makes no quad, which
                // is why glyphsPerFrame skips spaces.
                pen += static_cast<int>(size / 2);
                continue;
            }
            // The table starts at code 32; going through signed char makes bytes above 127
            // negative, so they are skipped like control codes.
            const int index = static_cast<int>(static_cast<signed char>(*p)) - 32;
            if (index < 0 || index >= static_cast<int>(glyphs.size()))
                continue;
            const Font::Glyph& g = glyphs[static_cast<size_t>(index)];
            const float w = static_cast<float>(g.width) * scale;
            const float px = static_cast<float>(pen);
            // Corner order (x, y), (x, y + h), (x + w, y), (x + w, y + h) makes the four vertices
            // two triangles in strip order.
            const float corners[4][4] = {{px, py, g.uvs[0], g.uvs[1]},
                                         {px, py + h, g.uvs[0], g.uvs[3]},
                                         {px + w, py, g.uvs[2], g.uvs[1]},
                                         {px + w, py + h, g.uvs[2], g.uvs[3]}};
            for (const float* c : corners)
            {
                *v++ = c[0];
                *v++ = c[1];
                *v++ = 0.0f;
                *v++ = c[2];
                *v++ = c[3];
                *v++ = color.x;
                *v++ = color.y;
                *v++ = color.z;
                *v++ = color.w;
            }
            const auto first = static_cast<unsigned short>(vertexCount);
            // Repeating the previous quad's last vertex and this quad's first adds zero-area
            // triangles that join the quads into one strip; vertexCount carries across add()
            // calls, so later lines join the same strip.
            if (first > 0)
            {
                *i++ = static_cast<unsigned short>(first - 1);
                *i++ = first;
            }
            for (unsigned short k = 0; k < 4; ++k)
                *i++ = static_cast<unsigned short>(first + k);
            vertexCount += 4;
            // With w = 12 and spacing = 3, the pen moves 15 pixels.
            pen += static_cast<int>(w + static_cast<float>(spacing));
        }
        // Taken from the pointer, so indexCount covers every line added since clear().
        indexCount = static_cast<unsigned int>(i - indices.data());
    }
};

void DrawTextGlyphs(benchmark::State& state)
{
    if (!test::GLContext::require())
    {
        state.SkipWithError("no X display for a GL context");
        return;
    }
    const std::string previous = FileSystem::getResourcePath();
    FileSystem::setResourcePath(TESSERA_RESOURCE_DIR "/../");

    // One fully opaque 64 x 64 alpha texture; every glyph uses the same corner of it.
    std::vector<unsigned char> alpha(64 * 64, 255);
    Texture* texture = Texture::create(Texture::ALPHA, 64, 64, alpha.data(), true);
    HandWritten byHand;
    // Codes 32 to 126 with widths cycling 8 to 12, shared by the font and the floor, so both look
    // up identical glyphs.
    for (unsigned int i = 0; i < 95; ++i)
        byHand.glyphs.push_back(Font::Glyph{32 + i, 8 + i % 5, {0.0f, 0.0f, 0.1f, 0.1f}});
    Font* font = Font::create("bench", 20, byHand.glyphs.data(), 95, texture);
    texture->release();
    const Vector4 color(1, 1, 1, 1);

    // Non-space characters of one line, times forty lines: the quads each path writes per frame.
    size_t glyphsPerFrame = 0;
    for (const char* p = line; *p; ++p)
        glyphsPerFrame += *p != ' ';
    glyphsPerFrame *= lines;

    double engineSeconds = 0.0;
    double handSeconds = 0.0;
    SpriteBatch* batch = font->getSpriteBatch();
    for (auto _ : state)
    {
        batch->start();
        // Each path is timed on its own with steady_clock inside the same iteration; the
        // benchmark's own time covers both plus the starts and clears.
        auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < lines; ++i)
            font->drawText(line, 0, i * 24, color, 24);
        auto done = std::chrono::steady_clock::now();
        engineSeconds += std::chrono::duration<double>(done - start).count();
        benchmark::DoNotOptimize(batch->getBatch()->getVertices());

        byHand.clear();
        start = std::chrono::steady_clock::now();
        for (int i = 0; i < lines; ++i)
            byHand.add(line, 0, i * 24, 24, 20, color);
        done = std::chrono::steady_clock::now();
        handSeconds += std::chrono::duration<double>(done - start).count();
        benchmark::DoNotOptimize(byHand.vertices.data());
    }
    batch->start();
    font->release();
    RenderState::finalize();
    FileSystem::setResourcePath(previous.c_str());

    // Rates are glyphs over summed seconds, with zero in place of a division by zero.
    const double glyphs = static_cast<double>(glyphsPerFrame) * static_cast<double>(state.iterations());
    const double engineRate = engineSeconds > 0.0 ? glyphs / engineSeconds : 0.0;
    const double handRate = handSeconds > 0.0 ? glyphs / handSeconds : 0.0;
    state.counters["drawText_glyphs_per_s"] = engineRate;
    state.counters["handwritten_glyphs_per_s"] = handRate;
    // Above 1 means the hand-written floor is faster than drawText.
    state.counters["ratio"] = engineRate > 0.0 ? handRate / engineRate : 0.0;
    std::printf("%zu glyphs a frame: drawText %.3g glyphs/s, hand-written %.3g glyphs/s, "
                "hand-written is %.2f times faster\n",
                glyphsPerFrame, engineRate, handRate, engineRate > 0.0 ? handRate / engineRate : 0.0);
}
BENCHMARK(DrawTextGlyphs)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

} // namespace
