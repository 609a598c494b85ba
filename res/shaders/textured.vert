// A textured mesh, lit by one directional light with LIGHTING.
uniform mat4 u_worldViewProjectionMatrix;
#ifdef LIGHTING
uniform mat4 u_inverseTransposeWorldMatrix;
attribute vec3 a_normal;
varying vec3 v_normal;
#endif

attribute vec4 a_position;
attribute vec2 a_texCoord;
varying vec2 v_texCoord;

void main()
{
    gl_Position = u_worldViewProjectionMatrix * a_position;
    v_texCoord = a_texCoord;
#ifdef LIGHTING
    v_normal = (u_inverseTransposeWorldMatrix * vec4(a_normal, 0.0)).xyz;
#endif
}
