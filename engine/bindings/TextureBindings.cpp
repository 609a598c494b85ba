/*
 * Binds textures, samplers, shader effects and uniforms, images, render targets, depth-stencil
 * targets and frame buffers to Lua through ClassBinding registrations. The wrapper types Exact,
 * ArrayOf and Samplers, together with their Arg specializations, let the many setValue overloads
 * be told apart by the kind of Lua value passed rather than by arity alone. Before the engine call
 * is made, checks on file existence, text, sizes, table lengths and indices turn bad script input
 * into argument errors. bindTextureClasses registers Texture, Sampler, Effect and Uniform and then
 * tracks Uniform values; bindFrameBufferClasses registers Image, RenderTarget, DepthStencilTarget
 * and FrameBuffer.
 */
#include "bindings/BindingChecks.h"
#include "bindings/BindingHelpers.h"
#include "bindings/Bindings.h"
#include "bindings/CoreResults.h"
#include "core/FileSystem.h"
#include "graphics/DepthStencilTarget.h"
#include "graphics/Effect.h"
#include "graphics/FrameBuffer.h"
#include "graphics/Image.h"
#include "graphics/PngReader.h"
#include "graphics/RenderTarget.h"
#include "graphics/Texture.h"
#include "math/Matrix.h"
#include "math/Vector2.h"
#include "math/Vector3.h"
#include "math/Vector4.h"
#include "script/ScriptBinding.h"
#include "script/ScriptValues.h"

#include <limits>
#include <string>
#include <vector>

