#ifdef VERTEX_COLOR
varying vec3 v_color;
#else
uniform vec4 u_diffuseColor;
#endif

#ifdef LIGHTING
varying vec3 v_light;
#endif

void main()
{
#ifdef VERTEX_COLOR
    vec4 color = vec4(v_color, 1.0);
#else
    vec4 color = u_diffuseColor;
#endif
#ifdef LIGHTING
    color.rgb *= v_light;
#endif
    gl_FragColor = color;
}
