#include "StaticObject.h"

#include "LevelBase.h"
#include "MainGame.h"

#include "foundation/Logger.h"
#include "math/MathUtil.h"
#include "scene/Node.h"
#include "scene/Scene.h"

using namespace tessera;

namespace
{

// Reporter names are part of the log format that tests and log readers match, so they are fixed
// text rather than the name of whichever function happens to send the report.
const char* const STATIC_OBJECT_REPORTER = "StaticObject::StaticObject";

} // namespace

StaticObject::StaticObject(MainGame* game, const std::string& name, const Vector2& position, float angle, bool finish)
    : VisualComponent(game), _mapPosition(position), _angle(angle)
{
    LevelBase* level = LevelBase::current(game);
    Scene* templates = level ? level->getTemplates() : nullptr;
    Node* original = templates ? templates->findNode(name.c_str(), true, true) : nullptr;
    if (!original)
        Logger::fatal(STATIC_OBJECT_REPORTER, "The race's template scene '%s' has no node named '%s'.",
                      LevelBase::TEMPLATES_FILE, name.c_str());
    Node* node = original->clone();
    node->setTranslation(position.x, position.y, node->getTranslationZ());
    node->rotateZ(degreesToRadians(angle));
    node->setCollisionObject(("res/Collisions.physics#" + (finish ? name : std::string("Mesh"))).c_str());
    if (Scene* scene = _game->getCurrentScene())
        scene->addNode(node);
    setOwnNode(node);
    node->release();
}

void StaticObject::update(float)
{
}
