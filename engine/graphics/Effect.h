#pragma once

#include "foundation/Ref.h"
#include "graphics/Texture.h"

#include <map>
#include <memory>
#include <string>

namespace tessera
{

struct LoadError;
class Effect;
class Matrix;
class Vector2;
class Vector3;
class Vector4;

/** One active uniform of an effect's program. Owned by its effect. */
class Uniform
{
    friend class Effect;

public:
    const char* getName() const;
    /** The GL type, e.g. GL_SAMPLER_2D (35678). */
    unsigned int getType() const;
    Effect* getEffect() const;
    int getLocation() const { return _location; }

private:
    Uniform(Effect* effect, const std::string& name, int location, unsigned int type, unsigned int index)
        : _name(name), _location(location), _type(type), _index(index), _effect(effect)
    {
    }

    std::string _name;
    int _location = -1;
    unsigned int _type = 0;
    /** The texture unit of a sampler; 0 for other uniforms. */
    unsigned int _index = 0;
    Effect* _effect;
};

/**
 * A linked vertex and fragment shader with the tables of its active attributes and uniforms.
 * File-based effects are shared through a cache keyed by both paths and the defines. Compile
 * and link failures are fatal, so the factories return a working effect or do not return; the
 * parse forms hand them up instead, for a file that names a shader.
 */
class Effect : public Ref
{
public:
    /** The cached effect for these files and defines (';'-separated). */
    static Effect* createFromFile(const char* vshPath, const char* fshPath, const char* defines = nullptr);
    /**
     * As createFromFile, into `*effect`; a shader that does not read, expand, compile or link is
     * false with the report createFromFile would make in `error` (a failed compile still leaves
     * its error file).
     */
    static bool parseFile(const char* vshPath, const char* fshPath, const char* defines, Effect** effect,
                          LoadError* error);

    /** A new, uncached effect; sources given as strings are not searched for includes. */
    static Effect* createFromSource(const char* vshSource, const char* fshSource, const char* defines = nullptr);
    /**
     * A new, uncached effect, into `*effect`: a source with its path has its includes expanded
     * and a failed compile leaves its error file beside the path; one without is taken as it is.
     * A refusal is false with the report createFromSource would make in `error`.
     */
    static bool parse(const char* vshPath, const char* vshSource, const char* fshPath, const char* fshSource,
                      const char* defines, Effect** effect, LoadError* error);

    const char* getId() const;

    /** The attribute's location, -1 when the program has no such active attribute. */
    int getVertexAttribute(const char* name) const;

    /**
     * The uniform of that name. An element of a uniform array ("lights[2]") is made on first
     * request; null when the program has no such uniform.
     */
    Uniform* getUniform(const char* name);
    /** The index-th uniform in name order; null when out of range. */
    Uniform* getUniform(unsigned int index) const;
    unsigned int getUniformCount() const;

    void setValue(Uniform* uniform, float value);
    void setValue(Uniform* uniform, const float* values, unsigned int count = 1);
    void setValue(Uniform* uniform, int value);
    void setValue(Uniform* uniform, const int* values, unsigned int count = 1);
    void setValue(Uniform* uniform, const Vector2& value);
    void setValue(Uniform* uniform, const Vector2* values, unsigned int count = 1);
    void setValue(Uniform* uniform, const Vector3& value);
    void setValue(Uniform* uniform, const Vector3* values, unsigned int count = 1);
    void setValue(Uniform* uniform, const Vector4& value);
    void setValue(Uniform* uniform, const Vector4* values, unsigned int count = 1);
    void setValue(Uniform* uniform, const Matrix& value);
    void setValue(Uniform* uniform, const Matrix* values, unsigned int count = 1);
    /** Binds the sampler on the uniform's texture unit. */
    void setValue(Uniform* uniform, const Texture::Sampler* sampler);
    /** Binds sampler i on unit (the uniform's unit + i). */
    void setValue(Uniform* uniform, const Texture::Sampler* const* values, unsigned int count);

    /**
     * Makes the program current, always with a call to GL: code that draws with programs of its
     * own between the engine's draws cannot leave the next draw on the wrong one.
     */
    void bind();

    static Effect* getCurrentEffect();

    unsigned int getProgram() const;

private:
    explicit Effect(unsigned int program);
    Effect(const Effect&) = delete;
    Effect& operator=(const Effect&) = delete;
    ~Effect() override;

    void readAttributes();
    void readUniforms();

    // The effect bound last; only its own end clears it.
    static Effect* _current;

    unsigned int _program;
    std::string _id;
    std::map<std::string, int> _vertexAttributes;
    std::map<std::string, std::unique_ptr<Uniform>> _uniforms;
};

} // namespace tessera
