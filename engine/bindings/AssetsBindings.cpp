#include "bindings/Bindings.h"

#include "assets/Bundle.h"
#include "bindings/BindingChecks.h"
#include "bindings/BindingHelpers.h"
#include "graphics/Font.h"
#include "graphics/Mesh.h"
#include "scene/Node.h"
#include "scene/Scene.h"
#include "script/ScriptBinding.h"

#include <string>

namespace tessera
{
namespace
{

/** An id the bundle does not hold is the script's error; the loaders would end the game. */
const char* knownId(const Bundle* bundle, const char* id)
{
    if (!bundle->contains(id))
        throw binding::ArgumentError{"Parameter 1: the bundle holds no object '" + std::string(id ? id : "") + "'."};
    return id;
}

} // namespace

void bindAssetsClasses(lua_State* L)
{
    // Mesh data is a plain record of bytes for the collision-shape code and has no script form.
    ClassBinding<Bundle>(L, "Bundle")
        .staticMethod("create", [](const char* path) { return owned(Bundle::create(path)); })
        .method(
            "loadScene", [](Bundle* self) { return owned(self->loadScene()); },
            [](Bundle* self, const char* id) { return owned(self->loadScene(id ? knownId(self, id) : nullptr)); })
        .method(
            "loadNode", [](Bundle* self, const char* id) { return owned(self->loadNode(knownId(self, id))); },
            [](Bundle* self, const char* id, Scene* scene)
            {
                // A node the scene already holds comes back as it is, whether the bundle has it or not.
                if (!scene || !id || !scene->findNode(id))
                    knownId(self, id);
                return owned(self->loadNode(id, scene));
            })
        .method("contains", &Bundle::contains)
        .method("getObjectCount", &Bundle::getObjectCount)
        .method("loadMesh", [](Bundle* self, const char* id) { return owned(self->loadMesh(knownId(self, id))); })
        .method("loadFont", [](Bundle* self, const char* id) { return owned(self->loadFont(knownId(self, id))); })
        // An index at or past the count is the script's error.
        .method("getObjectId",
                [](const Bundle* self, unsigned int index)
                {
                    binding::checkedIndex(index, self->getObjectCount(), 1, "objects");
                    return self->getObjectId(index);
                })
        .method("getVersionMajor", &Bundle::getVersionMajor)
        .method("getVersionMinor", &Bundle::getVersionMinor);
}

} // namespace tessera
