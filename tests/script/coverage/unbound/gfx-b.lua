return {
    ["RenderState.initialize"] = "game start-up makes the default state block; only the game's own start may call it",
    ["RenderState.finalize"] = "game shut-down releases the default state block; only the game's own end may call it",
    ["FrameBuffer.initialize"] = "game start-up wraps the window's frame buffer; only the game's own start may call it",
    ["FrameBuffer.finalize"] = "game shut-down releases the default frame buffer; only the game's own end may call it",
    ["MaterialParameter.bindValue"] = "the template forms take C++ member-function pointers; the text form bindValue(node, binding) is bound",
    ["MeshBatch.create"] = "takes Mesh::PrimitiveType, whose name table comes with the Mesh binding; bind once that is merged",
    ["MeshBatch.getPrimitiveType"] = "returns Mesh::PrimitiveType, whose name table comes with the Mesh binding; bind once that is merged",
    ["ParticleEmitter.setNode"] = "engine-internal: the node sets and clears it on attachment (Node.setParticleEmitter)",
    ["Bundle.readMeshData"] = "a byte record for the collision-shape code (vertex and index bytes), no script form",
}
