/*
 * Provides the EnumTable specializations for the two native attribute enums. Each table is built
 * once, on first use, from a static list of names and values.
 */
#include "platform/native/Native.h"

namespace tessera
{
namespace
{

using namespace native;

// Each enumerator with its spelling; a value added to the enum has no name here until it gets a
// row.
const EnumName pixelFormatAttributeNames[] = {
    {"PF_END", PF_END},
    {"PF_SAMPLES", PF_SAMPLES},
    {"PF_SAMPLE_BUFFERS", PF_SAMPLE_BUFFERS},
    {"PF_DRAW_TO_WINDOW", PF_DRAW_TO_WINDOW},
    {"PF_SUPPORT_OPENGL", PF_SUPPORT_OPENGL},
    {"PF_DOUBLE_BUFFER", PF_DOUBLE_BUFFER},
    {"PF_PIXEL_TYPE", PF_PIXEL_TYPE},
    {"PF_TYPE_RGBA", PF_TYPE_RGBA},
    {"PF_COLOR_BITS", PF_COLOR_BITS},
    {"PF_DEPTH_BITS", PF_DEPTH_BITS},
    {"PF_STENCIL_BITS", PF_STENCIL_BITS},
};

const EnumName contextAttributeNames[] = {
    {"CONTEXT_END", CONTEXT_END},
    {"CONTEXT_MAJOR_VERSION", CONTEXT_MAJOR_VERSION},
    {"CONTEXT_MINOR_VERSION", CONTEXT_MINOR_VERSION},
};

} // namespace

template <>
const EnumTable& enumTable<native::PixelFormatAttribute>()
{
    static const EnumTable table = makeEnumTable("native::PixelFormatAttribute", pixelFormatAttributeNames);
    return table;
}

template <>
const EnumTable& enumTable<native::ContextAttribute>()
{
    static const EnumTable table = makeEnumTable("native::ContextAttribute", contextAttributeNames);
    return table;
}

} // namespace tessera
