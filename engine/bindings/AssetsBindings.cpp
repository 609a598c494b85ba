#include "bindings/Bindings.h"

#include "assets/Bundle.h"
#include "scene/Node.h"
#include "scene/Scene.h"
#include "script/ScriptBinding.h"

namespace tessera
{

void bindAssetsClasses(lua_State* L)
{
    // Meshes and fonts join once their classes are bound; mesh data is a plain record for the
    // collision-shape code and has no script form.
    ClassBinding<Bundle>(L, "Bundle")
        .staticMethod("create", [](const char* path) { return owned(Bundle::create(path)); })
        .method(
            "loadScene", [](Bundle* self) { return owned(self->loadScene()); },
            [](Bundle* self, const char* id) { return owned(self->loadScene(id)); })
        .method(
            "loadNode", [](Bundle* self, const char* id) { return owned(self->loadNode(id)); },
            [](Bundle* self, const char* id, Scene* scene) { return owned(self->loadNode(id, scene)); })
        .method("contains", &Bundle::contains)
        .method("getObjectCount", &Bundle::getObjectCount)
        .method("getObjectId", &Bundle::getObjectId)
        .method("getVersionMajor", &Bundle::getVersionMajor)
        .method("getVersionMinor", &Bundle::getVersionMinor);
}

} // namespace tessera
