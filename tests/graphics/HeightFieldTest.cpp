/*
 * Checks how HeightField builds its grid of float heights from PNG pictures, RAW sample files and
 * bare sizes, which inputs it refuses with a logged warning and a null result, and how getHeight
 * blends and clamps. Heights are read straight from getArray, which holds rows of getColumnCount
 * samples each, row 0 first. Files are written into a temporary folder and loaded by their names
 * there. Each field is released when its test is done with it.
 */
#include "graphics/HeightField.h"

#include "core/FileSystem.h"
#include "graphics/ImageFiles.h"
#include "support/HostileFiles.h"
#include "support/LogCapture.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using namespace tessera;
using namespace imagefiles;

namespace
{

// Row-major index: with 3 columns, (2, 1) is 2 + 1 * 3 = 5.
float heightAt(const HeightField* field, unsigned int column, unsigned int row)
{
    return field->getArray()[column + row * field->getColumnCount()];
}

// Picture rows are reversed, so with two rows the picture's bottom row becomes row 0.
TEST(HeightFieldTest, PngRowsRunBottomUpAndEveryPixelGivesItsThreeByteHeight)
{
    test::TempFolder folder;
    // Top row black, bottom row white (RGB); then an RGBA picture whose alpha plays no part.
    PngSpec rgb;
    rgb.pixels = {0, 0, 0, 0, 0, 0, 255, 255, 255, 255, 255, 255};
    folder.writeBytes("bw.png", png(rgb));
    PngSpec rgba;
    rgba.width = 3;
    rgba.height = 2;
    rgba.colorType = PNG_COLOR_TYPE_RGB_ALPHA;
    rgba.pixels = {1,   2, 3, 0,   0, 1, 0, 255, 0,   0,   128, 9, // top row: RGBA, RGBA, RGBA
                   128, 0, 0, 255, 0, 0, 0, 7,   255, 255, 255, 0};
    // The mixed-case extension is still loaded as a PNG.
    folder.writeBytes("alpha.PnG", png(rgba));

    HeightField* bw = HeightField::createFromImage("bw.png");
    ASSERT_NE(bw, nullptr);
    EXPECT_EQ(bw->getColumnCount(), 2u);
    EXPECT_EQ(bw->getRowCount(), 2u);
    // Row 0 is the white bottom row: (255 * 256 + 255 + 255 / 256) / 65536 = 65535.99609375 /
    // 65536, just under 1.
    EXPECT_FLOAT_EQ(heightAt(bw, 0, 0), 65535.99609375f / 65536.0f);
    EXPECT_FLOAT_EQ(heightAt(bw, 1, 0), 65535.99609375f / 65536.0f);
    // The black top row becomes row 1, at the bottom of the range.
    EXPECT_EQ(heightAt(bw, 0, 1), 0.0f);
    EXPECT_EQ(heightAt(bw, 1, 1), 0.0f);
    bw->release();

    // Heights between 10 and 20: (R * 256 + G + B / 256) / 65536 of the range above 10.
    HeightField* alpha = HeightField::createFromImage("alpha.PnG", 10.0f, 20.0f);
    ASSERT_NE(alpha, nullptr);
    EXPECT_EQ(alpha->getColumnCount(), 3u);
    // The RGB weighting, scaled into the range 10 to 20: black gives exactly 10 and white just
    // under 20.
    auto expected = [](float r, float g, float b) { return (r * 256 + g + b / 256) / 65536 * 10 + 10; };
    // Row 0 is the picture's bottom row, (128, 0, 0), then black, then white; row 1 is the top
    // row, (1, 2, 3), (0, 1, 0), (0, 0, 128); no alpha value changes any of them.
    EXPECT_FLOAT_EQ(heightAt(alpha, 0, 0), expected(128, 0, 0));
    EXPECT_FLOAT_EQ(heightAt(alpha, 2, 0), expected(255, 255, 255));
    EXPECT_FLOAT_EQ(heightAt(alpha, 0, 1), expected(1, 2, 3));
    EXPECT_FLOAT_EQ(heightAt(alpha, 1, 0), 10.0f);
    EXPECT_FLOAT_EQ(heightAt(alpha, 1, 1), expected(0, 1, 0));
    EXPECT_FLOAT_EQ(heightAt(alpha, 2, 1), expected(0, 0, 128));
    alpha->release();
}

TEST(HeightFieldTest, RawSamplesFillRowsInFileOrderAtTheDepthTheFileSizeGives)
{
    struct Case
    {
        const char* name;
        std::vector<unsigned char> bytes;
        unsigned int width, height;
        std::vector<float> heights; // row 0 first
    };
    // Samples map to [0, 1]. In .r16 they are little-endian pairs: {255, 255} is 65535, so 1; {1,
    // 0} is 1; {0, 128} is 32768. In h16.RAW, 8 bytes for 4 samples is two bytes a sample, so {2,
    // 1} reads as 258 as a 16-bit value. In short.R16, 6 bytes for 4 samples is below two bytes a
    // sample, so samples are 8-bit and the last two bytes go unused.
    const Case cases[] = {
        {"h.raw", {0, 255, 51, 102}, 2, 2, {0.0f, 1.0f, 0.2f, 0.4f}},
        {"h.r16", {0, 0, 255, 255, 1, 0, 0, 128}, 2, 2, {0.0f, 1.0f, 1.0f / 65535, 32768.0f / 65535}},
        // 16-bit samples whatever the extension says, and 8-bit ones below two bytes a sample.
        {"h16.RAW", {2, 1, 0, 1, 0, 0, 0, 0}, 2, 2, {258.0f / 65535, 256.0f / 65535, 0, 0}},
        {"short.R16", {255, 0, 0, 51, 9, 9}, 2, 2, {1.0f, 0.0f, 0.0f, 0.2f}},
    };
    test::TempFolder folder;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        folder.writeBytes(c.name, c.bytes);
        // A range from -1 to 1 turns each sample h into h * 2 - 1, as checked below.
        HeightField* field = HeightField::createFromRAW(c.name, c.width, c.height, -1.0f, 1.0f);
        ASSERT_NE(field, nullptr);
        for (size_t i = 0; i < c.heights.size(); ++i)
            EXPECT_FLOAT_EQ(field->getArray()[i], c.heights[i] * 2 - 1) << "sample " << i;
        field->release();
    }
}

