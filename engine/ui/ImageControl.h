#pragma once

#include "ui/Control.h"

namespace tessera
{

class SpriteBatch;

/** A region of an image file drawn into the content area (or a destination region of it). */
class ImageControl : public Control
{
public:
    static ImageControl* create(const char* id, Theme::Style* style = nullptr);
    static Control* create(Theme::Style* style, Properties* properties);

    const char* getType() const override;

    /** Loads the image; one that cannot be loaded leaves the control without an image. */
    void setImage(const char* path);

    /** The source region in pixels of the image; zero means the whole image. */
    void setRegionSrc(float x, float y, float width, float height);
    void setRegionSrc(const Rectangle& region);
    const Rectangle& getRegionSrc() const { return _srcRegion; }
    /** The destination in the content area; zero fills the content area. */
    void setRegionDst(float x, float y, float width, float height);
    void setRegionDst(const Rectangle& region);
    const Rectangle& getRegionDst() const { return _dstRegion; }

    const Theme::UVs& getUVs() const { return _uvs; }

protected:
    ImageControl();
    ~ImageControl() override;

    void initialize(const char* typeName, Theme::Style* style, Properties* properties) override;
    void computeBounds() override;
    unsigned int drawIcons(Form* form, const Rectangle& clip) override;

private:
    Rectangle _srcRegion;
    Rectangle _dstRegion;
    SpriteBatch* _batch = nullptr;
    float _tw = 0.0f;
    float _th = 0.0f;
    Theme::UVs _uvs;
};

} // namespace tessera
