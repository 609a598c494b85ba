/*
 * Opens file textures through a cache keyed by the path as given, creates textures from images,
 * raw bytes, adopted GL handles or laid-out texture files, and binds them through samplers.
 * Texture::parse looks the path up first and only on a miss reads a PNG through Image or a PVR or
 * DDS file through readPvr or readDds, then records the result in the cache. The cache holds no
 * references: each new texture's first reference goes to the caller, and the destructor takes the
 * texture back out. A Texture records the filter and wrap values it last sent to GL, and
 * Sampler::bind compares its own modes against them so that only changed parameters reach GL.
 */
#include "graphics/Texture.h"

#include "core/FileSystem.h"
#include "foundation/LoadError.h"
#include "foundation/Logger.h"
#include "foundation/RefPtr.h"
#include "foundation/Text.h"
#include "graphics/Image.h"
#include "graphics/ReportText.h"
#include "graphics/TextureFile.h"

#include <GL/glew.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <vector>

namespace tessera
{

namespace
{

// Reporter names are part of the log format that tests and log readers match, so they are fixed
// text rather than the name of whichever function happens to send the report.
const char* const TEXTURE_CREATE_COMPRESSED_PVRTC_REPORTER = "tessera::Texture::createCompressedPVRTC";
const char* const TEXTURE_CREATE_COMPRESSED_DDS_REPORTER = "tessera::Texture::createCompressedDDS";
const char* const TEXTURE_CREATE_REPORTER = "tessera::Texture::create";

/** Cached file textures in creation order; a texture leaves it when it is destroyed. */
std::vector<Texture*>& textureCache()
{
    // A function-local static, so the cache is built on first use. It holds plain pointers that
    // are never retained, so it never keeps a texture alive.
    static std::vector<Texture*> cache;
    return cache;
}

// A linear search with exact string comparison: "a.png" and "./a.png" are separate entries even
// when they name one file.
Texture* findCached(const char* path)
{
    for (Texture* texture : textureCache())
        if (std::strcmp(texture->getPath(), path) == 0)
            return texture;
    return nullptr;
}

/** The three letters after the last '.', lower-cased; empty when there are not exactly three. */
std::string extensionOf(const char* path)
{
    // The last dot counts, so "a.tar.png" gives "png", while "a.jpeg", "a.ppm2" and a path with no
    // dot all give an empty string and fall through to the refusal in parse.
    const char* dot = std::strrchr(path, '.');
    if (!dot || std::strlen(dot + 1) != 3)
        return std::string();
    return lowerCase(dot + 1);
}

using FileReader = bool (*)(const unsigned char*, size_t, const char*, TextureFile*, LoadError*);

/**
 * The checked levels of a texture file. A file that cannot be read whole (`failure` names the
 * path) or a malformed one is refused under its loader's name.
 */
bool readTextureFile(const char* path, const char* reporter, const char* failure, FileReader read, TextureFile* file,
                     LoadError* error)
{
    std::string bytes;
    FileReadError readError;
    // The read is capped at MAX_IMAGE_FILE_SIZE. When the file cannot be opened, the report is the
    // failure text alone; any other read error adds its reason in parentheses.
    if (!FileSystem::readFile(path, FileSystem::MAX_IMAGE_FILE_SIZE, bytes, &readError))
    {
        const std::string reason =
            readError.kind == FileReadError::CANNOT_OPEN ? std::string() : " (" + readError.reason() + ")";
        return LoadError::fail(error, reporter, "%s%s", reportText(failure, path).c_str(), reason.c_str());
    }
    // The reader gets the whole file as unsigned bytes, along with the path for its own reports.
    return read(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), path, file, error);
}

} // namespace

Texture::~Texture()
{
    // A zero handle means no GL texture was ever made. A texture adopted through create(handle,
    // ...) is deleted here as well.
    if (_handle)
        glDeleteTextures(1, &_handle);
    // _cached is set only together with the push in parse, so find always locates this pointer.
    if (_cached)
    {
        std::vector<Texture*>& cache = textureCache();
        cache.erase(std::find(cache.begin(), cache.end(), this));
    }
}

