#ifdef VERTEX_COLOR
varying vec3 v_color;
#elif defined(DIFFUSE_TEXTURE)
uniform sampler2D u_diffuseTexture;
varying vec2 v_texCoord;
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
#elif defined(DIFFUSE_TEXTURE)
    vec4 color = texture2D(u_diffuseTexture, v_texCoord);
#else
    vec4 color = u_diffuseColor;
#endif
#ifdef LIGHTING
    color.rgb *= v_light;
#endif
    gl_FragColor = color;
}
