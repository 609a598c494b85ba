#pragma once

namespace tessera
{

/**
 * The default log sink: formats to the standard error stream and, when anything was written,
 * sends the same text to the debugger output. Returns the number of characters written.
 */
int print(const char* format, ...) __attribute__((format(printf, 1, 2)));

} // namespace tessera