Texture* Texture::create(const char* path, bool generateMipmaps)
{
    return loadOrReport<Texture>([&](Texture** texture, LoadError* error)
                                 { return parse(path, generateMipmaps, texture, error); });
}

bool Texture::parse(const char* path, bool generateMipmaps, Texture** result, LoadError* error)
{
    *result = nullptr;
    // On a hit the shared texture is returned with a new reference. Asking for mipmaps here builds
    // them on the shared texture, for every holder.
    if (Texture* cached = findCached(path))
    {
        if (generateMipmaps && !cached->isMipmapped())
            cached->generateMipmaps();
        cached->addRef();
        *result = cached;
        return true;
    }

    // The extension comes from the resolved path, but the cache key and the loaders use the path
    // as given.
    const std::string extension = extensionOf(FileSystem::resolvePath(path));
    Texture* texture = nullptr;
    if (extension == "png")
    {
        Image* image = nullptr;
        if (!Image::parse(path, &image, error))
            return false;
        // adoptRef takes over the reference Image::parse handed back, so the image is released
        // when this scope ends, after its pixels are uploaded.
        const RefPtr<Image> held = adoptRef(image);
        texture = create(held, generateMipmaps);
    }
    else if (extension == "pvr" || extension == "dds")
    {
        TextureFile file;
        // The two branches differ only in reporter, failure text and reader. The reporter strings
        // match the ones readPvr and readDds use, so every refusal for one kind of file carries
        // one name.
        const bool read = extension == "pvr" ? readTextureFile(path, TEXTURE_CREATE_COMPRESSED_PVRTC_REPORTER,
                                                               "Failed to load file '%s'.", readPvr, &file, error)
                                             : readTextureFile(path, TEXTURE_CREATE_COMPRESSED_DDS_REPORTER,
                                                               "Failed to open file '%s'.", readDds, &file, error);
        if (!read)
            return false;
        texture = createFromFile(file);
    }
    else
        return LoadError::fail(error, TEXTURE_CREATE_REPORTER, "Failed to load texture from file '%s'.", path);

    // Only file textures are named and cached. Textures made from images, bytes or handles never
    // enter the cache.
    texture->_path = path;
    texture->_cached = true;
    textureCache().push_back(texture);
    *result = texture;
    return true;
}

Texture* Texture::create(Image* image, bool generateMipmaps)
{
    switch (image->getFormat())
    {
    case Image::RGB:
        return create(RGB, image->getWidth(), image->getHeight(), image->getData(), generateMipmaps);
    case Image::RGBA:
        return create(RGBA, image->getWidth(), image->getHeight(), image->getData(), generateMipmaps);
    }
    TESSERA_ERROR("Unsupported image format (%d).", static_cast<int>(image->getFormat()));
}

Texture* Texture::create(Format format, unsigned int width, unsigned int height, unsigned char* data,
                         bool generateMipmaps)
{
    Texture* texture = new Texture();
    glGenTextures(1, &texture->_handle);
    glBindTexture(GL_TEXTURE_2D, texture->_handle);
    // Rows are tightly packed: RGB rows of odd widths are not 4-byte aligned.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // When GLEW finds no glGenerateMipmap, the older GL_GENERATE_MIPMAP parameter is set before
    // the upload, so that glTexImage2D itself builds the chain.
    if (generateMipmaps && !glGenerateMipmap)
        glTexParameteri(GL_TEXTURE_2D, GL_GENERATE_MIPMAP, GL_TRUE);
    glTexImage2D(GL_TEXTURE_2D, 0, format, static_cast<GLsizei>(width), static_cast<GLsizei>(height), 0, format,
                 GL_UNSIGNED_BYTE, data);
    // The min filter is recorded in _minFilter so that Sampler::bind can skip re-sending it. A
    // mipmap filter is chosen only when a chain will exist.
    texture->_minFilter = generateMipmaps ? NEAREST_MIPMAP_LINEAR : LINEAR;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, texture->_minFilter);
    texture->_format = format;
    texture->_width = width;
    texture->_height = height;
    // Runs after the upload, because glGenerateMipmap derives the chain from level 0.
    if (generateMipmaps)
        texture->generateMipmaps();
    // Unbinds so that later GL calls do not act on this texture by accident.
    glBindTexture(GL_TEXTURE_2D, 0);
    return texture;
}

