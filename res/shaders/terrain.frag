// A terrain patch: its layers from the first up, each laid over those below by one channel of
// its blend map (a layer without a blend map covers them), lit by one directional light.
// Samplers are indexed only with the constant slots the engine defines, so every layer count
// from 0 to 16 compiles; layers past the sixteenth are not drawn.
#ifndef LAYER_COUNT
#define LAYER_COUNT 0
#endif
#ifndef SAMPLER_COUNT
#define SAMPLER_COUNT 0
#endif

#if SAMPLER_COUNT > 0
uniform sampler2D u_layerMaps[SAMPLER_COUNT];
#endif
uniform mat4 u_inverseTransposeWorldMatrix;
uniform vec3 u_ambientColor;
uniform vec3 u_directionalLightColor;
uniform vec3 u_directionalLightDirection;
varying vec2 v_texCoord;

#ifdef NORMAL_MAP
uniform sampler2D u_normalMap;
#else
varying vec3 v_normal;
#endif

#ifdef DEBUG_PATCHES
uniform float u_row;
uniform float u_column;
#endif

void main()
{
#if LAYER_COUNT > 0
    vec4 color = texture2D(u_layerMaps[TEXTURE_INDEX_0], v_texCoord * TEXTURE_REPEAT_0);
#else
    vec4 color = vec4(1.0);
#endif
#if LAYER_COUNT > 1
#if BLEND_INDEX_1 >= 0
    color = mix(color, texture2D(u_layerMaps[TEXTURE_INDEX_1], v_texCoord * TEXTURE_REPEAT_1),
                texture2D(u_layerMaps[BLEND_INDEX_1], v_texCoord)[BLEND_CHANNEL_1]);
#else
    color = texture2D(u_layerMaps[TEXTURE_INDEX_1], v_texCoord * TEXTURE_REPEAT_1);
#endif
#endif
#if LAYER_COUNT > 2
#if BLEND_INDEX_2 >= 0
    color = mix(color, texture2D(u_layerMaps[TEXTURE_INDEX_2], v_texCoord * TEXTURE_REPEAT_2),
                texture2D(u_layerMaps[BLEND_INDEX_2], v_texCoord)[BLEND_CHANNEL_2]);
#else
    color = texture2D(u_layerMaps[TEXTURE_INDEX_2], v_texCoord * TEXTURE_REPEAT_2);
#endif
#endif
#if LAYER_COUNT > 3
#if BLEND_INDEX_3 >= 0
    color = mix(color, texture2D(u_layerMaps[TEXTURE_INDEX_3], v_texCoord * TEXTURE_REPEAT_3),
                texture2D(u_layerMaps[BLEND_INDEX_3], v_texCoord)[BLEND_CHANNEL_3]);
#else
    color = texture2D(u_layerMaps[TEXTURE_INDEX_3], v_texCoord * TEXTURE_REPEAT_3);
#endif
#endif
#if LAYER_COUNT > 4
#if BLEND_INDEX_4 >= 0
    color = mix(color, texture2D(u_layerMaps[TEXTURE_INDEX_4], v_texCoord * TEXTURE_REPEAT_4),
                texture2D(u_layerMaps[BLEND_INDEX_4], v_texCoord)[BLEND_CHANNEL_4]);
#else
    color = texture2D(u_layerMaps[TEXTURE_INDEX_4], v_texCoord * TEXTURE_REPEAT_4);
#endif
#endif
#if LAYER_COUNT > 5
#if BLEND_INDEX_5 >= 0
    color = mix(color, texture2D(u_layerMaps[TEXTURE_INDEX_5], v_texCoord * TEXTURE_REPEAT_5),
                texture2D(u_layerMaps[BLEND_INDEX_5], v_texCoord)[BLEND_CHANNEL_5]);
#else
    color = texture2D(u_layerMaps[TEXTURE_INDEX_5], v_texCoord * TEXTURE_REPEAT_5);
#endif
#endif
#if LAYER_COUNT > 6
#if BLEND_INDEX_6 >= 0
    color = mix(color, texture2D(u_layerMaps[TEXTURE_INDEX_6], v_texCoord * TEXTURE_REPEAT_6),
                texture2D(u_layerMaps[BLEND_INDEX_6], v_texCoord)[BLEND_CHANNEL_6]);
#else
    color = texture2D(u_layerMaps[TEXTURE_INDEX_6], v_texCoord * TEXTURE_REPEAT_6);
#endif
#endif
#if LAYER_COUNT > 7
#if BLEND_INDEX_7 >= 0
    color = mix(color, texture2D(u_layerMaps[TEXTURE_INDEX_7], v_texCoord * TEXTURE_REPEAT_7),
                texture2D(u_layerMaps[BLEND_INDEX_7], v_texCoord)[BLEND_CHANNEL_7]);
#else
    color = texture2D(u_layerMaps[TEXTURE_INDEX_7], v_texCoord * TEXTURE_REPEAT_7);
#endif
#endif
#if LAYER_COUNT > 8
#if BLEND_INDEX_8 >= 0
    color = mix(color, texture2D(u_layerMaps[TEXTURE_INDEX_8], v_texCoord * TEXTURE_REPEAT_8),
                texture2D(u_layerMaps[BLEND_INDEX_8], v_texCoord)[BLEND_CHANNEL_8]);
#else
    color = texture2D(u_layerMaps[TEXTURE_INDEX_8], v_texCoord * TEXTURE_REPEAT_8);
#endif
#endif
#if LAYER_COUNT > 9
#if BLEND_INDEX_9 >= 0
    color = mix(color, texture2D(u_layerMaps[TEXTURE_INDEX_9], v_texCoord * TEXTURE_REPEAT_9),
                texture2D(u_layerMaps[BLEND_INDEX_9], v_texCoord)[BLEND_CHANNEL_9]);
#else
    color = texture2D(u_layerMaps[TEXTURE_INDEX_9], v_texCoord * TEXTURE_REPEAT_9);
#endif
#endif
#if LAYER_COUNT > 10
#if BLEND_INDEX_10 >= 0
    color = mix(color, texture2D(u_layerMaps[TEXTURE_INDEX_10], v_texCoord * TEXTURE_REPEAT_10),
                texture2D(u_layerMaps[BLEND_INDEX_10], v_texCoord)[BLEND_CHANNEL_10]);
#else
    color = texture2D(u_layerMaps[TEXTURE_INDEX_10], v_texCoord * TEXTURE_REPEAT_10);
#endif
#endif
#if LAYER_COUNT > 11
#if BLEND_INDEX_11 >= 0
    color = mix(color, texture2D(u_layerMaps[TEXTURE_INDEX_11], v_texCoord * TEXTURE_REPEAT_11),
                texture2D(u_layerMaps[BLEND_INDEX_11], v_texCoord)[BLEND_CHANNEL_11]);
#else
    color = texture2D(u_layerMaps[TEXTURE_INDEX_11], v_texCoord * TEXTURE_REPEAT_11);
#endif
#endif
#if LAYER_COUNT > 12
#if BLEND_INDEX_12 >= 0
    color = mix(color, texture2D(u_layerMaps[TEXTURE_INDEX_12], v_texCoord * TEXTURE_REPEAT_12),
                texture2D(u_layerMaps[BLEND_INDEX_12], v_texCoord)[BLEND_CHANNEL_12]);
#else
    color = texture2D(u_layerMaps[TEXTURE_INDEX_12], v_texCoord * TEXTURE_REPEAT_12);
#endif
#endif
#if LAYER_COUNT > 13
#if BLEND_INDEX_13 >= 0
    color = mix(color, texture2D(u_layerMaps[TEXTURE_INDEX_13], v_texCoord * TEXTURE_REPEAT_13),
                texture2D(u_layerMaps[BLEND_INDEX_13], v_texCoord)[BLEND_CHANNEL_13]);
#else
    color = texture2D(u_layerMaps[TEXTURE_INDEX_13], v_texCoord * TEXTURE_REPEAT_13);
#endif
#endif
#if LAYER_COUNT > 14
#if BLEND_INDEX_14 >= 0
    color = mix(color, texture2D(u_layerMaps[TEXTURE_INDEX_14], v_texCoord * TEXTURE_REPEAT_14),
                texture2D(u_layerMaps[BLEND_INDEX_14], v_texCoord)[BLEND_CHANNEL_14]);
#else
    color = texture2D(u_layerMaps[TEXTURE_INDEX_14], v_texCoord * TEXTURE_REPEAT_14);
#endif
#endif
#if LAYER_COUNT > 15
#if BLEND_INDEX_15 >= 0
    color = mix(color, texture2D(u_layerMaps[TEXTURE_INDEX_15], v_texCoord * TEXTURE_REPEAT_15),
                texture2D(u_layerMaps[BLEND_INDEX_15], v_texCoord)[BLEND_CHANNEL_15]);
#else
    color = texture2D(u_layerMaps[TEXTURE_INDEX_15], v_texCoord * TEXTURE_REPEAT_15);
#endif
#endif

#ifdef NORMAL_MAP
    vec3 normal = (u_inverseTransposeWorldMatrix * vec4(texture2D(u_normalMap, v_texCoord).xyz * 2.0 - 1.0, 0.0)).xyz;
#else
    vec3 normal = v_normal;
#endif
    float diffuse = max(dot(normalize(normal), -normalize(u_directionalLightDirection)), 0.0);
    color.rgb *= clamp(u_ambientColor + u_directionalLightColor * diffuse, 0.0, 1.0);
#ifdef DEBUG_PATCHES
    // A checkerboard of the patches.
    if (mod(u_row + u_column, 2.0) > 0.5)
        color.rgb *= 0.6;
#endif
    gl_FragColor = color;
}
