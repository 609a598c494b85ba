/*
 * Compiles and links GLSL vertex and fragment shaders into a program, then reads the program's
 * active attributes and uniforms into tables keyed by name. Effects made from files go through
 * parseFile, which shares them through a cache keyed by both paths and the defines; effects made
 * from source strings are never cached. parse puts the shared define block ahead of each expanded
 * source, reports compile and link failures through LoadError, and writes a failing source beside
 * its file. The setValue overloads write uniforms of the program that is current in GL, which bind
 * makes this effect's.
 */
#include "graphics/Effect.h"

#include "core/FileSystem.h"
#include "foundation/LoadError.h"
#include "graphics/ShaderSource.h"
#include "math/Matrix.h"
#include "math/Vector2.h"
#include "math/Vector3.h"
#include "math/Vector4.h"
#include "script/ScriptValues.h"

#include <GL/glew.h>

#include <cstdio>
#include <vector>

namespace tessera
{

namespace
{

const char* const CREATE_REPORTER = "tessera::Effect::createFromSource";

/** File-based effects by id; the effects hold no reference to it and leave it when destroyed. */
std::map<std::string, Effect*>& effectCache()
{
    // Holds raw pointers and no references. The destructor erases its own entry, so a cached
    // effect lives only as long as its users hold references to it.
    static std::map<std::string, Effect*> cache;
    return cache;
}

/** A shader's or program's info log; a reported length of 0 still gets a buffer. */
std::string infoLog(GLuint object, bool isProgram)
{
    GLint length = 0;
    (isProgram ? glGetProgramiv : glGetShaderiv)(object, GL_INFO_LOG_LENGTH, &length);
    // A length of 0 still gets a 4096-byte buffer, so a driver that reports no length still has
    // room for its text.
    std::vector<char> log(length > 0 ? static_cast<size_t>(length) : 4096, '\0');
    (isProgram ? glGetProgramInfoLog : glGetShaderInfoLog)(object, static_cast<GLsizei>(log.size()), nullptr,
                                                           log.data());
    // Forces termination even when the driver filled the whole buffer without a terminator.
    log.back() = '\0';
    return log.data();
}

/** Leaves the source that failed, as the compiler saw it below the defines, beside the shader. */
void writeErrorFile(const char* shaderPath, const std::string& source)
{
    // For "res/a.frag" the file is res/a.frag.err, resolved through getFullPath. It is opened in
    // binary mode so the text is written byte for byte.
    const std::string path = getFullPath((std::string(shaderPath) + ".err").c_str());
    if (FILE* file = std::fopen(path.c_str(), "wb"))
    {
        std::fwrite(source.data(), 1, source.size(), file);
        std::fclose(file);
    }
}

/** A file's text with its includes expanded, and a final line end when it is not empty. */
bool expandedSource(const char* path, const char* source, std::string* text, LoadError* error)
{
    // A source without a path is taken as it is: no include expansion and no added line end.
    if (!path)
    {
        *text = source ? source : "";
        return true;
    }
    if (!replaceIncludes(path, source, *text, error))
        return false;
    // An empty source gets no line end, so it stays empty.
    if (source && *source)
        *text += '\n';
    return true;
}

/** The compiled shader, or 0 with `log` set. */
GLuint compileShader(GLenum type, const std::string& defineBlock, const std::string& source, std::string& log)
{
    // The define block goes ahead of the source, with a line end between them so the source's
    // first line cannot join the last define.
    const GLchar* parts[] = {defineBlock.c_str(), "\n", source.c_str()};
    const GLuint shader = glCreateShader(type);
    glShaderSource(shader, 3, parts, nullptr);
    glCompileShader(shader);
    GLint compiled = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (compiled)
        return shader;
    log = infoLog(shader, false);
    // A shader that fails is deleted here, so callers only ever own shaders that compiled.
    glDeleteShader(shader);
    return 0;
}

GLint programValue(GLuint program, GLenum name)
{
    GLint value = 0;
    glGetProgramiv(program, name, &value);
    return value;
}

} // namespace

Effect* Effect::_current = nullptr;

const char* Uniform::getName() const
{
    return _name.c_str();
}

unsigned int Uniform::getType() const
{
    return _type;
}

Effect* Uniform::getEffect() const
{
    return _effect;
}

Effect::Effect(unsigned int program) : _program(program)
{
}

Effect::~Effect()
{
    // Only effects made from files have an id; others were never in the cache.
    if (!_id.empty())
        effectCache().erase(_id);
    // Scripts may have been lent its uniforms: their values empty rather than dangle.
    for (const auto& uniform : _uniforms)
        scriptValues::forget(uniform.second.get());
    _uniforms.clear();
    if (_program)
    {
        // The current program is cleared only when it is this one, so _current never points at a
        // deleted effect.
        if (_current == this)
        {
            glUseProgram(0);
            _current = nullptr;
        }
        glDeleteProgram(_program);
    }
}

Effect* Effect::createFromFile(const char* vshPath, const char* fshPath, const char* defines)
{
    return loadOrReport<Effect>([&](Effect** effect, LoadError* error)
                                { return parseFile(vshPath, fshPath, defines, effect, error); });
}

bool Effect::parseFile(const char* vshPath, const char* fshPath, const char* defines, Effect** result, LoadError* error)
{
    *result = nullptr;
    // The key is both paths and the defines joined by ';'. For example, "a.vert" and "a.frag" with
    // no defines give "a.vert;a.frag;", and the same files with other defines make a different
    // effect.
    std::string key = std::string(vshPath) + ";" + fshPath + ";";
    if (defines)
        key += defines;
    auto cached = effectCache().find(key);
    if (cached != effectCache().end())
    {
        // A hit is handed out with a new reference, which the caller releases as it would a fresh
        // effect.
        cached->second->addRef();
        *result = cached->second;
        return true;
    }

    std::string vshSource;
    std::string fshSource;
    // Each step stops at the first failure, leaving `error` as set by the step that failed and the
    // result null.
    if (!FileSystem::readAllInto(vshPath, &vshSource, error) || !FileSystem::readAllInto(fshPath, &fshSource, error) ||
        !parse(vshPath, vshSource.c_str(), fshPath, fshSource.c_str(), defines, result, error))
        return false;
    (*result)->_id = key;
    // Only file-based effects get an id, which is how the destructor knows whether to leave the
    // cache.
    effectCache()[key] = *result;
    return true;
}

Effect* Effect::createFromSource(const char* vshSource, const char* fshSource, const char* defines)
{
    return loadOrReport<Effect>([&](Effect** effect, LoadError* error)
                                { return parse(nullptr, vshSource, nullptr, fshSource, defines, effect, error); });
}

bool Effect::parse(const char* vshPath, const char* vshSource, const char* fshPath, const char* fshSource,
                   const char* defines, Effect** result, LoadError* error)
{
    *result = nullptr;
    // The configured defines and this call's defines become one block shared by both stages, so
    // the vertex and fragment code see the same macros.
    const std::string defineBlock = shaderDefineBlock(configuredShaderDefines(), defines);
    std::string log;

    std::string vertex;
    if (!expandedSource(vshPath, vshSource, &vertex, error))
        return false;
    const GLuint vertexShader = compileShader(GL_VERTEX_SHADER, defineBlock, vertex, log);
    if (!vertexShader)
    {
        if (vshPath)
            writeErrorFile(vshPath, vertex);
        return LoadError::fail(error, CREATE_REPORTER, "Compile failed for vertex shader '%s' with error '%s'.",
                               vshPath ? vshPath : vertex.c_str(), log.c_str());
    }

    std::string fragment;
    GLuint fragmentShader = 0;
    // A fragment source whose includes fail to expand leaves `error` set and fragmentShader at 0.
    // It then takes the same cleanup path as a failed compile.
    if (expandedSource(fshPath, fshSource, &fragment, error))
    {
        fragmentShader = compileShader(GL_FRAGMENT_SHADER, defineBlock, fragment, log);
        if (!fragmentShader)
        {
            if (fshPath)
                writeErrorFile(fshPath, fragment);
            // The failure is recorded, but execution falls through to the shared cleanup below,
            // which deletes the vertex shader.
            LoadError::fail(error, CREATE_REPORTER, "Compile failed for fragment shader (%s): %s",
                            fshPath ? fshPath : fragment.c_str(), log.c_str());
        }
    }
    if (!fragmentShader)
    {
        glDeleteShader(vertexShader);
        return false;
    }

    const GLuint program = glCreateProgram();
    glAttachShader(program, vertexShader);
    glAttachShader(program, fragmentShader);
    glLinkProgram(program);
    // Shaders may be flagged for deletion right after linking: GL frees them once the program lets
    // go of them, so only the program needs deleting later.
    glDeleteShader(vertexShader);
    glDeleteShader(fragmentShader);
    if (!programValue(program, GL_LINK_STATUS))
    {
        log = infoLog(program, true);
        // A failed link deletes the program, so no GL object is left behind on any failure path.
        glDeleteProgram(program);
        return LoadError::fail(error, CREATE_REPORTER, "Linking program failed (%s,%s): %s", vshPath ? vshPath : "NULL",
                               fshPath ? fshPath : "NULL", log.c_str());
    }

    Effect* effect = new Effect(program);
    effect->readAttributes();
    effect->readUniforms();
    *result = effect;
    return true;
}

void Effect::readAttributes()
{
    const GLint count = programValue(_program, GL_ACTIVE_ATTRIBUTES);
    const GLint maxLength = programValue(_program, GL_ACTIVE_ATTRIBUTE_MAX_LENGTH);
    if (count < 1 || maxLength < 1)
        return;
    // One extra byte, so the name can be forced to end even when it fills maxLength.
    std::vector<GLchar> name(static_cast<size_t>(maxLength) + 1);
    for (GLint i = 0; i < count; ++i)
    {
        GLint size = 0;
        GLenum type = 0;
        glGetActiveAttrib(_program, static_cast<GLuint>(i), maxLength, nullptr, &size, &type, name.data());
        name[static_cast<size_t>(maxLength)] = '\0';
        _vertexAttributes[name.data()] = glGetAttribLocation(_program, name.data());
    }
}

void Effect::readUniforms()
{
    const GLint count = programValue(_program, GL_ACTIVE_UNIFORMS);
    const GLint maxLength = programValue(_program, GL_ACTIVE_UNIFORM_MAX_LENGTH);
    if (count < 1 || maxLength < 1)
        return;
    std::vector<GLchar> buffer(static_cast<size_t>(maxLength) + 1);
    // Sampler units are handed out in the order GL reports the uniforms, and an array takes one
    // unit per element. If GL reports sampler2D a, sampler2D b[3] and sampler2D c in that order,
    // they start at units 0, 1 and 4, with b using units 1 to 3.
    unsigned int samplerUnit = 0;
    for (GLint i = 0; i < count; ++i)
    {
        GLint size = 0;
        GLenum type = 0;
        glGetActiveUniform(_program, static_cast<GLuint>(i), maxLength, nullptr, &size, &type, buffer.data());
        buffer[static_cast<size_t>(maxLength)] = '\0';
        std::string name = buffer.data();
        // Arrays are reported as "name[0]" and kept under their base name.
        if (maxLength > 3)
            name = name.substr(0, name.find_last_of('['));
        unsigned int index = 0;
        if (type == GL_SAMPLER_2D)
        {
            index = samplerUnit;
            samplerUnit += static_cast<unsigned int>(size);
        }
        const GLint location = glGetUniformLocation(_program, name.c_str());
        // Kept in a map by name, so getUniform(unsigned int) walks the uniforms in name order
        // rather than in GL's order.
        _uniforms[name].reset(new Uniform(this, name, location, type, index));
    }
}

const char* Effect::getId() const
{
    return _id.c_str();
}

unsigned int Effect::getProgram() const
{
    return _program;
}

int Effect::getVertexAttribute(const char* name) const
{
    auto found = _vertexAttributes.find(name);
    return found == _vertexAttributes.end() ? -1 : found->second;
}

Uniform* Effect::getUniform(const char* name)
{
    auto found = _uniforms.find(name);
    if (found != _uniforms.end())
        return found->second.get();

    // Names not in the table are asked of GL directly. An element such as "lights[2]" has a
    // location of its own, even though readUniforms stored only "lights".
    const GLint location = glGetUniformLocation(_program, name);
    if (location < 0)
        return nullptr;
    const std::string fullName(name);
    // The element borrows the type of its base uniform. A name whose base is not in the table is
    // refused, even when GL found a location for it.
    auto base = _uniforms.find(fullName.substr(0, fullName.find('[')));
    if (base == _uniforms.end())
        return nullptr;
    Uniform* element = new Uniform(this, fullName, location, base->second->_type, 0);
    // Stored, so the next request for the same element is a plain lookup.
    _uniforms[fullName].reset(element);
    return element;
}

Uniform* Effect::getUniform(unsigned int index) const
{
    if (index >= _uniforms.size())
        return nullptr;
    auto it = _uniforms.begin();
    // Linear in index, since map iterators step one entry at a time.
    std::advance(it, index);
    return it->second.get();
}

unsigned int Effect::getUniformCount() const
{
    return static_cast<unsigned int>(_uniforms.size());
}

void Effect::setValue(Uniform* uniform, float value)
{
    glUniform1f(uniform->_location, value);
}

void Effect::setValue(Uniform* uniform, const float* values, unsigned int count)
{
    glUniform1fv(uniform->_location, static_cast<GLsizei>(count), values);
}

void Effect::setValue(Uniform* uniform, int value)
{
    glUniform1i(uniform->_location, value);
}

void Effect::setValue(Uniform* uniform, const int* values, unsigned int count)
{
    glUniform1iv(uniform->_location, static_cast<GLsizei>(count), values);
}

void Effect::setValue(Uniform* uniform, const Vector2& value)
{
    glUniform2f(uniform->_location, value.x, value.y);
}

void Effect::setValue(Uniform* uniform, const Vector2* values, unsigned int count)
{
    glUniform2fv(uniform->_location, static_cast<GLsizei>(count), &values[0].x);
}

void Effect::setValue(Uniform* uniform, const Vector3& value)
{
    glUniform3f(uniform->_location, value.x, value.y, value.z);
}

void Effect::setValue(Uniform* uniform, const Vector3* values, unsigned int count)
{
    glUniform3fv(uniform->_location, static_cast<GLsizei>(count), &values[0].x);
}

void Effect::setValue(Uniform* uniform, const Vector4& value)
{
    glUniform4f(uniform->_location, value.x, value.y, value.z, value.w);
}

void Effect::setValue(Uniform* uniform, const Vector4* values, unsigned int count)
{
    glUniform4fv(uniform->_location, static_cast<GLsizei>(count), &values[0].x);
}

void Effect::setValue(Uniform* uniform, const Matrix& value)
{
    glUniformMatrix4fv(uniform->_location, 1, GL_FALSE, value.m);
}

void Effect::setValue(Uniform* uniform, const Matrix* values, unsigned int count)
{
    glUniformMatrix4fv(uniform->_location, static_cast<GLsizei>(count), GL_FALSE, values[0].m);
}

void Effect::setValue(Uniform* uniform, const Texture::Sampler* sampler)
{
    // The unit is selected before binding so the sampler lands on the uniform's unit; the uniform
    // is then pointed at that unit.
    glActiveTexture(GL_TEXTURE0 + uniform->_index);
    sampler->bind();
    glUniform1i(uniform->_location, static_cast<GLint>(uniform->_index));
}

void Effect::setValue(Uniform* uniform, const Texture::Sampler* const* values, unsigned int count)
{
    // Sized by the call, not by a fixed table, so a long array cannot write past the units.
    std::vector<GLint> units(count);
    // For a uniform on unit 2 and a count of 3, the units written are 2, 3 and 4.
    for (unsigned int i = 0; i < count; ++i)
    {
        units[i] = static_cast<GLint>(uniform->_index + i);
        // An empty entry leaves its unit as it is.
        if (!values[i])
            continue;
        glActiveTexture(GL_TEXTURE0 + uniform->_index + i);
        values[i]->bind();
    }
    glUniform1iv(uniform->_location, static_cast<GLsizei>(count), units.data());
}

void Effect::bind()
{
    glUseProgram(_program);
    _current = this;
}

Effect* Effect::getCurrentEffect()
{
    return _current;
}

} // namespace tessera
