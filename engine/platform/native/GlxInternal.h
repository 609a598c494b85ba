#pragma once

// Internal to the GLX side of the native layer.

#include "platform/native/X11Internal.h"

#include <GL/glx.h>

namespace tessera
{
namespace native
{

// --- GlxPixelFormat.cpp -----------------------------------------------------------------------

/** The framebuffer config of a 1-based pixel format, null when out of range. */
GLXFBConfig framebufferConfig(int format);

// --- GlxContext.cpp ---------------------------------------------------------------------------

/** True when the screen's GLX extension string names the extension. */
bool hasGlxExtension(const char* name);
/** A GLX or GL entry point by name, null when absent. */
void* glxEntryPoint(const char* name);

} // namespace native
} // namespace tessera
