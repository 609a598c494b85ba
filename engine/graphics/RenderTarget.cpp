/*
 * Keeps a process-wide list of live render targets so that one can be found again by id. The
 * constructor appends each new target, and the destructor drops the target's texture reference and
 * removes it from the list. Both create overloads leave the target owning one reference on its
 * texture: the one returned by Texture::create, or one added on the caller's texture.
 */
#include "graphics/RenderTarget.h"

#include "graphics/Texture.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace tessera
{
namespace
{

// Never destroyed: targets may outlive static destruction at exit.
std::vector<RenderTarget*>& renderTargets()
{
    static auto* list = new std::vector<RenderTarget*>();
    return *list;
}

} // namespace

// A null id is stored as an empty id, so getRenderTarget("") can find such a target while
// getRenderTarget(nullptr) never does.
RenderTarget::RenderTarget(const char* id, Texture* texture) : _id(id ? id : ""), _texture(texture)
{
    renderTargets().push_back(this);
}

RenderTarget::~RenderTarget()
{
    safeRelease(_texture);
    auto& list = renderTargets();
    auto found = std::find(list.begin(), list.end(), this);
    if (found != list.end())
        list.erase(found);
}

RenderTarget* RenderTarget::create(const char* id, unsigned int width, unsigned int height)
{
    // An RGBA texture without data, minified linearly; the target holds the only reference.
    Texture* texture = Texture::create(Texture::RGBA, width, height, nullptr, false);
    return new RenderTarget(id, texture);
}

RenderTarget* RenderTarget::create(const char* id, Texture* texture)
{
    if (texture)
        texture->addRef();
    return new RenderTarget(id, texture);
}

RenderTarget* RenderTarget::getRenderTarget(const char* id)
{
    if (!id)
        return nullptr;
    for (RenderTarget* target : renderTargets())
    {
        // An exact, case-sensitive comparison of std::string with a C string; when ids repeat, the
        // earliest registered target wins.
        if (target->_id == id)
            return target;
    }
    return nullptr;
}

const char* RenderTarget::getId() const
{
    return _id.c_str();
}

Texture* RenderTarget::getTexture() const
{
    return _texture;
}

unsigned int RenderTarget::getWidth() const
{
    return _texture ? _texture->getWidth() : 0;
}

unsigned int RenderTarget::getHeight() const
{
    return _texture ? _texture->getHeight() : 0;
}

} // namespace tessera
