#ifdef VERTEX_COLOR
varying vec3 v_color;
#else
uniform vec4 u_diffuseColor;
#endif

void main()
{
#ifdef VERTEX_COLOR
    gl_FragColor = vec4(v_color, 1.0);
#else
    gl_FragColor = u_diffuseColor;
#endif
}
