// Arbitrary bytes as a theme file, read up to the point where a load would create the atlas
// texture, its batch and the fonts: every report a theme file's own text can cause comes back
// as a refusal here instead of ending the process, and nothing may crash, over-read or grow
// without bound. What is accepted must also hold together: every piece a state names exists.
#include "BytesStream.h"
#include "core/Properties.h"
#include "foundation/LoadError.h"
#include "foundation/Logger.h"
#include "ui/ThemeFile.h"

#include <cstdint>
#include <memory>
#include <string>

using namespace tessera;

namespace
{

void check(const ThemeFile& file)
{
    for (const ThemeFile::Style& style : file.styles)
    {
        for (const ThemeFile::Overlay& overlay : style.overlays)
        {
            if (overlay.imageList >= static_cast<int>(file.imageLists.size()) ||
                overlay.cursor >= static_cast<int>(file.images.size()) ||
                overlay.skin >= static_cast<int>(file.skins.size()))
                __builtin_trap();
        }
    }
}

void readTheme(Properties* space)
{
    if (!space)
        return;
    ThemeFile file;
    LoadError error;
    if (!ThemeFile::read(space, &file, &error))
    {
        if (error.reporter.empty() || error.message.empty())
            __builtin_trap(); // a refusal always says why
        return;
    }
    check(file);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Logger::setEnabled(Logger::LEVEL_WARN, false);

    BytesStream stream(data, size);
    std::string error;
    std::unique_ptr<Properties> root(Properties::create(&stream, &error));
    if (!root)
        return 0;
    // As Theme::create takes a file, and every other namespace read as one too, whatever its name.
    readTheme(ThemeFile::findThemeNamespace(root.get()));
    root->rewind();
    while (Properties* space = root->getNextNamespace())
        readTheme(space);
    return 0;
}
