// A mesh in one colour, in its vertex colours with VERTEX_COLOR, or in its texture's colours
// with DIFFUSE_TEXTURE; lit by one directional light with LIGHTING. The light is worked out per
// vertex: the meshes drawn with it are flat-shaded, so every pixel of a face would get the same
// light, and the software renderer pays for fragment work by the pixel.
uniform mat4 u_worldViewProjectionMatrix;
#ifdef LIGHTING
#include "lighting.glsl"
uniform mat4 u_inverseTransposeWorldMatrix;
attribute vec3 a_normal;
varying vec3 v_light;
#endif

attribute vec4 a_position;
#ifdef VERTEX_COLOR
attribute vec3 a_color;
varying vec3 v_color;
#endif
#ifdef DIFFUSE_TEXTURE
attribute vec2 a_texCoord;
varying vec2 v_texCoord;
#endif

void main()
{
    gl_Position = u_worldViewProjectionMatrix * a_position;
#ifdef VERTEX_COLOR
    v_color = a_color;
#endif
#ifdef DIFFUSE_TEXTURE
    v_texCoord = a_texCoord;
#endif
#ifdef LIGHTING
    v_light = directionalLight((u_inverseTransposeWorldMatrix * vec4(a_normal, 0.0)).xyz);
#endif
}
