#pragma once

#include "graphics/Font.h"
#include "math/Rectangle.h"

#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

namespace tessera
{

/**
 * How a font lays text out: the sizes of its glyphs at a requested size, the breaking of text
 * into lines, their alignment in an area, and the walk of a text through an area's layout that
 * drawing, preparing, measuring and hit-testing share. Everything is in int pixels.
 */
namespace textLayout
{

inline bool isSpace(char c)
{
    return c == ' ' || c == '\t';
}

inline bool isBreak(char c)
{
    return c == '\r' || c == '\n';
}

inline bool isDelimiter(char c)
{
    return isSpace(c) || isBreak(c);
}

/** The sizes of one request drawn by one font's glyph table. */
struct Metrics
{
    const Font::Glyph* glyphs;
    unsigned int glyphCount;
    unsigned int size;
    float scale;
    int spacing;
    int half;

    Metrics(const Font::Glyph* glyphs, unsigned int glyphCount, unsigned int size, unsigned int fontSize,
            float characterSpacing)
        : glyphs(glyphs), glyphCount(glyphCount), size(size),
          scale(static_cast<float>(size) / static_cast<float>(fontSize)),
          spacing(static_cast<int>(characterSpacing * static_cast<float>(size))), half(static_cast<int>(size / 2))
    {
    }

    /** The glyph of a character; null for one the table lacks (and for bytes of 128 and above). */
    const Font::Glyph* glyph(char c) const
    {
        const int index = static_cast<int>(static_cast<signed char>(c)) - 32;
        return index >= 0 && static_cast<unsigned int>(index) < glyphCount ? &glyphs[index] : nullptr;
    }

    float drawnWidth(const Font::Glyph& g) const { return static_cast<float>(g.width) * scale; }

    int advance(const Font::Glyph& g) const { return static_cast<int>(drawnWidth(g) + static_cast<float>(spacing)); }

    int whitespaceAdvance(char c) const { return c == '\t' ? 4 * half : half; }

    /** The width of the first `length` characters. */
    int runWidth(const char* text, size_t length) const
    {
        float width = 0.0f;
        for (size_t i = 0; i < length; ++i)
        {
            const char c = text[i];
            if (isSpace(c))
            {
                width += static_cast<float>(whitespaceAdvance(c));
            }
            else if (const Font::Glyph* g = glyph(c))
            {
                width = std::floor(width + drawnWidth(*g) + static_cast<float>(spacing));
            }
        }
        return static_cast<int>(width);
    }
};

/** The length of the word at `text`: up to the next whitespace, line break or the end. */
size_t tokenLength(const char* text);

/**
 * Right-to-left text in the order it is drawn: on each line its leading whitespace first, then
 * the rest of the line from its last character to its first.
 */
std::string rightToLeftOrder(const char* text);

struct Line
{
    int width = 0;
    /** No word on the line. */
    bool blank = true;
    /** Begun by a line break (not by a wrap) and ended by one. */
    bool fromBreak = false;
    bool toBreak = false;

