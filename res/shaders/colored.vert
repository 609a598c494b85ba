// A mesh in one colour, or in its vertex colours with VERTEX_COLOR; lit by one directional
// light with LIGHTING.
uniform mat4 u_worldViewProjectionMatrix;
#ifdef LIGHTING
uniform mat4 u_inverseTransposeWorldMatrix;
attribute vec3 a_normal;
varying vec3 v_normal;
#endif

attribute vec4 a_position;
#ifdef VERTEX_COLOR
attribute vec3 a_color;
varying vec3 v_color;
#endif

void main()
{
    gl_Position = u_worldViewProjectionMatrix * a_position;
#ifdef VERTEX_COLOR
    v_color = a_color;
#endif
#ifdef LIGHTING
    v_normal = (u_inverseTransposeWorldMatrix * vec4(a_normal, 0.0)).xyz;
#endif
}
