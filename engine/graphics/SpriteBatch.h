#pragma once

#include "graphics/RenderState.h"
#include "graphics/Texture.h"
#include "math/Matrix.h"
#include "math/Rectangle.h"
#include "math/Vector2.h"
#include "math/Vector3.h"
#include "math/Vector4.h"

namespace tessera
{

class Effect;
class Material;
class MeshBatch;

/**
 * Textured, coloured quads from one texture in screen space: origin at the viewport's top
 * left, y downwards. Not shared: whoever creates one deletes it.
 */
class SpriteBatch
{
public:
    /** Floats per sprite vertex: x, y, z, s, t, r, g, b, a. */
    static const unsigned int VERTEX_FLOATS = 9;
    /** Floats of one quad as the fill functions write it. */
    static const unsigned int QUAD_FLOATS = 4 * VERTEX_FLOATS;

    /** Over the texture of a file (no mipmaps). A null effect uses the shared sprite effect. */
    static SpriteBatch* create(const char* texturePath, Effect* effect = nullptr, unsigned int initialCapacity = 0);

    /** Over `texture`; an initial capacity of 0 means 128 sprites. */
    static SpriteBatch* create(Texture* texture, Effect* effect = nullptr, unsigned int initialCapacity = 0);

    virtual ~SpriteBatch();

    /** Empties the batch. */
    void start();
    bool isStarted() const;
    /** Ends the batch and draws it. */
    void finish();

    /** The base form: (x, y) is the top-left corner unless positionIsCenter. */
    void draw(float x, float y, float z, float width, float height, float u1, float v1, float u2, float v2,
              const Vector4& color, bool positionIsCenter = false);

    /** Texture coordinates from a source rectangle in texels. */
    void draw(const Rectangle& dst, const Rectangle& src, const Vector4& color = Vector4::one());
    void draw(const Vector3& dst, const Rectangle& src, const Vector2& scale, const Vector4& color = Vector4::one());

    /** Rotated by rotationAngle radians about a pivot given as fractions of the size. */
    void draw(float x, float y, float z, float width, float height, float u1, float v1, float u2, float v2,
              const Vector4& color, const Vector2& rotationPoint, float rotationAngle, bool positionIsCenter = false);

    /** A quad in space spanned by `right` and `forward` around `position`. */
    void draw(const Vector3& position, const Vector3& right, const Vector3& forward, float width, float height,
              float u1, float v1, float u2, float v2, const Vector4& color, const Vector2& rotationPoint,
              float rotationAngle);

    /** Clipped to `clip`; nothing is drawn when the quad lies wholly outside. */
    void draw(float x, float y, float width, float height, float u1, float v1, float u2, float v2, const Vector4& color,
              const Rectangle& clip);
    void draw(float x, float y, float z, float width, float height, float u1, float v1, float u2, float v2,
              const Vector4& color, const Rectangle& clip);

    /** Writes the four base-form vertices (z 0) of a quad into `out` (QUAD_FLOATS floats). */
    static void fillQuadVertices(float x, float y, float width, float height, float u1, float v1, float u2, float v2,
                                 const Vector4& color, float* out);

    /** The clipped form; false, and nothing written, when the quad lies wholly outside `clip`. */
    static bool fillQuadVertices(float x, float y, float width, float height, float u1, float v1, float u2, float v2,
                                 const Vector4& color, const Rectangle& clip, float* out);

    Texture::Sampler* getSampler() const;
    Material* getMaterial() const;
    RenderState::StateBlock* getStateBlock() const;

    const Matrix& getProjectionMatrix() const;
    /** Takes effect at the next draw. */
    void setProjectionMatrix(const Matrix& matrix);

    /** The batch the sprites go into. */
    MeshBatch* getBatch() const { return _batch; }

private:
    SpriteBatch() = default;
    SpriteBatch(const SpriteBatch&) = delete;
    SpriteBatch& operator=(const SpriteBatch&) = delete;

    void addQuad(const float* vertices);

    MeshBatch* _batch = nullptr;
    Texture::Sampler* _sampler = nullptr;
    bool _customEffect = false;
    float _textureWidthRatio = 0.0f;
    float _textureHeightRatio = 0.0f;
    Matrix _projectionMatrix;
};

} // namespace tessera
