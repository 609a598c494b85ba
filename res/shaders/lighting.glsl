// One directional light with an ambient term, shared by the lit shaders.
uniform vec3 u_ambientColor;
uniform vec3 u_directionalLightColor;
uniform vec3 u_directionalLightDirection;

vec3 directionalLight(vec3 normal)
{
    float diffuse = max(dot(normalize(normal), -normalize(u_directionalLightDirection)), 0.0);
    return u_ambientColor + u_directionalLightColor * diffuse;
}