namespace tessera
{
namespace
{

using Sampler = Texture::Sampler;

/** An object of exactly class C (no table, no nil): lets overloads that differ only in it be told apart. */
template <class C>
struct Exact
{
    // Filled by Arg<P, Exact<C>>::load from the Lua object's instance; the vector and matrix
    // setValue overloads dereference it, and the sampler overload passes it on as it is.
    C* pointer;
};

/** An array of C objects given as a table whose first element is a C, or as one C. */
template <class C>
struct ArrayOf
{
    // Filled by handing the argument to the LuaArray loader, so a table of C objects and a lone C
    // object both end up here; setObjects reads count elements of it through checkedArray.
    LuaArray<C> array;
};

/** A table of samplers; nil entries are null. */
struct Samplers
{
    // One entry per table slot, from 1 up to the raw length and in order; a slot holding nil stays
    // null because resize value-initializes the new pointers.
    std::vector<const Sampler*> list;
};

// True only when getSelf finds an object with the given metatable at that stack slot and that
// object carries a non-null instance, so a table, nil or a number gives false.
bool isExactly(lua_State* L, int index, const char* metatable)
{
    ScriptUtil::LuaObject* object = ScriptUtil::getSelf(L, index, metatable);
    return object && object->instance;
}

// Looks only at element 1, so {v, 5} passes as long as its first entry is of the class; a
// non-table gives false before anything is pushed.
bool firstElementIs(lua_State* L, int index, const char* metatable)
{
    if (!lua_istable(L, index))
        return false;
    lua_rawgeti(L, index, 1);
    const bool found = isExactly(L, -1, metatable);
    // Pops the element that lua_rawgeti pushed, which leaves the stack as it was on entry.
    lua_pop(L, 1);
    return found;
}

} // namespace

namespace binding
{

// Each of the three wrappers is given the same IsLuaArray trait value as LuaArray itself.
template <class C>
struct IsLuaArray<Exact<C>> : std::true_type
{
};
template <class C>
struct IsLuaArray<ArrayOf<C>> : std::true_type
{
};
template <>
struct IsLuaArray<Samplers> : std::true_type
{
};

template <class P, class C>
struct Arg<P, Exact<C>>
{
    C* pointer = nullptr;
    static bool accepts(lua_State* L, int index) { return isExactly(L, index, ClassInfo<C>::metatable()); }
    bool load(lua_State* L, int index, int, ScriptUtil::CallError&)
    {
        // Reads the instance through the class key once accepts has approved the slot; load has no
        // failure path of its own.
        pointer = static_cast<C*>(ScriptUtil::getSelf(L, index, ClassInfo<C>::key())->instance);
        return true;
    }
    Exact<C> get() const { return Exact<C>{pointer}; }
};

template <class P, class C>
struct Arg<P, ArrayOf<C>>
{
    Arg<LuaArray<C>> inner;
    static bool accepts(lua_State* L, int index)
    {
        // Takes a table whose first element is a C, or a single C at the slot, so one vector can
        // be passed where an array with a count is expected.
        return firstElementIs(L, index, ClassInfo<C>::metatable()) || isExactly(L, index, ClassInfo<C>::metatable());
    }
    bool load(lua_State* L, int index, int parameter, ScriptUtil::CallError& error)
    {
        return inner.load(L, index, parameter, error);
    }
    ArrayOf<C> get() const { return ArrayOf<C>{inner.get()}; }
};

template <class P>
struct Arg<P, Samplers>
{
    Samplers value;
    // Only a table whose first entry is a Sampler is accepted; the remaining entries are checked
    // one by one in load.
    static bool accepts(lua_State* L, int index) { return firstElementIs(L, index, ClassInfo<Sampler>::metatable()); }
    bool load(lua_State* L, int index, int parameter, ScriptUtil::CallError& error)
    {
        // lua_rawlen ignores any __len metamethod, so the count is the table's raw border.
        const size_t count = lua_rawlen(L, index);
        value.list.resize(count);
        for (size_t i = 0; i < count; ++i)
        {
            lua_rawgeti(L, index, static_cast<int>(i + 1));
            // nil counts as success and leaves the entry null; any other value has to convert to a
            // Sampler, and getObjectPointer reports the outcome through success.
            bool success = lua_isnil(L, -1);
            if (!success)
                value.list[i] = static_cast<const Sampler*>(ScriptUtil::getObjectPointer(
                    L, -1, ClassInfo<Sampler>::key(), ClassInfo<Sampler>::metatable(), true, &success, parameter));
            // The element is popped before success is tested, so the stack is balanced on both the
            // failure path and the success path.
            lua_pop(L, 1);
            if (!success)
                return ScriptUtil::fail(L, error, "Failed to convert parameter %d to type '%s'.", parameter,
                                        ClassInfo<Sampler>::metatable());
        }
        return true;
    }
    const Samplers& get() const { return value; }
};

} // namespace binding

namespace
{

using binding::checkedIndex;
using binding::checkedText;
using binding::refuse;

// GL uniform types whose values are integers: set with the integer calls, not the float ones.
constexpr unsigned int UNIFORM_INT = 0x1404;
constexpr unsigned int UNIFORM_BOOL = 0x8B56;
constexpr unsigned int UNIFORM_SAMPLER_FIRST = 0x8B5D; // sampler 1-D
constexpr unsigned int UNIFORM_SAMPLER_LAST = 0x8B62;  // sampler 2-D shadow

// Integer, boolean and every type from the first to the last sampler constant (inclusive) are sent
// with the integer setters; all other types are sent as floats.
bool takesIntegers(const Uniform& uniform)
{
    const unsigned int type = uniform.getType();
    return type == UNIFORM_INT || type == UNIFORM_BOOL ||
           (type >= UNIFORM_SAMPLER_FIRST && type <= UNIFORM_SAMPLER_LAST);
}

/** A script's number as an integer uniform value; out-of-range numbers saturate. */
int toInteger(double number)
{
    // Saturates at both ends: -3e9 gives the int minimum and 3e9 gives the int maximum, while
    // anything strictly between them is cast.
    if (!(number > std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    if (!(number < std::numeric_limits<int>::max()))
        return number != number ? 0 : std::numeric_limits<int>::max();
    // The cast truncates toward zero, so 2.9 becomes 2 and -2.9 becomes -2.
    return static_cast<int>(number);
}

/** A missing file is the script's error here; the engine's loaders treat it as fatal. */
void checkFile(const char* path, int parameter)
{
    checkedText(path, parameter);
    // The path is checked as text first, and then the file system is asked whether it exists;
    // parameter is the script's argument number and appears in the message.
    if (!FileSystem::fileExists(path))
        refuse("Parameter %d names no file: '%s'.", parameter, path);
}

// Only the three formats a texture can be filled from have a size; UNKNOWN leaves the switch, and
// so does any value the switch does not name, and both reach refuse.
unsigned int bytesPerPixel(Texture::Format format)
{
    switch (format)
    {
    case Texture::RGB:
        return 3;
    case Texture::RGBA:
        return 4;
    case Texture::ALPHA:
        return 1;
    case Texture::UNKNOWN:
        break;
    }
    refuse("A texture made from pixels needs the format RGB, RGBA or ALPHA.");
}

/** Raw pixels: the data must hold width x height pixels of the format, tightly packed. */
Texture* createFromPixels(Texture::Format format, unsigned int width, unsigned int height,
                          const LuaArray<unsigned char>& data, bool generateMipmaps)
{
    // width is widened to size_t before the multiplication so the product is not formed in
    // unsigned int; a 4 x 2 RGBA texture needs 32 bytes.
    const size_t bytes = static_cast<size_t>(width) * height * bytesPerPixel(format);
    // data is the script's fourth argument, and checkedArray is handed that number together with
    // the byte count the table must cover.
    return Texture::create(format, width, height, checkedArray(data, bytes, 4), generateMipmaps);
}

/** Storage only: no pixels (nil) are uploaded. */
Texture* createEmpty(Texture::Format format, unsigned int width, unsigned int height, const char* none,
                     bool generateMipmaps)
{
    // A non-null value here means text was passed in place of the pixel table; only nil arrives as
    // null.
    if (none)
        refuse("Parameter 4 is a table of pixel bytes, or nil for none.");
    // The size is thrown away: the call is made so that UNKNOWN is refused before any storage is
    // created.
    bytesPerPixel(format);
    return Texture::create(format, width, height, nullptr, generateMipmaps);
}

void bindTexture(lua_State* L)
{
    using Bytes = LuaArray<unsigned char>;
    using F = Texture::Format;
    // Overloads are picked by argument list: a path, an Image or a GL handle, each with an
    // optional extra; the four-argument pixel forms differ from the empty-storage forms only in
    // whether argument 4 is a byte table or nil.
    ClassBinding<Texture>(L, "Texture")
        .staticMethod(
            "create",
            [](const char* path)
            {
                // The file is checked before Texture::create sees the path, so a missing file
                // becomes the script's error.
                checkFile(path, 1);
                return owned(Texture::create(path));
            },
            [](const char* path, bool generateMipmaps)
            {
                checkFile(path, 1);
                return owned(Texture::create(path, generateMipmaps));
            },
            [](Image& image) { return owned(Texture::create(&image)); },
            [](Image& image, bool generateMipmaps) { return owned(Texture::create(&image, generateMipmaps)); },
            [](F format, unsigned int width, unsigned int height, Bytes data)
            { return owned(createFromPixels(format, width, height, data, false)); },
            [](F format, unsigned int width, unsigned int height, Bytes data, bool generateMipmaps)
            { return owned(createFromPixels(format, width, height, data, generateMipmaps)); },
            [](F format, unsigned int width, unsigned int height, const char* none)
            { return owned(createEmpty(format, width, height, none, false)); },
            [](F format, unsigned int width, unsigned int height, const char* none, bool generateMipmaps)
            { return owned(createEmpty(format, width, height, none, generateMipmaps)); },
            [](unsigned int handle, int width, int height) { return owned(Texture::create(handle, width, height)); },
            [](unsigned int handle, int width, int height, F format)
            { return owned(Texture::create(handle, width, height, format)); })
        .method("generateMipmaps", &Texture::generateMipmaps)
        .method("getPath", &Texture::getPath)
        .method("getHandle", &Texture::getHandle)
        .method("getFormat", &Texture::getFormat)
        .method("getWidth", &Texture::getWidth)
        .method("getHeight", &Texture::getHeight)
        .method("isMipmapped", &Texture::isMipmapped)
        .method("isCompressed", &Texture::isCompressed)
        .enumeration<Texture::Format>()
        .enumeration<Texture::Wrap>()
        .enumeration<Texture::Filter>();

    // A sampler is made from an existing texture or from a file path; the path forms check the
    // file the same way Texture does.
    ClassBinding<Sampler>(L, "Texture::Sampler")
        .staticMethod(
            "create", [](Texture& texture) { return owned(Sampler::create(&texture)); },
            [](const char* path)
            {
                checkFile(path, 1);
                return owned(Sampler::create(path));
            },
            [](const char* path, bool generateMipmaps)
            {
                checkFile(path, 1);
                return owned(Sampler::create(path, generateMipmaps));
            })
        .method("setWrapMode", &Sampler::setWrapMode)
        .method("setFilterMode", &Sampler::setFilterMode)
        .method("getTexture", &Sampler::getTexture)
        .method("bind", &Sampler::bind);
}

/** One number: an integer for integer and sampler uniforms, a float otherwise. */
void setNumber(Effect* effect, Uniform& uniform, lua_Number value)
{
    // 3.7 becomes 3 for an integer or sampler uniform, and 3.7f for a float uniform.
    if (takesIntegers(uniform))
        effect->setValue(&uniform, toInteger(value));
    else
        effect->setValue(&uniform, static_cast<float>(value));
}

/** `count` numbers, read as integers or floats as the uniform takes them. */
void setNumbers(Effect* effect, Uniform& uniform, const LuaArray<float>& values, unsigned int count)
{
    // checkedArray makes sure parameter 2 covers count values; for float uniforms the float
    // pointer is passed straight through.
    const float* numbers = checkedArray(values, count, 2);
    if (!takesIntegers(uniform))
    {
        effect->setValue(&uniform, numbers, count);
        return;
    }
    // A light userdata is the C side's own array, already of the uniform's kind.
    if (values.size() == 0)
    {
        effect->setValue(&uniform, reinterpret_cast<const int*>(numbers), count);
        return;
    }
    // Each float is saturated and truncated one at a time: {1.0, 2.7, -0.5} with count 3 becomes
    // {1, 2, 0}.
    std::vector<int> integers(count);
    for (unsigned int i = 0; i < count; ++i)
        integers[i] = toInteger(numbers[i]);
    effect->setValue(&uniform, integers.data(), count);
}

template <class C>
void setObjects(Effect* effect, Uniform& uniform, const ArrayOf<C>& values, unsigned int count)
{
    // count objects of the wrapped class are taken from the table or from the single object,
    // checked as parameter 2.
    effect->setValue(&uniform, checkedArray(values.array, count, 2), count);
}

void bindEffect(lua_State* L)
{
    // Effects come from files or from source text. getUniform works by name or by index, and
    // setValue picks its overload from the Lua value: a number, one exact object, an object array,
    // a sampler table, or numbers, each array form with a count.
    ClassBinding<Effect>(L, "Effect")
        .staticMethod(
            "createFromFile",
            [](const char* vshPath, const char* fshPath)
            {
                // The vertex file is checked as parameter 1 before the fragment file is looked at,
                // so a missing vertex file is the one reported.
                checkFile(vshPath, 1);
                checkFile(fshPath, 2);
                return owned(Effect::createFromFile(vshPath, fshPath));
            },
            [](const char* vshPath, const char* fshPath, const char* defines)
            {
                checkFile(vshPath, 1);
                checkFile(fshPath, 2);
                return owned(Effect::createFromFile(vshPath, fshPath, defines));
            })
        .staticMethod(
            "createFromSource",
            [](const char* vshSource, const char* fshSource)
            {
                // The sources are checked as text only; whether they compile is left to
                // Effect::createFromSource.
                checkedText(vshSource, 1);
                checkedText(fshSource, 2);
                return owned(Effect::createFromSource(vshSource, fshSource));
            },
            [](const char* vshSource, const char* fshSource, const char* defines)
            {
                checkedText(vshSource, 1);
                checkedText(fshSource, 2);
                return owned(Effect::createFromSource(vshSource, fshSource, defines));
            })
        .method("getId", &Effect::getId)
        .method("getVertexAttribute",
                [](const Effect* self, const char* name)
                {
                    checkedText(name, 1);
                    return self->getVertexAttribute(name);
                })
        .method(
            "getUniform",
            [](Effect* self, const char* name)
            {
                checkedText(name, 1);
                return self->getUniform(name);
            },
            [](const Effect* self, unsigned int index)
            {
                // The index goes to getUniform unchanged once checkedIndex has tested it against
                // getUniformCount for this effect.
                checkedIndex(index, self->getUniformCount(), 1, "uniforms");
                return self->getUniform(index);
            })
        .method("getUniformCount", &Effect::getUniformCount)
        // Lua numbers are neither int nor float: the uniform's type decides.
        .method(
            "setValue", [](Effect* self, Uniform& uniform, lua_Number value) { setNumber(self, uniform, value); },
            [](Effect* self, Uniform& uniform, Exact<Vector2> value) { self->setValue(&uniform, *value.pointer); },
            [](Effect* self, Uniform& uniform, Exact<Vector3> value) { self->setValue(&uniform, *value.pointer); },
            [](Effect* self, Uniform& uniform, Exact<Vector4> value) { self->setValue(&uniform, *value.pointer); },
            [](Effect* self, Uniform& uniform, Exact<Matrix> value) { self->setValue(&uniform, *value.pointer); },
            [](Effect* self, Uniform& uniform, Exact<Sampler> sampler) { self->setValue(&uniform, sampler.pointer); },
            [](Effect* self, Uniform& uniform, ArrayOf<Vector2> values, unsigned int count)
            { setObjects(self, uniform, values, count); },
            [](Effect* self, Uniform& uniform, ArrayOf<Vector3> values, unsigned int count)
            { setObjects(self, uniform, values, count); },
            [](Effect* self, Uniform& uniform, ArrayOf<Vector4> values, unsigned int count)
            { setObjects(self, uniform, values, count); },
            [](Effect* self, Uniform& uniform, ArrayOf<Matrix> values, unsigned int count)
            { setObjects(self, uniform, values, count); },
            [](Effect* self, Uniform& uniform, const Samplers& samplers, unsigned int count)
            {
                // A table shorter than count is refused: two samplers with count 3 give "holds 2
                // values where 3 are needed".
                if (samplers.list.size() < count)
                    refuse("Parameter 2 holds %zu values where %u are needed.", samplers.list.size(), count);
                // Entries that came from nil slots are handed to setValue as null pointers.
                self->setValue(&uniform, samplers.list.data(), count);
            },
            [](Effect* self, Uniform& uniform, LuaArray<float> values, unsigned int count)
            { setNumbers(self, uniform, values, count); })
        .method("bind", &Effect::bind)
        .staticMethod("getCurrentEffect", &Effect::getCurrentEffect)
        .method("getProgram", &Effect::getProgram);

    // No constructor is bound; scripts get uniforms through Effect::getUniform, and getEffect
    // leads back to the owning effect.
    ClassBinding<Uniform>(L, "Uniform")
        .method("getName", &Uniform::getName)
        .method("getType", &Uniform::getType)
        .method("getEffect", &Uniform::getEffect);
}

} // namespace

void bindTextureClasses(lua_State* L)
{
    // Texture and Sampler are bound before Effect, then Uniform, and only after that is the
    // Uniform metatable handed to scriptValues::track.
    bindTexture(L);
    bindEffect(L);
    // A uniform is part of its effect: the values scripts were lent of it empty when the effect goes.
    scriptValues::track(L, binding::ClassInfo<Uniform>::metatable());
}

// Images, render targets and frame buffers, bound after the scene.
namespace
{

// Only RGBA and RGB have a size here; any other format gives 0, which makes checkedImageBytes and
// pushImageData yield 0 bytes.
size_t bytesPerPixel(Image::Format format)
{
    return format == Image::RGBA ? 4 : format == Image::RGB ? 3 : 0;
}

/**
 * A file a script names is the script's input: one that cannot be read or decoded is the
 * script's error, where Image::create(path) would end the game.
 */
Image* readImage(const char* path)
{
    std::string bytes;
    FileReadError readError;
    // The read is capped at FileSystem::MAX_IMAGE_FILE_SIZE, and the failure message quotes the
    // path (empty when null) together with the reader's reason.
    if (!FileSystem::readFile(path, FileSystem::MAX_IMAGE_FILE_SIZE, bytes, &readError))
        throw binding::ArgumentError{"Failed to open image file '" + std::string(path ? path : "") +
                                     "': " + readError.reason() + "."};
    PngPicture picture;
    std::string error;
    // readPng decodes the file bytes into picture; its error text becomes the script's error
    // message as it is.
    if (!readPng(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), path, picture, error))
        throw binding::ArgumentError{error};
    // A decoded picture with alpha becomes RGBA and one without becomes RGB, matching the two
    // formats bytesPerPixel sizes.
    return Image::create(picture.width, picture.height, picture.hasAlpha ? Image::RGBA : Image::RGB,
                         picture.pixels.data());
}

/** Sizes the decoder would take; anything larger is refused before its pixels are allocated. */
size_t checkedImageBytes(unsigned int width, unsigned int height, Image::Format format)
{
    // Each side is checked against MAX_PNG_SIDE on its own; then the byte count is formed in
    // size_t, e.g. 100 x 50 RGB gives 15000.
    if (width > MAX_PNG_SIDE || height > MAX_PNG_SIDE)
        throw binding::ArgumentError{"An image is at most " + std::to_string(MAX_PNG_SIDE) + " pixels on a side."};
    return static_cast<size_t>(width) * height * bytesPerPixel(format);
}

int pushImageData(lua_State* L, Image* self)
{
    // The count is width x height x bytes per pixel, so a 2 x 2 RGBA image pushes 16 numbers; the
    // single return value is the table that pushNumbers leaves.
    binding::pushNumbers(L, self->getData(),
                         static_cast<size_t>(self->getWidth()) * self->getHeight() * bytesPerPixel(self->getFormat()));
    return 1;
}

// Screenshots come back as images, so the image class travels with the frame buffers.
void bindImage(lua_State* L)
{
    // Images come from a PNG path through readImage, from a size and format, or from a size,
    // format and pixel table; both sized forms go through checkedImageBytes before Image::create
    // is called.
    ClassBinding<Image>(L, "Image")
        .staticMethod(
            "create", [](const char* path) { return owned(readImage(path)); },
            [](unsigned int width, unsigned int height, Image::Format format)
            {
                // The byte count is thrown away: the call only enforces the side limit.
                checkedImageBytes(width, height, format);
                return owned(Image::create(width, height, format));
            },
            // The pixels are copied from a table of width x height x (3 or 4) bytes.
            [](unsigned int width, unsigned int height, Image::Format format, LuaArray<unsigned char> data)
            {
                const size_t bytes = checkedImageBytes(width, height, format);
                return owned(Image::create(width, height, format, checkedArray(data, bytes, 4)));
            })
        // A copy of the pixels, bottom row first: width x height x (3 or 4) numbers.
        .overload("getData", binding::resultsMember<Image, &pushImageData>(1, &binding::acceptsObject))
        .method("getFormat", &Image::getFormat)
        .method("getWidth", &Image::getWidth)
        .method("getHeight", &Image::getHeight)
        .enumeration<Image::Format>();
}

void bindRenderTarget(lua_State* L)
{
    // A render target is made with new storage of a given size, or around an existing texture.
    ClassBinding<RenderTarget>(L, "RenderTarget")
        .staticMethod(
            "create",
            [](const char* id, unsigned int width, unsigned int height)
            { return owned(RenderTarget::create(id, width, height)); },
            [](const char* id, Texture* texture) { return owned(RenderTarget::create(id, texture)); })
        .staticMethod("getRenderTarget", &RenderTarget::getRenderTarget)
        .method("getId", &RenderTarget::getId)
        .method("getTexture", &RenderTarget::getTexture)
        .method("getWidth", &RenderTarget::getWidth)
        .method("getHeight", &RenderTarget::getHeight);
}

void bindDepthStencilTarget(lua_State* L)
{
    // The id, format and size are passed straight to DepthStencilTarget::create; the depth and
    // stencil buffers are read through the getters.
    ClassBinding<DepthStencilTarget>(L, "DepthStencilTarget")
        .staticMethod("create",
                      [](const char* id, DepthStencilTarget::Format format, unsigned int width, unsigned int height)
                      { return owned(DepthStencilTarget::create(id, format, width, height)); })
        .staticMethod("getDepthStencilTarget", &DepthStencilTarget::getDepthStencilTarget)
        .method("getId", &DepthStencilTarget::getId)
        .method("getFormat", &DepthStencilTarget::getFormat)
        .method("getWidth", &DepthStencilTarget::getWidth)
        .method("getHeight", &DepthStencilTarget::getHeight)
        .method("isPacked", &DepthStencilTarget::isPacked)
        .method("getDepthBuffer", &DepthStencilTarget::getDepthBuffer)
        .method("getStencilBuffer", &DepthStencilTarget::getStencilBuffer)
        .enumeration<DepthStencilTarget::Format>();
}

void bindFrameBuffer(lua_State* L)
{
    // getScreenshot either returns a new image or, given an Image, fills that image;
    // setRenderTarget takes an optional index as well.
    ClassBinding<FrameBuffer>(L, "FrameBuffer")
        .staticMethod(
            "create", [](const char* id) { return owned(FrameBuffer::create(id)); },
            [](const char* id, unsigned int width, unsigned int height)
            { return owned(FrameBuffer::create(id, width, height)); })
        .staticMethod("getFrameBuffer", &FrameBuffer::getFrameBuffer)
        .staticMethod("getDefault", &FrameBuffer::getDefault)
        .staticMethod("getCurrent", &FrameBuffer::getCurrent)
        .staticMethod("getMaxRenderTargets", &FrameBuffer::getMaxRenderTargets)
        .staticMethod(
            "getScreenshot", []() { return owned(FrameBuffer::getScreenshot()); },
            [](Image& image) { FrameBuffer::getScreenshot(&image); })
        .method("getId", &FrameBuffer::getId)
        .method("isDefault", &FrameBuffer::isDefault)
        .method("getRenderTargetCount", &FrameBuffer::getRenderTargetCount)
        .method(
            "getRenderTarget", [](const FrameBuffer* self) { return self->getRenderTarget(); },
            [](const FrameBuffer* self, unsigned int index) { return self->getRenderTarget(index); })
        .method("getDepthStencilTarget", &FrameBuffer::getDepthStencilTarget)
        .method("getWidth", &FrameBuffer::getWidth)
        .method("getHeight", &FrameBuffer::getHeight)
        .method(
            "setRenderTarget", [](FrameBuffer* self, RenderTarget* target) { self->setRenderTarget(target); },
            [](FrameBuffer* self, RenderTarget* target, unsigned int index) { self->setRenderTarget(target, index); })
        .method("setDepthStencilTarget", &FrameBuffer::setDepthStencilTarget)
        .method("bind", &FrameBuffer::bind);
}

} // namespace

void bindFrameBufferClasses(lua_State* L)
{
    // Image is bound first, ahead of the frame-buffer classes whose screenshots return images.
    bindImage(L);
    bindRenderTarget(L);
    bindDepthStencilTarget(L);
    bindFrameBuffer(L);
}

} // namespace tessera
