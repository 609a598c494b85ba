#pragma once

#include "graphics/RenderState.h"

#include <string>
#include <vector>

namespace tessera
{

class Effect;
class NodeCloneContext;
class Pass;
class Properties;
struct LoadError;
class Technique;

/**
 * How a mesh is drawn: techniques (one current), each a list of passes. Read from ".material"
 * files or built around one effect or one pair of shader files.
 */
class Material : public RenderState
{
    friend class Technique;
    friend class Pass;

public:
    /** Further defines for a pass of a material being loaded, appended after the file's own. */
    using PassCallback = std::string (*)(Pass* pass, void* cookie);

    /**
     * From a material file ("path" or "path#namespace/..."); a file that cannot be read warns
     * and gives null. Anything wrong inside the file is fatal.
     */
    static Material* create(const char* url, PassCallback callback = nullptr, void* cookie = nullptr);

    /** From a "material" namespace; any other namespace is fatal. */
    static Material* create(Properties* materialProperties, PassCallback callback = nullptr, void* cookie = nullptr);

    /**
     * As create from a file: true with the material (null after the warning), or false with the
     * report create would make in `error`.
     */
    static bool parse(const char* url, Material** material, LoadError* error, PassCallback callback = nullptr,
                      void* cookie = nullptr);

    /** As create, into `*material`; a refusal is false with the report create would make in `error`. */
    static bool parse(Properties* materialProperties, Material** material, LoadError* error,
                      PassCallback callback = nullptr, void* cookie = nullptr);

    /** One technique of one pass holding the effect. */
    static Material* create(Effect* effect);

    /** One technique of one pass over the two shader files; null for a missing path. */
    static Material* create(const char* vshPath, const char* fshPath, const char* defines = nullptr);

    unsigned int getTechniqueCount() const;
    Technique* getTechniqueByIndex(unsigned int index) const;
    /** The first technique with exactly this id, or null. */
    Technique* getTechnique(const char* id) const;
    /** The current technique; null only for a material without techniques. */
    Technique* getTechnique() const { return _currentTechnique; }
    /** Makes the technique of that id current; an unknown id changes nothing. */
    void setTechnique(const char* id);

    void setNodeBinding(Node* node) override;

    /** A copy for a cloned model: own parameters and state blocks, the same effects, no vertex bindings. */
    Material* clone(NodeCloneContext& context) const;

private:
    Material() = default;
    ~Material() override;
    Material(const Material&) = delete;
    Material& operator=(const Material&) = delete;

    Technique* _currentTechnique = nullptr;
    std::vector<Technique*> _techniques;
};

} // namespace tessera