// Grids need at least two columns and two rows. Smaller shapes, unreadable or overlong RAW files
// and other image formats each give null with a logged warning.
TEST(HeightFieldTest, MapsThatCannotMakeAGridAreRefusedWithAWarning)
{
    test::TempFolder folder;
    PngSpec row;
    row.width = 4;
    row.height = 1;
    folder.writeBytes("row.png", png(row));
    PngSpec column;
    column.width = 1;
    column.height = 4;
    folder.writeBytes("column.png", png(column));
    // Four bytes fit 4 by 1 or 1 by 4 at one byte a sample, so only the shape is refused.
    folder.writeBytes("four.raw", std::vector<unsigned char>(4, 7));
    // Writes the hostile .raw files that the cases below load by name.
    test::writeHostileFiles(folder, ".raw", 64);

    struct Case
    {
        const char* name;
        HeightField* (*load)();
        const char* warning;
    };
    // The lambdas capture nothing, so each converts to a plain HeightField* (*)() pointer.
    const Case cases[] = {
        {"one-row picture", [] { return HeightField::createFromImage("row.png"); }, "Invalid heightfield size 4 x 1"},
        {"one-column picture", [] { return HeightField::createFromImage("column.png"); },
         "Invalid heightfield size 1 x 4"},
        {"one-row raw", [] { return HeightField::createFromRAW("four.raw", 4, 1); }, "Invalid 'width', 'height'"},
        {"one-column raw", [] { return HeightField::createFromRAW("four.raw", 1, 4); }, "Invalid 'width', 'height'"},
        {"no columns", [] { return HeightField::create(0, 4); }, "Invalid heightfield size 0 x 4"},
        {"one column", [] { return HeightField::create(1, 4); }, "Invalid heightfield size 1 x 4"},
        {"one row", [] { return HeightField::create(4, 1); }, "Invalid heightfield size 4 x 1"},
        {"missing raw", [] { return HeightField::createFromRAW("gone.raw", 2, 2); }, "Falied to read bytes"},
        {"raw folder", [] { return HeightField::createFromRAW("folder.raw", 2, 2); }, "Falied to read bytes"},
        {"endless raw", [] { return HeightField::createFromRAW("zero.raw", 2, 2); }, "Falied to read bytes"},
        {"raw pipe", [] { return HeightField::createFromRAW("pipe.raw", 2, 2); }, "Falied to read bytes"},
        // Far past three bytes a sample: refused by its size, which is never read.
        {"long raw", [] { return HeightField::createFromRAW("large.raw", 2, 2); }, "must be 8-bit or 16-bit"},
        {"other format", [] { return HeightField::createFromImage("four.tga"); }, "Unsupported heightfield image"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A fresh capture for each case, so each warning is searched for only in that case's own
        // log text.
        test::LogCapture log;
        EXPECT_EQ(c.load(), nullptr);
        EXPECT_NE(log.text().find(c.warning), std::string::npos) << log.text();
    }
}

// Row 0 holds 1, 2, 4 and row 1 holds 8, 16, 32. Coordinates are clamped to columns [0, 2] and
// rows [0, 1], and heights are blended bilinearly between neighbours.
TEST(HeightFieldTest, LookupsAreClampedToTheGridWhateverTheCoordinates)
{
    HeightField* field = HeightField::create(3, 2);
    ASSERT_NE(field, nullptr);
    const float heights[] = {1, 2, 4, 8, 16, 32};
    std::copy(heights, heights + 6, field->getArray());
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        float column, row, height;
    };
    // (0.5, 0.5) averages 1, 2, 8 and 16; (2, 0.25) moves a quarter of the way from 4 toward 32;
    // (-3, 0.5) clamps to column 0 and averages 1 and 8 to 4.5; NaN lands on (0, 0); the
    // infinities and 1e30 pin to the corners they point at, (2, 0) giving 4 and (2, 1) giving 32.
    const Case cases[] = {
        {0.5f, 0.5f, (1 + 2 + 8 + 16) / 4.0f},
        {2, 0.25f, 4 * 0.75f + 32 * 0.25f},
        {1.5f, 1, 24},
        {2, 1, 32},
        {-3, 0.5f, 4.5f},
        {nan, nan, 1},
        {inf, -inf, 4},
        {1e30f, 1e30f, 32},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(field->getHeight(c.column, c.row), c.height) << c.column << ", " << c.row;
    field->release();
}

} // namespace
