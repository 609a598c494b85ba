#pragma once

#include "foundation/EnumTable.h"
#include "foundation/Ref.h"

#include <string>

namespace tessera
{

/**
 * The depth (and stencil) attachment of a frame buffer, in render buffers: one packed
 * depth-stencil buffer where the driver has it, else a depth buffer and, when stencil is asked
 * for, a separate stencil buffer.
 */
class DepthStencilTarget : public Ref
{
public:
    enum Format
    {
        DEPTH = 0,
        DEPTH_STENCIL = 1
    };

    static DepthStencilTarget* create(const char* id, Format format, unsigned int width, unsigned int height);

    /** The first listed target whose id is exactly `id`, or null. */
    static DepthStencilTarget* getDepthStencilTarget(const char* id);

    const char* getId() const;
    Format getFormat() const;
    unsigned int getWidth() const;
    unsigned int getHeight() const;
    /** True when the depth buffer also holds the stencil bits. */
    bool isPacked() const;

    /** The GL render buffers; the stencil buffer is 0 unless a separate one was made. */
    unsigned int getDepthBuffer() const { return _depthBuffer; }
    unsigned int getStencilBuffer() const { return _stencilBuffer; }

private:
    DepthStencilTarget(const char* id, Format format, unsigned int width, unsigned int height);
    DepthStencilTarget(const DepthStencilTarget&) = delete;
    DepthStencilTarget& operator=(const DepthStencilTarget&) = delete;
    ~DepthStencilTarget() override;

    std::string _id;
    Format _format;
    unsigned int _depthBuffer = 0;
    unsigned int _stencilBuffer = 0;
    unsigned int _width;
    unsigned int _height;
    bool _packed = false;
};

template <>
const EnumTable& enumTable<DepthStencilTarget::Format>();

} // namespace tessera
