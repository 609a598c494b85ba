#pragma once

#include "foundation/Ref.h"
#include "scene/NodeLink.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tessera
{

class Material;
class Mesh;
class MeshPart;
class MeshSkin;
class Node;
class NodeCloneContext;
class Pass;

/**
 * The drawable attachment of a node: one mesh, a material shared by all its parts and,
 * optionally, materials of individual parts; a skin when the vertices follow joints.
 */
class Model : public Ref
{
    friend class Node;

public:
    /** Holds a reference on the mesh; null for a null mesh. */
    static Model* create(Mesh* mesh);

    Mesh* getMesh() const { return _mesh; }
    unsigned int getMeshPartCount() const;

    /**
     * The shared material for a negative index; for a part, its own material or else the shared
     * one; null for an index beyond the parts.
     */
    Material* getMaterial(int partIndex = -1) const;
    /** Whether the part has a material of its own. */
    bool hasMaterial(unsigned int partIndex) const;

    /**
     * Sets the shared material (index -1) or a part's material, and gives each of its passes a
     * vertex binding for this mesh. Null releases the material the slot held. An index beyond
     * the parts changes nothing.
     */
    void setMaterial(Material* material, int partIndex = -1);
    void setMaterial(std::nullptr_t, int partIndex = -1) { setMaterial(static_cast<Material*>(nullptr), partIndex); }
    /** A material over two shader files; one that cannot be made is fatal. */
    Material* setMaterial(const char* vshPath, const char* fshPath, const char* defines = nullptr, int partIndex = -1);
    /** A material from a material file; one that cannot be made is fatal. */
    Material* setMaterial(const char* materialPath, int partIndex = -1);

    MeshSkin* getSkin() const { return _skin; }
    /** The model owns the skin from now on and deletes the one it had. */
    void setSkin(MeshSkin* skin);

    Node* getNode() const { return _node; }
    /** The node whose matrices the materials read; Node::setModel calls it. */
    void setNode(Node* node);

    /** Draws every part (or the whole vertex range of a part-less mesh); returns the part count. */
    unsigned int draw(bool wireframe = false);

    /** A model over the same mesh with copies of the materials and skin. */
    Model* clone(NodeCloneContext& context);

private:
    explicit Model(Mesh* mesh);
    ~Model() override;
    Model(const Model&) = delete;
    Model& operator=(const Model&) = delete;

    /** Resizes the part-material array to the mesh's current part count. */
    void validatePartCount();
    void bindMaterial(Material* material);
    static void unbindMaterial(Material* material);
    /** Sets a material the model was just given to create (null is a fatal report) and lets it go. */
    Material* setCreatedMaterial(Material* material, int partIndex);

    // Node::setModel lends a model to a node for a while; when that node lets it go, the model
    // returns to the node still holding it.
    void addHolder(Node* node);
    void removeHolder(Node* node);

    // What a draw walks (the mesh's parts, each one's material and its current technique's
    // passes), gathered at the layout epoch `_drawEpoch`: a draw reads it from here, next to the
    // mesh, rather than from the material, technique and pass lists one after another.
    struct DrawPart
    {
        MeshPart* part;
        Pass* const* passes;
        unsigned int passCount;
    };
    void gatherDraw();
    /** Asks for what the draw through `pass` (may be null) reads, its node among it. */
    void prefetchDraw(const Pass* pass) const;

    Mesh* _mesh = nullptr;
    // Asked for by the scene's walk before each draw: beside what the draw reads.
    MeshSkin* _skin = nullptr;
    std::uint64_t _drawEpoch = 0;
    // The passes of a mesh without parts; the one pass most techniques have is kept here, and so
    // are the part and the pass of a mesh drawn as one part in one pass.
    Pass* const* _drawPasses = nullptr;
    Pass* _drawOnlyPass = nullptr;
    MeshPart* _drawOnlyPart = nullptr;
    unsigned int _drawPassCount = 0;
    unsigned int _drawPartCount = 0;
    // What the one pass's draw reads (its part, binding, parameters and node binding), asked for
    // all at once when the draw starts rather than one after another as each leads to the next
    // (a stale address only costs a wasted ask); the first `_drawAheadCount` are set.
    static const unsigned int DRAW_AHEAD = 10;
    unsigned int _drawAheadCount = 0;
    const void* _drawAhead[DRAW_AHEAD] = {};
    std::vector<DrawPart> _drawParts;
    Material* _material = nullptr;
    unsigned int _partCount = 0;
    Material** _partMaterials = nullptr;
    // Set by a holder, or by a script alone: it may go first.
    NodeLink _node;
    std::vector<Node*> _holders;
};

} // namespace tessera
