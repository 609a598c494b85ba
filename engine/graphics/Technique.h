#pragma once

#include "graphics/RenderState.h"

#include <string>
#include <vector>

namespace tessera
{

class Material;
class NodeCloneContext;
class Pass;

/** One way of drawing a material: an ordered list of passes. */
class Technique : public RenderState
{
    friend class Material;
    friend class Pass;

public:
    const char* getId() const;
    // Inline: every draw asks for them.
    unsigned int getPassCount() const { return static_cast<unsigned int>(_passes.size()); }
    Pass* getPassByIndex(unsigned int index) const { return index < _passes.size() ? _passes[index] : nullptr; }
    /** The passes in order, getPassCount() of them; valid until the technique's passes change. */
    Pass* const* getPasses() const { return _passes.data(); }
    /** The first pass with exactly this id, or null. */
    Pass* getPass(const char* id) const;

    void setNodeBinding(Node* node) override;

private:
    Technique(const char* id, Material* material);
    ~Technique() override;
    Technique(const Technique&) = delete;
    Technique& operator=(const Technique&) = delete;

    Technique* clone(Material* material, NodeCloneContext& context) const;

    // Read by every draw: first, next to the render state's own fields.
    std::vector<Pass*> _passes;
    Material* _material;
    std::string _id;
};

} // namespace tessera
