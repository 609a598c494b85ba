#pragma once

#include "core/Properties.h"
#include "graphics/Texture.h"
#include "math/Matrix.h"
#include "math/Vector4.h"

#include <string>
#include <utility>
#include <vector>

namespace tessera
{

struct LoadError;

/**
 * What a "material" namespace asks for, read and checked without touching GL: parameters,
 * samplers, render states, techniques and passes. Building a material from it only creates
 * textures and effects, so every report about the file's own text is made here.
 */
struct MaterialFile
{
    struct Parameter
    {
        std::string name;
        /** NUMBER, VECTOR2..VECTOR4, MATRIX, or STRING for an automatic binding. */
        Properties::Type type = Properties::NONE;
        float number = 0.0f;
        Vector4 vector;
        Matrix matrix;
        std::string autoBinding;
    };

    struct Sampler
    {
        std::string uniform;
        std::string path;
        bool mipmap = false;
        Texture::Wrap wrapS = Texture::REPEAT;
        Texture::Wrap wrapT = Texture::REPEAT;
        Texture::Filter minFilter = Texture::LINEAR;
        Texture::Filter magFilter = Texture::LINEAR;
    };

    /** The content of a material, a technique or a pass, in file order. */
    struct Level
    {
        std::vector<Parameter> parameters;
        std::vector<Sampler> samplers;
        /** Render-state keys and values, each already known to be valid. */
        std::vector<std::pair<std::string, std::string>> states;
    };

    struct Pass
    {
        std::string id;
        Level level;
        std::string vertexShader;
        std::string fragmentShader;
        std::string defines;
    };

    struct Technique
    {
        std::string id;
        Level level;
        std::vector<Pass> passes;
    };

    Level level;
    std::vector<Technique> techniques;

    /**
     * Reads a "material" namespace. False, with the report, for anything a load must refuse;
     * oddities a load lives with (a technique without passes) are warned about here.
     */
    static bool read(Properties* material, MaterialFile* file, LoadError* error);
};

/** "REPEAT" or "CLAMP"; false with the report otherwise. */
bool parseTextureWrapMode(const char* text, Texture::Wrap* mode, LoadError* error);

/** "NEAREST", "LINEAR" or one of the four mipmap filters; false with the report otherwise. */
bool parseTextureFilterMode(const char* text, Texture::Filter* mode, LoadError* error);

} // namespace tessera
