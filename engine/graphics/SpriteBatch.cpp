/*
 * Draws textured, coloured quads in batches: each draw turns a rectangle (optionally clipped,
 * rotated or laid in a 3D plane) into four nine-float vertices appended to a MeshBatch as a
 * triangle strip. create builds a material over the given or shared sprite effect with alpha
 * blending, puts the texture in a sampler on the effect's first 2D sampler uniform, and binds
 * u_projectionMatrix to the batch's own orthographic matrix. Draws go between start and finish,
 * and finish also draws. Batches without an effect of their own share one reference-counted
 * effect.
 */
#include "graphics/SpriteBatch.h"

#include "core/GameServices.h"
#include "foundation/Logger.h"
#include "graphics/Effect.h"
#include "graphics/Material.h"
#include "graphics/MaterialParameter.h"
#include "graphics/MeshBatch.h"
#include "graphics/StateBlock.h"
#include "script/ScriptValues.h"

#include <GL/glew.h>

#include <cmath>

namespace tessera
{

namespace
{

// The effect every batch without one of its own shares; the last such batch releases it.
Effect* spriteEffect = nullptr;

// Position (3), texture coordinate (2) and colour (4): the nine floats writeVertex fills per
// vertex.
const VertexFormat::Element spriteElements[] = {VertexFormat::Element(VertexFormat::POSITION, 3),
                                                VertexFormat::Element(VertexFormat::TEXCOORD0, 2),
                                                VertexFormat::Element(VertexFormat::COLOR, 4)};

const unsigned short quadIndices[4] = {0, 1, 2, 3};

void writeVertex(float* out, float x, float y, float z, float s, float t, const Vector4& color)
{
    out[0] = x;
    out[1] = y;
    out[2] = z;
    out[3] = s;
    out[4] = t;
    out[5] = color.x;
    out[6] = color.y;
    out[7] = color.z;
    out[8] = color.w;
}

void writeQuad(float* out, float x, float y, float z, float width, float height, float u1, float v1, float u2, float v2,
               const Vector4& color)
{
    writeVertex(out, x, y, z, u1, v1, color);
    // Corners run down the left edge and then down the right edge, so v1 pairs with y and v2 with
    // y + height, which the indices 0-1-2 and 1-2-3 cover as a strip.
    writeVertex(out + SpriteBatch::VERTEX_FLOATS, x, y + height, z, u1, v2, color);
    writeVertex(out + 2 * SpriteBatch::VERTEX_FLOATS, x + width, y, z, u2, v1, color);
    writeVertex(out + 3 * SpriteBatch::VERTEX_FLOATS, x + width, y + height, z, u2, v2, color);
}

/** Trims a quad and its texture coordinates to `clip`; false when it lies wholly outside. */
bool clipQuad(float& x, float& y, float& width, float& height, float& u1, float& v1, float& u2, float& v2,
              const Rectangle& clip)
{
    // A quad that only touches the clip's edge is kept (it trims to nothing).
    if (clip.x > x + width || x > clip.x + clip.width || clip.y > y + height || y > clip.y + clip.height)
        return false;

    if (x < clip.x)
    {
        const float d = clip.x - x;
        // Texture coordinates shrink in proportion to the trimmed length: x=0, width=100,
        // clip.x=25, u from 0 to 1 gives u1 = 0.25, width 75, x 25.
        u1 += d / width * (u2 - u1);
        width -= d;
        x = clip.x;
    }
    if (y < clip.y)
    {
        const float d = clip.y - y;
        v1 += d / height * (v2 - v1);
        height -= d;
        y = clip.y;
    }
    const float right = clip.x + clip.width;
    if (right < x + width)
    {
        // Uses the already trimmed u1 and width: continuing with a right edge at 75, the overshoot
        // 25 of 75 takes a third of (1 - 0.25) off, so u2 = 0.75 and width = 50.
        u2 -= (x + width - right) / width * (u2 - u1);
        width = right - x;
    }
    const float bottom = clip.y + clip.height;
    if (bottom < y + height)
    {
        v2 -= (y + height - bottom) / height * (v2 - v1);
        height = bottom - y;
    }
    return true;
}

} // namespace

SpriteBatch* SpriteBatch::create(const char* texturePath, Effect* effect, unsigned int initialCapacity)
{
    Texture* texture = Texture::create(texturePath, false);
    SpriteBatch* batch = create(texture, effect, initialCapacity);
    // The sampler holds the texture now.
    if (texture)
        texture->release();
    return batch;
}

SpriteBatch* SpriteBatch::create(Texture* texture, Effect* effect, unsigned int initialCapacity)
{
    if (!texture)
    {
        TESSERA_WARN("A sprite batch needs a texture.");
        return nullptr;
    }

    // Only batches created without an effect share spriteEffect; this flag tells the destructor
    // whether to give a reference on it back.
    bool customEffect = true;
    if (!effect)
    {
        customEffect = false;
        if (spriteEffect)
        {
            // Each sharing batch holds one reference on the shared effect.
            spriteEffect->addRef();
        }
        else
        {
            spriteEffect = Effect::createFromFile("res/shaders/sprite.vert", "res/shaders/sprite.frag");
            if (!spriteEffect)
                TESSERA_ERROR("Unable to load sprite effect.");
        }
        effect = spriteEffect;
    }

    Uniform* samplerUniform = nullptr;
    // The texture goes to the first uniform of type GL_SAMPLER_2D, whatever its name.
    for (unsigned int i = 0, count = effect->getUniformCount(); i < count; ++i)
    {
        Uniform* uniform = effect->getUniform(i);
        if (uniform && uniform->getType() == GL_SAMPLER_2D)
        {
            samplerUniform = uniform;
            break;
        }
    }
    if (!samplerUniform)
        TESSERA_ERROR("No uniform of type GL_SAMPLER_2D found in sprite effect.");

    Material* material = Material::create(effect);
    RenderState::StateBlock* state = material->getStateBlock();
    // Source alpha with one minus source alpha mixes each sprite over what is already drawn, in
    // proportion to its alpha.
    state->setBlend(true);
    state->setBlendSrc(RenderState::BLEND_SRC_ALPHA);
    state->setBlendDst(RenderState::BLEND_ONE_MINUS_SRC_ALPHA);

    Texture::Sampler* sampler = Texture::Sampler::create(texture);
    // Repeat wrapping lets coordinates outside 0..1 tile the texture.
    sampler->setWrapMode(Texture::REPEAT, Texture::REPEAT);
    material->getParameter(samplerUniform->getName())->setValue(sampler);

    SpriteBatch* batch = new SpriteBatch();
    batch->_customEffect = customEffect;
    batch->_sampler = sampler;
    // An initial capacity of zero falls back to 128.
    batch->_batch = MeshBatch::create(VertexFormat(spriteElements, 3), Mesh::TRIANGLE_STRIP, material, true,
                                      initialCapacity > 0 ? initialCapacity : 128, 1024);
    // The mesh batch keeps its own reference.
    material->release();

    // Reciprocals of the texture size turn pixel rectangles into texture coordinates: a texture
    // 256 wide gives 1/256, so src.x 64 maps to u 0.25.
    batch->_textureWidthRatio = 1.0f / static_cast<float>(texture->getWidth());
    batch->_textureHeightRatio = 1.0f / static_cast<float>(texture->getHeight());

    const Rectangle viewport = gameServices::viewport();
    // Left 0, right the viewport width, bottom the viewport height, top 0 gives pixel coordinates
    // with y growing downward; the viewport is read only here, so a later change in size is not
    // seen unless setProjectionMatrix replaces the matrix.
    Matrix::createOrthographicOffCenter(0.0f, viewport.width, viewport.height, 0.0f, 0.0f, 1.0f,
                                        &batch->_projectionMatrix);

    // Bound to the getter rather than set as a value, so a matrix given to setProjectionMatrix
    // reaches later draws without touching the material.
    material->getParameter("u_projectionMatrix")->bindValue(batch, &SpriteBatch::getProjectionMatrix);
    return batch;
}

SpriteBatch::~SpriteBatch()
{
    // An emitter replaces its batch when its texture changes, and a script may hold the old one.
    scriptValues::forget(this);
    delete _batch;
    if (_sampler)
        _sampler->release();
    // Only batches that took a reference on the shared effect give one back; when theirs is the
    // last one, the pointer is cleared so that the next create loads the effect again.
    if (!_customEffect && spriteEffect)
    {
        if (spriteEffect->getRefCount() == 1)
        {
            spriteEffect->release();
            spriteEffect = nullptr;
        }
        else
        {
            spriteEffect->release();
        }
    }
}

void SpriteBatch::start()
{
    _batch->start();
}

bool SpriteBatch::isStarted() const
{
    return _batch->isStarted();
}

void SpriteBatch::finish()
{
    _batch->finish();
    // Finishing also issues the draw.
    _batch->draw();
}

void SpriteBatch::draw(float x, float y, float z, float width, float height, float u1, float v1, float u2, float v2,
                       const Vector4& color, bool positionIsCenter)
{
    // Shifts the corner by half the size so the quad is centred on the point: x=100 with width 40
    // starts at 80.
    if (positionIsCenter)
    {
        x -= 0.5f * width;
        y -= 0.5f * height;
    }
    float vertices[QUAD_FLOATS];
    writeQuad(vertices, x, y, z, width, height, u1, v1, u2, v2, color);
    addQuad(vertices);
}

void SpriteBatch::draw(const Rectangle& dst, const Rectangle& src, const Vector4& color)
{
    const float u1 = src.x * _textureWidthRatio;
    // The vertical coordinate is flipped: with a texture 256 high, src.y 0 and height 64 give v1 =
    // 1 and v2 = 0.75.
    const float v1 = 1.0f - src.y * _textureHeightRatio;
    const float u2 = u1 + src.width * _textureWidthRatio;
    const float v2 = v1 - src.height * _textureHeightRatio;
    draw(dst.x, dst.y, 0.0f, dst.width, dst.height, u1, v1, u2, v2, color, false);
}

void SpriteBatch::draw(const Vector3& dst, const Rectangle& src, const Vector2& scale, const Vector4& color)
{
    const float u1 = src.x * _textureWidthRatio;
    const float v1 = 1.0f - src.y * _textureHeightRatio;
    const float u2 = u1 + src.width * _textureWidthRatio;
    const float v2 = v1 - src.height * _textureHeightRatio;
    // scale.x and scale.y become the quad's width and height exactly as given.
    draw(dst.x, dst.y, dst.z, scale.x, scale.y, u1, v1, u2, v2, color, false);
}

void SpriteBatch::draw(float x, float y, float z, float width, float height, float u1, float v1, float u2, float v2,
                       const Vector4& color, const Vector2& rotationPoint, float rotationAngle, bool positionIsCenter)
{
    if (positionIsCenter)
    {
        x -= 0.5f * width;
        y -= 0.5f * height;
    }
    // rotationPoint is a fraction of the quad's size: x=0, width=40 and rotationPoint.x 0.5 put
    // the pivot at px=20.
    const float px = x + rotationPoint.x * width;
    const float py = y + rotationPoint.y * height;
    const float c = std::cos(rotationAngle);
    const float s = std::sin(rotationAngle);
    // Rotates (cx, cy) about (px, py) by rotationAngle in radians.
    auto rotate = [&](float cx, float cy, float* rx, float* ry)
    {
        *rx = (cx - px) * c - (cy - py) * s + px;
        *ry = (cy - py) * c + (cx - px) * s + py;
    };

    float vertices[QUAD_FLOATS];
    float rx, ry;
    // Corners start at (x, y + height) with v1, the opposite vertical pairing to writeQuad, so v1
    // lands on the larger y.
    rotate(x, y + height, &rx, &ry);
    writeVertex(vertices, rx, ry, z, u1, v1, color);
    rotate(x, y, &rx, &ry);
    writeVertex(vertices + VERTEX_FLOATS, rx, ry, z, u1, v2, color);
    rotate(x + width, y + height, &rx, &ry);
    writeVertex(vertices + 2 * VERTEX_FLOATS, rx, ry, z, u2, v1, color);
    rotate(x + width, y, &rx, &ry);
    writeVertex(vertices + 3 * VERTEX_FLOATS, rx, ry, z, u2, v2, color);
    addQuad(vertices);
}

void SpriteBatch::draw(const Vector3& position, const Vector3& right, const Vector3& forward, float width, float height,
                       float u1, float v1, float u2, float v2, const Vector4& color, const Vector2& rotationPoint,
                       float rotationAngle)
{
    // The quad is centred on position in the plane of right and forward, whose lengths are used as
    // given.
    const Vector3 halfRight = right * (0.5f * width);
    const Vector3 halfForward = forward * (0.5f * height);
    Vector3 p0 = position - halfRight - halfForward;
    Vector3 p1 = position + halfRight - halfForward;
    Vector3 p2 = p0 + forward * height;
    Vector3 p3 = p1 + forward * height;
    // The pivot is measured from p0, the corner at minus half right and minus half forward.
    const Vector3 pivot = p0 + right * (rotationPoint.x * width) + forward * (rotationPoint.y * height);

    Vector3 axis = right;
    // The rotation axis is right crossed with forward, so the sense of rotationAngle follows that
    // normal.
    axis.cross(forward);
    Matrix rotation;
    Matrix::createRotation(axis, rotationAngle, &rotation);
    for (Vector3* p : {&p0, &p1, &p2, &p3})
    {
        Vector3 offset = *p - pivot;
        rotation.transformVector(&offset);
        *p = offset + pivot;
    }

    float vertices[QUAD_FLOATS];
    // u runs along right; p2 and p3, moved along forward, take v2.
    writeVertex(vertices, p0.x, p0.y, p0.z, u1, v1, color);
    writeVertex(vertices + VERTEX_FLOATS, p1.x, p1.y, p1.z, u2, v1, color);
    writeVertex(vertices + 2 * VERTEX_FLOATS, p2.x, p2.y, p2.z, u1, v2, color);
    writeVertex(vertices + 3 * VERTEX_FLOATS, p3.x, p3.y, p3.z, u2, v2, color);
    addQuad(vertices);
}

void SpriteBatch::draw(float x, float y, float width, float height, float u1, float v1, float u2, float v2,
                       const Vector4& color, const Rectangle& clip)
{
    draw(x, y, 0.0f, width, height, u1, v1, u2, v2, color, clip);
}

void SpriteBatch::draw(float x, float y, float z, float width, float height, float u1, float v1, float u2, float v2,
                       const Vector4& color, const Rectangle& clip)
{
    // Clipping happens before any centring, so (x, y) is the top-left corner here; nothing is
    // added when the quad lies wholly outside clip.
    if (clipQuad(x, y, width, height, u1, v1, u2, v2, clip))
        draw(x, y, z, width, height, u1, v1, u2, v2, color, false);
}

void SpriteBatch::fillQuadVertices(float x, float y, float width, float height, float u1, float v1, float u2, float v2,
                                   const Vector4& color, float* out)
{
    // Writes the same four vertices a draw would add, with z fixed at 0, into caller storage.
    writeQuad(out, x, y, 0.0f, width, height, u1, v1, u2, v2, color);
}

bool SpriteBatch::fillQuadVertices(float x, float y, float width, float height, float u1, float v1, float u2, float v2,
                                   const Vector4& color, const Rectangle& clip, float* out)
{
    // out stays untouched when the quad lies wholly outside clip.
    if (!clipQuad(x, y, width, height, u1, v1, u2, v2, clip))
        return false;
    writeQuad(out, x, y, 0.0f, width, height, u1, v1, u2, v2, color);
    return true;
}

Texture::Sampler* SpriteBatch::getSampler() const
{
    return _sampler;
}

Material* SpriteBatch::getMaterial() const
{
    return _batch->getMaterial();
}

RenderState::StateBlock* SpriteBatch::getStateBlock() const
{
    // This is the material's block, so changing it, for example the blend functions set in create,
    // affects every later draw of this batch.
    return _batch->getMaterial()->getStateBlock();
}

const Matrix& SpriteBatch::getProjectionMatrix() const
{
    return _projectionMatrix;
}

void SpriteBatch::setProjectionMatrix(const Matrix& matrix)
{
    _projectionMatrix = matrix;
}

void SpriteBatch::addQuad(const float* vertices)
{
    _batch->add(vertices, 4, quadIndices, 4);
}

} // namespace tessera