    /**
     * A line the area form's pen passes over without taking a line start: within one
     * whitespace run only the first line break moves the pen to the next start.
     */
    bool passedOver() const { return blank && fromBreak && toBreak; }
};

/**
 * The lines of a text in an area of `width`: with wrap, words go onto a line while they fit;
 * line breaks always end a line. Every line is listed, blank ones too, so lines.size() - 1 is
 * the number of line steps.
 */
std::vector<Line> breakLines(const char* text, float width, bool wrap, const Metrics& m);

/** The horizontal and the vertical part of a justification, left and top where it names none. */
int horizontalAlignment(Font::Justify justify);
int verticalAlignment(Font::Justify justify);

/**
 * Where each line of the area form starts and where the first line's top is: one start for
 * each line the pen takes a start for (see Line::passedOver). Left-aligned lines list nothing:
 * they start at area.x.
 */
void layoutLines(const char* text, const Rectangle& area, Font::Justify justify, bool wrap, const Metrics& m,
                 std::vector<int>& lineStarts, int& y);

/**
 * Walks a text through the area form's layout and tells the visitor about every whitespace
 * character and every glyph with the pen position:
 *   bool whitespace(int x, int y, bool counted): before the character takes effect; counted is
 *     false for the second and later line breaks of one whitespace run;
 *   bool glyph(int x, int y, const Font::Glyph&, bool shown);
 *   void end(int x, int y).
 * A true result stops the walk at once (end is not called then).
 */
template <class Visitor>
void walkArea(const char* text, const Rectangle& area, Font::Justify justify, bool wrap, int visibleTop,
              const Metrics& m, Visitor& visitor)
{
    std::vector<int> lineStarts;
    int y = 0;
    layoutLines(text, area, justify, wrap, m, lineStarts, y);
    size_t nextLine = 0;
    auto nextStart = [&]() { return nextLine < lineStarts.size() ? lineStarts[nextLine++] : static_cast<int>(area.x); };

    const float right = area.x + area.width;
    const float lastLine = area.y + area.height - static_cast<float>(m.size);
    int x = nextStart();
    const char* p = text;
    while (*p && static_cast<float>(y) <= lastLine)
    {
        if (isDelimiter(*p))
        {
            bool firstBreak = true;
            for (; *p && isDelimiter(*p); ++p)
            {
                const bool isLineBreak = isBreak(*p);
                if (visitor.whitespace(x, y, !isLineBreak || firstBreak))
                    return;
                if (!isLineBreak)
                {
                    x += m.whitespaceAdvance(*p);
                }
                else
                {
                    y += static_cast<int>(m.size);
                    if (firstBreak)
                        x = nextStart();
                    firstBreak = false;
                }
            }
            continue;
        }

        const size_t length = tokenLength(p);
        if (wrap && static_cast<float>(x + m.runWidth(p, length)) > right)
        {
            y += static_cast<int>(m.size);
            x = nextStart();
            if (static_cast<float>(y) > lastLine)
                break;
        }
        const bool lineShown = y >= visibleTop;
        const char* end = p + length;
        for (; p < end; ++p)
        {
            const Font::Glyph* g = m.glyph(*p);
            if (!g)
                continue;
            if (static_cast<float>(x + static_cast<int>(m.drawnWidth(*g))) > right)
            {
                // Past the right edge: the rest of the line is not drawn.
                while (*p && *p != '\n')
                    ++p;
                break;
            }
            if (visitor.glyph(x, y, *g, lineShown && static_cast<float>(x) >= area.x))
                return;
            x = static_cast<int>(m.drawnWidth(*g) + static_cast<float>(m.spacing) + static_cast<float>(x));
        }
    }
    visitor.end(x, y);
}

// The area form lays text out in int pixels. An area from a form of any size is cut down to
// edges within a quarter of the int range (so an edge plus a width still fits): far beyond any
// viewport, so what is visible of the area stays where it was; an area that fits is kept as is.
float pixelEdge(float edge);
Rectangle pixelArea(const Rectangle& area);

/** The lines of a measure that stay, [first, last), their top and their height. */
struct KeptLines
{
    size_t first = 0;
    size_t last = 0;
    int y = 0;
    int height = 0;
};

/** Every line, placed in the clip by the vertical alignment. */
KeptLines placeLines(const std::vector<Line>& lines, const Rectangle& clip, int v, int line);

// Lines that start above the clip go, and then lines that end below it; blank lines left at
// either end by that go with them.
void dropLinesOutsideClip(const std::vector<Line>& lines, const Rectangle& clip, int line, KeptLines* kept);

/** Where the kept lines with words start leftmost, and the widest of them. */
void keptExtent(const std::vector<Line>& lines, const KeptLines& kept, const Rectangle& clip, int h, int* x,
                int* width);

} // namespace textLayout

} // namespace tessera
