#pragma once

#include "foundation/EnumTable.h"
#include "foundation/Ref.h"

#include <string>

namespace tessera
{

class Image;
struct LoadError;
struct TextureFile;

/**
 * One GL 2-D texture with its size, format and the sampling state last applied to it. File
 * textures are shared through a cache keyed by the path as given.
 */
class Texture : public Ref
{
public:
    /** GL values. */
    enum Format
    {
        UNKNOWN = 0,
        RGB = 6407,
        RGBA = 6408,
        ALPHA = 6406
    };

    enum Wrap
    {
        REPEAT = 10497,
        CLAMP = 33071
    };

    enum Filter
    {
        NEAREST = 9728,
        LINEAR = 9729,
        NEAREST_MIPMAP_NEAREST = 9984,
        LINEAR_MIPMAP_NEAREST = 9985,
        NEAREST_MIPMAP_LINEAR = 9986,
        LINEAR_MIPMAP_LINEAR = 9987
    };

    /**
     * A texture and the wrap and filter modes to sample it with. Binding sends GL only the
     * modes that differ from what the texture last had, so samplers sharing a texture stay cheap.
     */
    class Sampler : public Ref
    {
        friend class Texture;

    public:
        /** Holds a new reference to `texture`; wraps REPEAT, filters as the texture has them. */
        static Sampler* create(Texture* texture);

        /** Over the cached texture of `path`. */
        static Sampler* create(const char* path, bool generateMipmaps = false);

        /** Stored only; GL sees them at the next bind. */
        void setWrapMode(Wrap wrapS, Wrap wrapT);
        void setFilterMode(Filter minificationFilter, Filter magnificationFilter);

        Texture* getTexture() const;

        /** Binds the texture on the active unit and applies the modes the texture lacks. */
        void bind() const;

    private:
        explicit Sampler(Texture* texture);
        Sampler(const Sampler&) = delete;
        Sampler& operator=(const Sampler&) = delete;
        ~Sampler() override;

        Texture* _texture;
        Wrap _wrapS = REPEAT;
        Wrap _wrapT = REPEAT;
        Filter _minFilter;
        Filter _magFilter;
    };

    /** A cached texture from a PNG, PVR or DDS file; failures are fatal. */
    static Texture* create(const char* path, bool generateMipmaps = false);

    /** As create, into `*texture`; a refusal is false with the report create would make in `error`. */
    static bool parse(const char* path, bool generateMipmaps, Texture** texture, LoadError* error);

    /** From an RGB or RGBA image; any other image format is fatal. */
    static Texture* create(Image* image, bool generateMipmaps = false);

    /** Uploads `data` (tightly packed bytes of `format`), or allocates storage when it is null. */
    static Texture* create(Format format, unsigned int width, unsigned int height, unsigned char* data,
                           bool generateMipmaps = false);

    /** Takes over an existing GL texture; nothing is uploaded. */
    static Texture* create(unsigned int handle, int width, int height, Format format = UNKNOWN);

    /** Builds the mipmap chain once; later calls do nothing. */
    void generateMipmaps();

    const char* getPath() const;
    unsigned int getHandle() const;
    Format getFormat() const;
    unsigned int getWidth() const;
    unsigned int getHeight() const;
    bool isMipmapped() const;
    bool isCompressed() const;

private:
    Texture() = default;
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;
    ~Texture() override;

    static Texture* createFromFile(const TextureFile& file);

    /** Sets a parameter on the bound texture unless it already has it, and records it. */
    void applyParameter(unsigned int name, int value, int& recorded);

    std::string _path;
    unsigned int _handle = 0;
    Format _format = UNKNOWN;
    unsigned int _width = 0;
    unsigned int _height = 0;
    bool _mipmapped = false;
    bool _cached = false;
    bool _compressed = false;
    int _wrapS = REPEAT;
    int _wrapT = REPEAT;
    int _minFilter = NEAREST_MIPMAP_LINEAR;
    int _magFilter = LINEAR;
};

template <>
const EnumTable& enumTable<Texture::Format>();
template <>
const EnumTable& enumTable<Texture::Wrap>();
template <>
const EnumTable& enumTable<Texture::Filter>();

} // namespace tessera