Texture* Texture::create(unsigned int handle, int width, int height, Format format)
{
    Texture* texture = new Texture();
    // Nothing is sent to GL. The recorded sampling state keeps its member defaults.
    texture->_handle = handle;
    texture->_width = static_cast<unsigned int>(width);
    texture->_height = static_cast<unsigned int>(height);
    texture->_format = format;
    return texture;
}

Texture* Texture::createFromFile(const TextureFile& file)
{
    Texture* texture = new Texture();
    glGenTextures(1, &texture->_handle);
    glBindTexture(GL_TEXTURE_2D, texture->_handle);
    // A single level gets LINEAR, because GL treats a texture with a mipmap min filter but missing
    // levels as incomplete.
    const bool mipmapped = file.levels.size() > 1;
    texture->_minFilter = mipmapped ? NEAREST_MIPMAP_LINEAR : LINEAR;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, texture->_minFilter);
    if (!file.levels.empty())
    {
        texture->_width = file.levels.front().width;
        texture->_height = file.levels.front().height;
    }
    texture->_compressed = file.compressed;
    texture->_mipmapped = mipmapped;

    // Uncompressed levels are tightly packed RGB or RGBA rows.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (size_t level = 0; level < file.levels.size(); ++level)
    {
        const TextureLevel& l = file.levels[level];
        // Each level's bytes start at its offset in file.data. layOutLevels guarantees the offset
        // plus l.size stays inside the data.
        const unsigned char* data = file.data.data() + l.offset;
        const GLint index = static_cast<GLint>(level);
        const GLsizei width = static_cast<GLsizei>(l.width);
        const GLsizei height = static_cast<GLsizei>(l.height);
        // Compressed levels pass their byte size explicitly. Uncompressed levels use the file's
        // format as both the internal and the external format.
        if (file.compressed)
            glCompressedTexImage2D(GL_TEXTURE_2D, index, file.format, width, height, 0, static_cast<GLsizei>(l.size),
                                   data);
        else
            glTexImage2D(GL_TEXTURE_2D, index, static_cast<GLint>(file.format), width, height, 0, file.format,
                         GL_UNSIGNED_BYTE, data);
    }
    return texture;
}

void Texture::generateMipmaps()
{
    // The early return makes repeat calls, including the one from a cache hit, cost nothing.
    if (_mipmapped)
        return;
    glBindTexture(GL_TEXTURE_2D, _handle);
    glHint(GL_GENERATE_MIPMAP_HINT, GL_NICEST);
    // Without glGenerateMipmap, the chain is expected to come from the GL_GENERATE_MIPMAP
    // parameter set at creation, and the texture is only marked as mipmapped.
    if (glGenerateMipmap)
        glGenerateMipmap(GL_TEXTURE_2D);
    _mipmapped = true;
}

const char* Texture::getPath() const
{
    return _path.c_str();
}

unsigned int Texture::getHandle() const
{
    return _handle;
}

Texture::Format Texture::getFormat() const
{
    return _format;
}

unsigned int Texture::getWidth() const
{
    return _width;
}

unsigned int Texture::getHeight() const
{
    return _height;
}

bool Texture::isMipmapped() const
{
    return _mipmapped;
}

bool Texture::isCompressed() const
{
    return _compressed;
}

