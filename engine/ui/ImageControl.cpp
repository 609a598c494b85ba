/*
 * Draws one texture, or a pixel region of it, inside the control's content bounds. setImage turns
 * a path into a sprite batch and keeps the reciprocal texture size. setRegionSrc needs that size
 * to turn a pixel region into UVs, so an image must be set before its source region, and
 * initialize keeps that order. computeBounds can size the control to the texture, and drawIcons
 * draws through the form's batch handling.
 */
#include "ui/ImageControl.h"

#include "core/Properties.h"
#include "graphics/SpriteBatch.h"
#include "graphics/Texture.h"
#include "math/Vector4.h"
#include "ui/Form.h"

namespace tessera
{

// (0,1,1,0) covers the whole texture, with v running from 1 at the top to 0 at the bottom.
ImageControl::ImageControl() : _uvs(0.0f, 1.0f, 1.0f, 0.0f)
{
}

ImageControl::~ImageControl()
{
    delete _batch;
}

ImageControl* ImageControl::create(const char* id, Theme::Style* style)
{
    ImageControl* image = new ImageControl();
    image->setId(id);
    image->initialize("Image", style, nullptr);
    return image;
}

Control* ImageControl::create(Theme::Style* style, Properties* properties)
{
    ImageControl* image = new ImageControl();
    image->initialize("Image", style, properties);
    return image;
}

const char* ImageControl::getType() const
{
    return "image";
}

void ImageControl::initialize(const char* typeName, Theme::Style* style, Properties* properties)
{
    Control::initialize(typeName, style, properties);
    if (!properties)
        return;
    std::string path;
    if (properties->getPath("path", &path))
        setImage(path.c_str());
    Vector4 region;
    if (properties->exists("srcRegion") && Properties::parseVector4(properties->getString("srcRegion"), &region))
        setRegionSrc(region.x, region.y, region.z, region.w);
    if (properties->exists("dstRegion") && Properties::parseVector4(properties->getString("dstRegion"), &region))
        setRegionDst(region.x, region.y, region.z, region.w);
}

void ImageControl::setImage(const char* path)
{
    // The old batch goes first, so a failed load leaves no image rather than the previous one.
    delete _batch;
    _batch = nullptr;
    // An image that cannot be loaded (or is empty) leaves the control drawing nothing, sized by
    // its bounds alone, rather than dividing by a missing size.
    Texture* texture = path ? Texture::create(path, false) : nullptr;
    if (texture && texture->getWidth() > 0 && texture->getHeight() > 0)
    {
        _batch = SpriteBatch::create(texture);
        _tw = 1.0f / static_cast<float>(texture->getWidth());
        _th = 1.0f / static_cast<float>(texture->getHeight());
    }
    // Drops this function's reference from Texture::create.
    safeRelease(texture);
    if (_autoSize != AUTO_SIZE_NONE)
        setDirty(DIRTY_BOUNDS);
}

void ImageControl::setRegionSrc(float x, float y, float width, float height)
{
    _srcRegion.set(x, y, width, height);
    // Pixels become UVs with v flipped: on a 256×128 texture, region (64, 32, 64, 32) gives u1
    // 0.25, v1 0.75, u2 0.5, v2 0.5.
    _uvs = Theme::UVs(x * _tw, 1.0f - y * _th, (x + width) * _tw, 1.0f - (y + height) * _th);
}

void ImageControl::setRegionSrc(const Rectangle& region)
{
    setRegionSrc(region.x, region.y, region.width, region.height);
}

void ImageControl::setRegionDst(float x, float y, float width, float height)
{
    _dstRegion.set(x, y, width, height);
}

void ImageControl::setRegionDst(const Rectangle& region)
{
    setRegionDst(region.x, region.y, region.width, region.height);
}

void ImageControl::computeBounds()
{
    if (_batch)
    {
        Texture* texture = _batch->getSampler()->getTexture();
        if (_autoSize & AUTO_SIZE_WIDTH)
        {
            _desiredBounds.width = _bounds.width = static_cast<float>(texture->getWidth());
            // Clearing the bit makes the width a pixel count rather than a percentage of the
            // parent.
            _boundsBits &= ~BOUNDS_WIDTH_PERCENTAGE_BIT;
        }
        if (_autoSize & AUTO_SIZE_HEIGHT)
        {
            _desiredBounds.height = _bounds.height = static_cast<float>(texture->getHeight());
            _boundsBits &= ~BOUNDS_HEIGHT_PERCENTAGE_BIT;
        }
    }
    Control::computeBounds();
}

unsigned int ImageControl::drawIcons(Form* form, const Rectangle&)
{
    if (!_batch || !form)
        return 0;
    form->startBatch(_batch);
    const Vector4 color(1.0f, 1.0f, 1.0f, _opacity);
    Rectangle dst = _contentBounds;
    // An empty destination region fills the content bounds; otherwise the region is offset from
    // the content origin and keeps its own size.
    if (!_dstRegion.isEmpty())
        dst.set(_contentBounds.x + _dstRegion.x, _contentBounds.y + _dstRegion.y, _dstRegion.width, _dstRegion.height);
    _batch->draw(dst.x, dst.y, dst.width, dst.height, _uvs.u1, _uvs.v1, _uvs.u2, _uvs.v2, color, _contentClipBounds);
    // Without batching the sprite is flushed at once; the 1 returned counts as one batch or draw
    // call.
    if (!form->isBatchingEnabled())
        _batch->finish();
    return 1;
}

} // namespace tessera
