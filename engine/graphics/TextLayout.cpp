/*
 * Measures and places text. breakLines splits text at break characters and, when wrapping, before
 * words that would overflow the width. layoutLines turns those lines into per-line x starts and
 * one y for a justification. placeLines, dropLinesOutsideClip and keptExtent work out which lines
 * fit a clip rectangle and the horizontal extent of those lines. rightToLeftOrder reverses runs
 * between breaks, and pixelArea clamps rectangle edges. The functions share no state, and each
 * one's output is passed on by its caller.
 */
#include "graphics/TextLayout.h"

#include <algorithm>
#include <cstring>

namespace tessera
{

namespace textLayout
{

size_t tokenLength(const char* text)
{
    // Counts characters up to the first delimiter or the end. For example, with space as a
    // delimiter, "ab cd" gives 2.
    size_t n = 0;
    while (text[n] && !isDelimiter(text[n]))
        ++n;
    return n;
}

std::string rightToLeftOrder(const char* text)
{
    std::string out;
    out.reserve(std::strlen(text));
    const char* p = text;
    while (*p)
    {
        while (*p && isDelimiter(*p))
            out += *p++;
        const char* start = p;
        while (*p && !isBreak(*p))
            ++p;
        // Each run from the first non-delimiter up to the next break character is appended
        // reversed. Delimiters before a run keep their places.
        for (const char* q = p; q > start;)
            out += *--q;
    }
    return out;
}

std::vector<Line> breakLines(const char* text, float width, bool wrap, const Metrics& m)
{
    // Starts with one empty line, so empty text yields a single line.
    std::vector<Line> lines(1);
    int pending = 0;
    const char* p = text;
    while (*p)
    {
        const char c = *p;
        if (isBreak(c))
        {
            // A break ends the current line and drops any pending whitespace.
            lines.back().toBreak = true;
            lines.emplace_back();
            lines.back().fromBreak = true;
            pending = 0;
            ++p;
        }
        else if (isSpace(c))
        {
            // Whitespace counts towards a wrapped line only once a word follows it.
            if (wrap)
                pending += m.whitespaceAdvance(c);
            else
                lines.back().width += m.whitespaceAdvance(c);
            ++p;
        }
        else
        {
            const size_t length = tokenLength(p);
            const int tokenWidth = m.runWidth(p, length);
            Line& line = lines.back();
            // Width 100, words of 60 and 50 with a space of 5: 60 + 5 + 50 = 115 is over 100, so
            // the 50 starts a second line and the space is dropped.
            if (!wrap || static_cast<float>(line.width + pending + tokenWidth) <= width)
            {
                line.width += pending + tokenWidth;
            }
            else
            {
                lines.emplace_back();
                lines.back().width = tokenWidth;
            }
            lines.back().blank = false;
            pending = 0;
            p += length;
        }
    }
    return lines;
}

int horizontalAlignment(Font::Justify justify)
{
    // The low nibble holds the horizontal alignment and the high nibble the vertical one. Zero in
    // either falls back to left or top.
    const int h = justify & 0x0F;
    return h ? h : Font::ALIGN_LEFT;
}

int verticalAlignment(Font::Justify justify)
{
    const int v = justify & 0xF0;
    return v ? v : Font::ALIGN_TOP;
}

void layoutLines(const char* text, const Rectangle& area, Font::Justify justify, bool wrap, const Metrics& m,
                 std::vector<int>& lineStarts, int& y)
{
    y = static_cast<int>(area.y);
    const int h = horizontalAlignment(justify);
    const int v = verticalAlignment(justify);
    // Left-top needs no measuring. It leaves lineStarts untouched and y at area.y.
    if (h == Font::ALIGN_LEFT && v == Font::ALIGN_TOP)
        return;

    const std::vector<Line> lines = breakLines(text, area.width, wrap, m);
    // y temporarily becomes area.y plus the height of every line after the first.
    y += static_cast<int>((lines.size() - 1) * m.size);
    if (h != Font::ALIGN_LEFT)
    {
        for (size_t i = 0; i < lines.size(); ++i)
        {
            // Lines after the first that count as passed over get no start.
            if (i > 0 && lines[i].passedOver())
                continue;
            const int d = static_cast<int>(area.width - static_cast<float>(lines[i].width));
            if (h == Font::ALIGN_HCENTER)
                lineStarts.push_back(static_cast<int>(static_cast<float>(d / 2) + area.x));
            else
                lineStarts.push_back(static_cast<int>(static_cast<float>(d) + area.x));
        }
    }

    const float free = area.height - static_cast<float>(m.size);
    const int used = static_cast<int>(static_cast<float>(y) - area.y);
    // With area.y 10, height 100, size 20 and 3 lines: used is 40 and free is 80. Centred, y = (80
    // - 40) / 2 + 10 = 30. Bottom-aligned, y = 50, so the last line ends at 110.
    if (v == Font::ALIGN_VCENTER)
        y = static_cast<int>(static_cast<float>(static_cast<int>(free - static_cast<float>(used)) / 2) + area.y);
    else if (v == Font::ALIGN_BOTTOM)
        y = static_cast<int>(static_cast<float>(static_cast<int>(free - static_cast<float>(used))) + area.y);
    else
        y = static_cast<int>(area.y);
}

// Edges beyond a quarter of the int range are cut to it (see pixelArea).
const float PIXEL_LIMIT = static_cast<float>(1 << 29);

float pixelEdge(float edge)
{
    // NaN becomes 0, and other values are clamped to ±2^29.
    return std::isnan(edge) ? 0.0f : std::clamp(edge, -PIXEL_LIMIT, PIXEL_LIMIT);
}

Rectangle pixelArea(const Rectangle& area)
{
    const float left = pixelEdge(area.x);
    const float top = pixelEdge(area.y);
    const float right = pixelEdge(area.x + area.width);
    const float bottom = pixelEdge(area.y + area.height);
    // Fits already: the rectangle is returned unchanged. A NaN edge fails the comparison and is
    // rebuilt.
    if (left == area.x && top == area.y && right == area.x + area.width && bottom == area.y + area.height)
        return area;
    // An x of 1e10 with width 10 clamps both edges to 2^29, giving width 0.
    return Rectangle(left, top, right - left, bottom - top);
}

namespace
{

int lineStartInClip(const Rectangle& clip, int h, int width)
{
    int start = static_cast<int>(clip.x);
    if (h == Font::ALIGN_HCENTER)
        start += static_cast<int>(clip.width - static_cast<float>(width)) / 2;
    else if (h == Font::ALIGN_RIGHT)
        start += static_cast<int>(clip.width - static_cast<float>(width));
    return start;
}

} // namespace

KeptLines placeLines(const std::vector<Line>& lines, const Rectangle& clip, int v, int line)
{
    KeptLines kept;
    kept.last = lines.size();
    kept.height = static_cast<int>(lines.size()) * line;
    kept.y = static_cast<int>(clip.y);
    // free goes negative when the lines overflow. Centring or bottom alignment then moves y above
    // clip.y: with 5 lines of 20 in a height of 60, bottom alignment sets y to clip.y - 40.
    const int free = static_cast<int>(clip.height - static_cast<float>(kept.height));
    if (v == Font::ALIGN_VCENTER)
        kept.y += free / 2;
    else if (v == Font::ALIGN_BOTTOM)
        kept.y += free;
    return kept;
}

void dropLinesOutsideClip(const std::vector<Line>& lines, const Rectangle& clip, int line, KeptLines* kept)
{
    // Drops lines starting above the clip one by one. In the bottom example, 2 lines go and y
    // reaches clip.y.
    while (kept->first < kept->last && static_cast<float>(kept->y) < clip.y)
    {
        kept->y += line;
        kept->height -= line;
        ++kept->first;
    }
    while (kept->first < kept->last && lines[kept->first].blank && kept->first > 0)
    {
        kept->y += line;
        kept->height -= line;
        ++kept->first;
    }
    const float clipBottom = clip.y + clip.height;
    const size_t before = kept->last;
    while (kept->first<kept->last&& static_cast<float>(kept->y + kept->height)> clipBottom)
    {
        kept->height -= line;
        --kept->last;
    }
    // Trailing blank lines are trimmed only when the bottom pass dropped at least one line.
    while (kept->last != before && kept->first < kept->last && lines[kept->last - 1].blank)
    {
        kept->height -= line;
        --kept->last;
    }
}

void keptExtent(const std::vector<Line>& lines, const KeptLines& kept, const Rectangle& clip, int h, int* x, int* width)
{
    *x = 0;
    *width = 0;
    bool any = false;
    // x is the leftmost start and width the widest line, and the two may come from different
    // lines. With no non-blank line, x is where an empty line would start.
    for (size_t i = kept.first; i < kept.last; ++i)
    {
        if (lines[i].blank)
            continue;
        const int start = lineStartInClip(clip, h, lines[i].width);
        *x = any ? std::min(*x, start) : start;
        *width = std::max(*width, lines[i].width);
        any = true;
    }
    if (!any)
        *x = lineStartInClip(clip, h, 0);
}

} // namespace textLayout

} // namespace tessera
