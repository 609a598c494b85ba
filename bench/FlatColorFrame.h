#pragma once

// What the draw benchmarks share: a frame of this many small meshes, each drawn in one colour by
// the same minimal shader, whether through the engine or by hand-written GL.
namespace bench
{

const int MESH_COUNT = 2000;

const char* const VERTEX_SHADER = R"(attribute vec3 a_position;
uniform mat4 u_worldViewProjectionMatrix;
void main()
{
    gl_Position = u_worldViewProjectionMatrix * vec4(a_position, 1.0);
}
)";

const char* const FRAGMENT_SHADER = R"(uniform vec4 u_color;
void main()
{
    gl_FragColor = u_color;
}
)";

} // namespace bench
