return {
    ["VertexFormat.operator=="] = "bound as the __eq metamethod: scripts compare formats with == and ~=",
    ["VertexFormat.operator!="] = "bound as the __eq metamethod: scripts compare formats with == and ~=",
    ["VertexFormat.Element.operator=="] = "bound as the __eq metamethod: scripts compare elements with == and ~=",
    ["VertexFormat.Element.operator!="] = "bound as the __eq metamethod: scripts compare elements with == and ~=",
}
