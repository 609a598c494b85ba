#pragma once

/**
 * A pass over the markup before the XML parser sees it. The parser recurses once per
 * nesting level and compares every attribute of an element with every other, so a hostile
 * document could exhaust the stack or stall the reader; this pass refuses such documents.
 * It follows the parser's own reading of comments, CDATA sections, declarations and quoted
 * attribute values, so that it never counts fewer open elements than the parser will.
 */
class TmxMarkupCheck
{
public:
    /** True when no element nests deeper, or carries more attributes, than allowed. */
    static bool withinLimits(const char* text, int maxDepth, int maxAttributes);
};
