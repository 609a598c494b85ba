#include "StaticObject.h"

#include "LevelBase.h"
#include "MainGame.h"

#include "foundation/Logger.h"
#include "scene/Node.h"
#include "scene/Scene.h"

using namespace tessera;

StaticObject::StaticObject(MainGame* game, const std::string& name, const Vector2& position, float angle, bool finish)
    : VisualComponent(game), _mapPosition(position), _angle(angle)
{
    LevelBase* level = LevelBase::current(game);
    Scene* templates = level ? level->getTemplates() : nullptr;
    Node* original = templates ? templates->findNode(name.c_str(), true, true) : nullptr;
    if (!original)
    {
        TESSERA_WARN("The race's templates have no node named '%s'; nothing is placed for it.", name.c_str());
        return;
    }
    Node* node = original->clone();
    node->setTranslation(position.x, position.y, node->getTranslationZ());
    node->rotateZ(angle * 0.017453292f);
    node->setCollisionObject(("res/Collisions.physics#" + (finish ? name : std::string("Mesh"))).c_str());
    if (Scene* scene = _game->getCurrentScene())
        scene->addNode(node);
    setOwnNode(node);
    node->release();
}

void StaticObject::update(float)
{
}
