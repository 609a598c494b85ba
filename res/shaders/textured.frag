uniform sampler2D u_diffuseTexture;
varying vec2 v_texCoord;

#ifdef LIGHTING
#include "lighting.glsl"
varying vec3 v_normal;
#endif

void main()
{
    vec4 color = texture2D(u_diffuseTexture, v_texCoord);
#ifdef LIGHTING
    color.rgb *= directionalLight(v_normal);
#endif
    gl_FragColor = color;
}
