#pragma once

#include "foundation/Ref.h"
#include "foundation/WeakLink.h"
#include "graphics/DrawRecord.h"
#include "scene/NodeAttachment.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tessera
{

class Effect;
class Material;
class MaterialParameter;
class Mesh;
class MeshPart;
class MeshSkin;
class Node;
class NodeCloneContext;
class Pass;
class VertexAttributeBinding;

/**
 * The drawable attachment of a node: one mesh, a material shared by all its parts and,
 * optionally, materials of individual parts; a skin when the vertices follow joints.
 */
class Model final : public Ref, public NodeAttachment
{
    friend class MeshSkin;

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

    Node* getNode() const override { return _node; }
    /** The node whose matrices the materials read; Node::setModel calls it. */
    void setNode(Node* node) override;

    /** Draws every part (or the whole vertex range of a part-less mesh); returns the part count. */
    unsigned int draw(bool wireframe = false);
    /** Asks for what a draw reads first (see below): a walk that draws asks for the next model's. */
    void prefetchDraw() const
    {
        for (size_t offset = 0; offset < DRAW_BYTES; offset += 64)
            __builtin_prefetch(reinterpret_cast<const char*>(this) + offset);
    }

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
    void attachTo(Node* node) override;
    void detachFrom(Node* node) override;
    NodeAttachment* cloneAttachment(NodeCloneContext& context) override;
    /** The mesh's bounding sphere. */
    bool getLocalBounds(BoundingSphere* bounds) const override;
    /** Those of the skeleton of its skin, then those of the parameters of its shared material. */
    Animation* findAnimation(const char* id) const override;
    Ref* attachmentRef() override { return this; }

    // What a draw walks (the mesh's parts, each one's material and its current technique's
    // passes; for a mesh without parts, the shared material's passes and no part), gathered at
    // the layout epoch `_drawEpoch` (0: gather at the next draw): a draw reads it from here, next
    // to the mesh, rather than from the material, technique and pass lists one after another.
    // The draw of nearly every model (one part, one pass, from a vertex array) is the record
    // alone; its `effect` is null when the draw goes through the passes.
    struct DrawPart
    {
        MeshPart* part;
        Pass* const* passes;
        unsigned int passCount;
    };
    void gatherDraw();
    /** Gathers the draw record of the one pass of the model's one part (null for a mesh without parts). */
    void gatherRecord(Pass* pass, MeshPart* part);

    // What every draw reads lies in the model's first three lines of memory (DRAW_BYTES), which
    // the scene's drawing walk asks for before the draw.
    static const size_t DRAW_BYTES = 192;
    std::uint64_t _drawEpoch = 0;
    DrawRecord _record;
    unsigned int _drawPartCount = 0;
    // Set by a holder, or by a script alone: it may go first.
    WeakLink<Node> _node;
    MeshSkin* _skin = nullptr;
    Mesh* _mesh = nullptr;
    std::vector<DrawPart> _drawParts;
    Material* _material = nullptr;
    unsigned int _partCount = 0;
    Material** _partMaterials = nullptr;
    std::vector<Node*> _holders;
};

} // namespace tessera
