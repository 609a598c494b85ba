/*
 * Checks that VertexFormat derives the vertex size as four bytes per component summed over its
 * elements, for example 3 + 3 + 2 = 8 components giving 32 bytes and 2 + 3 = 5 giving 20. It also
 * checks that toString names each usage and returns UNKNOWN for the values 0 and 16.
 */
#include "graphics/VertexFormat.h"

#include <gtest/gtest.h>

using tessera::VertexFormat;

TEST(VertexFormat, SumsItsElementSizesAndNamesUsages)
{
    const VertexFormat::Element quad[] = {
        {VertexFormat::POSITION, 3}, {VertexFormat::NORMAL, 3}, {VertexFormat::TEXCOORD0, 2}};
    EXPECT_EQ(VertexFormat(quad, 3).getVertexSize(), 32u);
    const VertexFormat::Element coloredElements[] = {{VertexFormat::POSITION, 2}, {VertexFormat::COLOR, 3}};
    const VertexFormat colored(coloredElements, 2);
    EXPECT_EQ(colored.getVertexSize(), 20u);
    EXPECT_EQ(colored.getElementCount(), 2u);
    EXPECT_EQ(colored.getElement(1), VertexFormat::Element(VertexFormat::COLOR, 3));

    EXPECT_STREQ(VertexFormat::toString(VertexFormat::POSITION), "POSITION");
    EXPECT_STREQ(VertexFormat::toString(VertexFormat::BLENDINDICES), "BLENDINDICES");
    EXPECT_STREQ(VertexFormat::toString(VertexFormat::TEXCOORD7), "TEXCOORD7");
    EXPECT_STREQ(VertexFormat::toString(static_cast<VertexFormat::Usage>(0)), "UNKNOWN");
    EXPECT_STREQ(VertexFormat::toString(static_cast<VertexFormat::Usage>(16)), "UNKNOWN");
}
