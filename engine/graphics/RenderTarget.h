#pragma once

#include "foundation/Ref.h"

#include <string>

namespace tessera
{

class Texture;

/** A colour attachment of a frame buffer: an RGBA texture, found again by its id. */
class RenderTarget : public Ref
{
public:
    /** A new width x height RGBA texture that only this target holds. */
    static RenderTarget* create(const char* id, unsigned int width, unsigned int height);

    /** Over an existing texture, on which the target takes a reference. */
    static RenderTarget* create(const char* id, Texture* texture);

    /** The first listed target whose id is exactly `id`, or null. */
    static RenderTarget* getRenderTarget(const char* id);

    const char* getId() const;
    Texture* getTexture() const;
    unsigned int getWidth() const;
    unsigned int getHeight() const;

private:
    RenderTarget(const char* id, Texture* texture);
    RenderTarget(const RenderTarget&) = delete;
    RenderTarget& operator=(const RenderTarget&) = delete;
    ~RenderTarget() override;

    std::string _id;
    Texture* _texture;
};

} // namespace tessera
