#ifdef VERTEX_COLOR
varying vec3 v_color;
#else
uniform vec4 u_diffuseColor;
#endif

#ifdef LIGHTING
#include "lighting.glsl"
varying vec3 v_normal;
#endif

void main()
{
#ifdef VERTEX_COLOR
    vec4 color = vec4(v_color, 1.0);
#else
    vec4 color = u_diffuseColor;
#endif
#ifdef LIGHTING
    color.rgb *= directionalLight(v_normal);
#endif
    gl_FragColor = color;
}
