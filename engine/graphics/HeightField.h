#pragma once

#include "foundation/Ref.h"

namespace tessera
{

/**
 * A grid of float heights, columns by rows, row-major: the height of column c and row r is
 * array[c + r * columns]. Read from a PNG height map or from raw 8- or 16-bit samples.
 */
class HeightField : public Ref
{
public:
    /**
     * A field whose heights the caller fills through getArray(). Null for a grid of fewer than
     * two columns or rows, or one too large to hold.
     */
    static HeightField* create(unsigned int columns, unsigned int rows);

    /**
     * RGB or RGBA PNG: (R * 256 + G + B / 256) / 65536 of the range above heightMin. A file the
     * image reader refuses is fatal, or the refusal of the load under way, and null.
     */
    static HeightField* createFromImage(const char* path, float heightMin = 0.0f, float heightMax = 1.0f);

    /** Raw samples of width x height; the sample depth (8 or 16 bits) follows from the file size. */
    static HeightField* createFromRAW(const char* path, unsigned int width, unsigned int height, float heightMin = 0.0f,
                                      float heightMax = 1.0f);

    float* getArray() { return _array; }
    const float* getArray() const { return _array; }
    unsigned int getColumnCount() const { return _columns; }
    unsigned int getRowCount() const { return _rows; }

    /** The bilinear height at fractional grid coordinates, clamped to the grid. */
    float getHeight(float column, float row) const;

private:
    HeightField(unsigned int columns, unsigned int rows);
    ~HeightField() override;
    HeightField(const HeightField&) = delete;
    HeightField& operator=(const HeightField&) = delete;

    static HeightField* create(const char* path, unsigned int width, unsigned int height, float heightMin,
                               float heightMax);

    float* _array = nullptr;
    unsigned int _columns = 0;
    unsigned int _rows = 0;
};

} // namespace tessera
