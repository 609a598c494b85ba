#pragma once

#include "foundation/Ref.h"

#include <string>

namespace tessera
{

class DepthStencilTarget;
class Image;
class RenderTarget;

/**
 * A GL frame buffer object with colour attachments and an optional depth-stencil attachment,
 * found again by its id. One default frame buffer stands for whatever was bound when the game
 * started (normally the window's); it has no attachments of its own.
 */
class FrameBuffer : public Ref
{
public:
    /** Wraps the bound frame buffer as the default (and current) one; game start-up calls it. */
    static void initialize();
    /** Releases the default frame buffer; game shut-down calls it. */
    static void finalize();

    /** Without a size the frame buffer starts with no render target. */
    static FrameBuffer* create(const char* id);
    /** With a non-zero size, a render target of that size (and the same id) is attached at 0. */
    static FrameBuffer* create(const char* id, unsigned int width, unsigned int height);

    /** The first listed frame buffer whose id is exactly `id`; the default one is not listed. */
    static FrameBuffer* getFrameBuffer(const char* id);

    /** The default frame buffer, null before initialize. */
    static FrameBuffer* getDefault();
    /** The frame buffer last bound through this class (initially the default). */
    static FrameBuffer* getCurrent();
    /** How many colour attachments a frame buffer can have (at least 1). */
    static unsigned int getMaxRenderTargets();

    const char* getId() const;
    bool isDefault() const;
    unsigned int getRenderTargetCount() const;
    /** Null for an index beyond the attachment points, and always on the default frame buffer. */
    RenderTarget* getRenderTarget(unsigned int index = 0) const;
    DepthStencilTarget* getDepthStencilTarget() const;

    /** The size of the render target at 0, or 0 x 0 without one (so always for the default). */
    unsigned int getWidth() const;
    unsigned int getHeight() const;

    /**
     * Attaches `target` at colour attachment `index` (null detaches). An index beyond the
     * attachment points, or any index on the default frame buffer, is refused with a warning.
     * An incomplete frame buffer afterwards is fatal.
     */
    void setRenderTarget(RenderTarget* target, unsigned int index = 0);
    /** The same for the depth-stencil attachment. */
    void setDepthStencilTarget(DepthStencilTarget* target);

    /** Binds this frame buffer, which becomes current; returns the one current before. */
    FrameBuffer* bind();

    /** A new RGBA image of the current frame buffer's pixels, rows bottom-up. */
    static Image* getScreenshot();
    /**
     * Reads the current frame buffer into `image`, which must be RGBA and of its size;
     * anything else is left alone (a warning for a format other than RGBA).
     */
    static void getScreenshot(Image* image);

private:
    FrameBuffer(const char* id, unsigned int handle, bool withTargets);
    FrameBuffer(const FrameBuffer&) = delete;
    FrameBuffer& operator=(const FrameBuffer&) = delete;
    ~FrameBuffer() override;

    void checkComplete(const char* reporter) const;

    std::string _id;
    unsigned int _handle;
    RenderTarget** _renderTargets = nullptr;
    unsigned int _renderTargetCount = 0;
    DepthStencilTarget* _depthStencilTarget = nullptr;
};

} // namespace tessera