void Texture::applyParameter(unsigned int name, int value, int& recorded)
{
    // Acts on whatever texture is currently bound, so callers bind first. The recorded values
    // start at GL's own initial texture state, so defaults are never re-sent.
    if (recorded == value)
        return;
    recorded = value;
    glTexParameteri(GL_TEXTURE_2D, name, value);
}

Texture::Sampler::Sampler(Texture* texture)
    : _texture(texture), _minFilter(static_cast<Filter>(texture->_minFilter)),
      _magFilter(static_cast<Filter>(texture->_magFilter))
{
}

Texture::Sampler::~Sampler()
{
    // Gives back the reference the sampler was created with.
    safeRelease(_texture);
}

Texture::Sampler* Texture::Sampler::create(Texture* texture)
{
    // The caller keeps its own reference, so the sampler takes a second one for itself.
    texture->addRef();
    return new Sampler(texture);
}

Texture::Sampler* Texture::Sampler::create(const char* path, bool generateMipmaps)
{
    // Texture::create already returns a reference for the caller, so the sampler takes that one
    // over without calling addRef.
    return new Sampler(Texture::create(path, generateMipmaps));
}

void Texture::Sampler::setWrapMode(Wrap wrapS, Wrap wrapT)
{
    _wrapS = wrapS;
    _wrapT = wrapT;
}

void Texture::Sampler::setFilterMode(Filter minificationFilter, Filter magnificationFilter)
{
    _minFilter = minificationFilter;
    _magFilter = magnificationFilter;
}

Texture* Texture::Sampler::getTexture() const
{
    return _texture;
}

void Texture::Sampler::bind() const
{
    // Binding comes first, so that each glTexParameteri in applyParameter targets this texture.
    // Two samplers with different modes over one texture re-send only the values that differ on
    // each bind.
    glBindTexture(GL_TEXTURE_2D, _texture->_handle);
    _texture->applyParameter(GL_TEXTURE_MIN_FILTER, _minFilter, _texture->_minFilter);
    _texture->applyParameter(GL_TEXTURE_MAG_FILTER, _magFilter, _texture->_magFilter);
    _texture->applyParameter(GL_TEXTURE_WRAP_S, _wrapS, _texture->_wrapS);
    _texture->applyParameter(GL_TEXTURE_WRAP_T, _wrapT, _texture->_wrapT);
}

namespace
{

// UNKNOWN first: an unknown name is no format at all.
const EnumName formatNames[] = {
    {"UNKNOWN", Texture::UNKNOWN}, {"RGB", Texture::RGB}, {"RGBA", Texture::RGBA}, {"ALPHA", Texture::ALPHA}};
const EnumName wrapNames[] = {{"REPEAT", Texture::REPEAT}, {"CLAMP", Texture::CLAMP}};
const EnumName filterNames[] = {{"NEAREST", Texture::NEAREST},
                                {"LINEAR", Texture::LINEAR},
                                {"NEAREST_MIPMAP_NEAREST", Texture::NEAREST_MIPMAP_NEAREST},
                                {"LINEAR_MIPMAP_NEAREST", Texture::LINEAR_MIPMAP_NEAREST},
                                {"NEAREST_MIPMAP_LINEAR", Texture::NEAREST_MIPMAP_LINEAR},
                                {"LINEAR_MIPMAP_LINEAR", Texture::LINEAR_MIPMAP_LINEAR}};

} // namespace

template <>
const EnumTable& enumTable<Texture::Format>()
{
    // Built once, on the first call, from the name array above.
    static const EnumTable table = makeEnumTable("Texture::Format", formatNames);
    return table;
}

template <>
const EnumTable& enumTable<Texture::Wrap>()
{
    static const EnumTable table = makeEnumTable("Texture::Wrap", wrapNames);
    return table;
}

template <>
const EnumTable& enumTable<Texture::Filter>()
{
    static const EnumTable table = makeEnumTable("Texture::Filter", filterNames);
    return table;
}

} // namespace tessera
