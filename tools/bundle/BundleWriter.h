#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace tessera
{
namespace bundle
{

// Values stored in bundles; they are the engine's own enumeration values (object types,
// vertex usages, primitive types, index formats, font formats and styles).

enum ObjectType : std::uint32_t
{
    OBJECT_SCENE = 1,
    OBJECT_NODE = 2,
    OBJECT_ANIMATIONS = 3,
    OBJECT_MESH = 34,
    OBJECT_FONT = 128
};

enum VertexUsage : std::uint32_t
{
    POSITION = 1,
    NORMAL = 2,
    COLOR = 3,
    TANGENT = 4,
    BINORMAL = 5,
    BLENDWEIGHTS = 6,
    BLENDINDICES = 7,
    TEXCOORD0 = 8
};

enum PrimitiveType : std::uint32_t
{
    POINTS = 0,
    LINES = 1,
    LINE_STRIP = 3,
    TRIANGLES = 4,
    TRIANGLE_STRIP = 5
};

enum IndexFormat : std::uint32_t
{
    INDEX8 = 5121,
    INDEX16 = 5123,
    INDEX32 = 5125
};

enum NodeType : std::uint32_t
{
    NODE_PLAIN = 1,
    NODE_JOINT = 2
};

enum CameraType : std::uint8_t
{
    CAMERA_NONE = 0,
    CAMERA_PERSPECTIVE = 1,
    CAMERA_ORTHOGRAPHIC = 2
};

enum LightType : std::uint8_t
{
    LIGHT_NONE = 0,
    LIGHT_DIRECTIONAL = 1,
    LIGHT_POINT = 2,
    LIGHT_SPOT = 3
};

enum FontFormat : std::uint32_t
{
    FONT_BITMAP = 0,
    FONT_DISTANCE_FIELD = 1
};

enum FontStyle : std::uint32_t
{
    FONT_PLAIN = 0,
    FONT_BOLD = 1,
    FONT_ITALIC = 2,
    FONT_BOLD_ITALIC = 4
};

/** 16 floats in the engine's matrix order (column-major: elements 12 to 14 translate). */
using Matrix = std::array<float, 16>;

Matrix identityMatrix();
Matrix translationMatrix(float x, float y, float z);

struct VertexElement
{
    std::uint32_t usage = POSITION;
    /** Float components, 1 to 4. */
    std::uint32_t size = 3;
};

struct MeshPart
{
    std::uint32_t primitiveType = TRIANGLES;
    std::uint32_t indexFormat = INDEX16;
    /** Written in the width of the index format; a value that does not fit is refused. */
    std::vector<std::uint32_t> indices;
};

struct Mesh
{
    std::vector<VertexElement> format;
    /** Interleaved in the order of the format; every component is a float. */
    std::vector<float> vertices;
    std::array<float, 3> boxMin{};
    std::array<float, 3> boxMax{};
    std::array<float, 3> sphereCentre{};
    float sphereRadius = 0.0f;
    std::vector<MeshPart> parts;

    /** Bytes per vertex. */
    std::uint32_t vertexSize() const;
    /** Box and sphere around the POSITION element of every vertex (the sphere about the box centre). */
    void computeBounds();
};

struct Camera
{
    std::uint8_t type = CAMERA_NONE;
    float aspectRatio = 1.0f;
    float nearPlane = 0.1f;
    float farPlane = 1000.0f;
    float fieldOfView = 45.0f;
    float zoomX = 1.0f;
    float zoomY = 1.0f;
};

struct Light
{
    std::uint8_t type = LIGHT_NONE;
    std::array<float, 3> color{1.0f, 1.0f, 1.0f};
    float range = 0.0f;
    float innerAngle = 0.0f;
    float outerAngle = 0.0f;
};

struct MeshSkin
{
    Matrix bindShape = identityMatrix();
    /** Node ids, written with a leading "#". */
    std::vector<std::string> joints;
    /** Empty, or one inverse bind pose per joint. */
    std::vector<Matrix> inverseBindPoses;
};

struct Model
{
    /** Id of a mesh object, written with a leading "#"; empty means the node has no model. */
    std::string mesh;
    bool hasSkin = false;
    MeshSkin skin;
    /** Material names, one per mesh part (or one for the whole model). */
    std::vector<std::string> materials;
};

struct Node
{
    /** Becomes the id of the node's own reference; every node, nested or not, gets one. */
    std::string id;
    std::uint32_t type = NODE_PLAIN;
    Matrix transform = identityMatrix();
    std::vector<Node> children;
    Camera camera;
    Light light;
    Model model;
};

struct Scene
{
    std::vector<Node> nodes;
    /** Id of the node whose camera is active, written with a leading "#"; empty for none. */
    std::string activeCamera;
    std::array<float, 3> ambientColor{};
};

struct AnimationChannel
{
    std::string target;
    std::uint32_t targetProperty = 0;
    std::vector<std::uint32_t> keyTimes;
    std::vector<float> keyValues;
    std::vector<float> inTangents;
    std::vector<float> outTangents;
    std::vector<std::uint32_t> interpolations;
};

struct Animation
{
    std::string id;
    std::vector<AnimationChannel> channels;
};

/** The 24-byte glyph record: the code, the advance width in pixels at the size, the texture rectangle. */
struct Glyph
{
    std::uint32_t code = 0;
    std::uint32_t width = 0;
    float s1 = 0.0f;
    float t1 = 0.0f;
    float s2 = 0.0f;
    float t2 = 0.0f;
};

struct FontSize
{
    std::uint32_t size = 0;
    std::string characterSet;
    std::vector<Glyph> glyphs;
    std::uint32_t textureWidth = 0;
    std::uint32_t textureHeight = 0;
    /** One alpha byte per texel, rows in order; its length is written as the byte count. */
    std::vector<std::uint8_t> texture;
    std::uint32_t format = FONT_BITMAP;
};

struct Font
{
    std::string family;
    std::uint32_t style = FONT_PLAIN;
    std::vector<FontSize> sizes;
};

/** Appends `value` to `out` in little-endian byte order, as the binary files the tools write hold it. */
void putU32(std::vector<std::uint8_t>& out, std::uint32_t value);

/**
 * Builds a binary bundle (".qmf") in memory: the identifier, the version, the reference table and
 * the records, little-endian. Objects are laid out in the order they are added, and the
 * reference table lists them in that order (a node's nested children follow their parent), so
 * the first object added is the bundle's first object.
 *
 *     BundleWriter writer;
 *     writer.addMesh("CarMesh", mesh);
 *     writer.addNode(carNode);           // carNode.model.mesh = "CarMesh"
 *     writer.writeFile("res/Car.qmf");
 *
 * The writer encodes what it is given: references it cannot check (a model's mesh id, a
 * skin's joints) are written as they stand, so tests can build broken bundles too. It refuses
 * with std::invalid_argument only what the format cannot express at this version.
 */
class BundleWriter
{
public:
    explicit BundleWriter(std::uint8_t major = 1, std::uint8_t minor = 4);

    void addScene(const std::string& id, const Scene& scene);
    void addNode(const Node& node);
    void addAnimations(const std::string& id, const std::vector<Animation>& animations);
    void addMesh(const std::string& id, const Mesh& mesh);
    void addFont(const std::string& id, const Font& font);

    /** The whole file. */
    std::vector<std::uint8_t> bytes() const;
    /** Writes bytes() to the path; false when the file cannot be written. */
    bool writeFile(const std::string& path) const;

private:
    struct Reference
    {
        std::string id;
        std::uint32_t type;
        std::size_t bodyOffset;
    };

    void reference(const std::string& id, std::uint32_t type);
    static void checkNode(const Node& node);
    void writeNode(const Node& node, const std::string& parentId);
    void writeCamera(const Camera& camera);
    void writeLight(const Light& light);
    void writeModel(const Model& model);
    void writeFontSize(const FontSize& size);

    void u8(std::uint8_t value);
    void u32(std::uint32_t value);
    void f32(float value);
    void string(const std::string& text);
    void matrix(const Matrix& m);
    void floatArray(const std::vector<float>& values);
    void uintArray(const std::vector<std::uint32_t>& values);

    std::uint8_t _major;
    std::uint8_t _minor;
    std::vector<Reference> _references;
    std::vector<std::uint8_t> _body;
};

} // namespace bundle
} // namespace tessera
