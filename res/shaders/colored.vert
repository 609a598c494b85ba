// An unlit mesh in one colour, or in its vertex colours with VERTEX_COLOR.
uniform mat4 u_worldViewProjectionMatrix;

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
}
