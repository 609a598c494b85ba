// Glyphs are drawn like sprites. A bitmap font keeps coverage in the atlas's alpha; a
// distance-field font keeps the distance to the glyph edge there, and u_cutoff sets the edge
// (x) and its softness (y).
uniform sampler2D u_texture;
#ifdef DISTANCE_FIELD
uniform vec2 u_cutoff;
#endif

varying vec2 v_texCoord;
varying vec4 v_color;

void main()
{
    float coverage = texture2D(u_texture, v_texCoord).a;
#ifdef DISTANCE_FIELD
    float edge = 0.5 * u_cutoff.x;
    float width = max(0.25 * u_cutoff.y * fwidth(coverage), 0.0001);
    coverage = smoothstep(edge - width, edge + width, coverage);
#endif
    gl_FragColor = vec4(v_color.rgb, v_color.a * coverage);
}
