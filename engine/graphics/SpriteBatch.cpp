#include "graphics/SpriteBatch.h"

#include "graphics/MeshBatch.h"

namespace tessera
{

SpriteBatch* SpriteBatch::create(const char*, Effect*, unsigned int)
{
    return nullptr;
}

SpriteBatch* SpriteBatch::create(Texture*, Effect*, unsigned int)
{
    return nullptr;
}

SpriteBatch::~SpriteBatch() = default;

void SpriteBatch::start()
{
}

bool SpriteBatch::isStarted() const
{
    return false;
}

void SpriteBatch::finish()
{
}

void SpriteBatch::draw(float, float, float, float, float, float, float, float, float, const Vector4&, bool)
{
}

void SpriteBatch::draw(const Rectangle&, const Rectangle&, const Vector4&)
{
}

void SpriteBatch::draw(const Vector3&, const Rectangle&, const Vector2&, const Vector4&)
{
}

void SpriteBatch::draw(float, float, float, float, float, float, float, float, float, const Vector4&, const Vector2&,
                       float, bool)
{
}

void SpriteBatch::draw(const Vector3&, const Vector3&, const Vector3&, float, float, float, float, float, float,
                       const Vector4&, const Vector2&, float)
{
}

void SpriteBatch::draw(float, float, float, float, float, float, float, float, const Vector4&, const Rectangle&)
{
}

void SpriteBatch::draw(float, float, float, float, float, float, float, float, float, const Vector4&, const Rectangle&)
{
}

void SpriteBatch::fillQuadVertices(float, float, float, float, float, float, float, float, const Vector4&, float*)
{
}

bool SpriteBatch::fillQuadVertices(float, float, float, float, float, float, float, float, const Vector4&,
                                   const Rectangle&, float*)
{
    return false;
}

Texture::Sampler* SpriteBatch::getSampler() const
{
    return _sampler;
}

Material* SpriteBatch::getMaterial() const
{
    return nullptr;
}

RenderState::StateBlock* SpriteBatch::getStateBlock() const
{
    return nullptr;
}

const Matrix& SpriteBatch::getProjectionMatrix() const
{
    return _projectionMatrix;
}

void SpriteBatch::setProjectionMatrix(const Matrix& matrix)
{
    _projectionMatrix = matrix;
}

void SpriteBatch::addQuad(const float*)
{
}

} // namespace tessera
