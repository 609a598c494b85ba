// A terrain patch: positions and texture coordinates, and normals unless a normal map has them.
uniform mat4 u_worldViewProjectionMatrix;
uniform mat4 u_inverseTransposeWorldMatrix;

attribute vec4 a_position;
attribute vec2 a_texCoord;
varying vec2 v_texCoord;

#ifndef NORMAL_MAP
attribute vec3 a_normal;
varying vec3 v_normal;
#endif

void main()
{
    gl_Position = u_worldViewProjectionMatrix * a_position;
    v_texCoord = a_texCoord;
#ifndef NORMAL_MAP
    v_normal = (u_inverseTransposeWorldMatrix * vec4(a_normal, 0.0)).xyz;
#endif
}
