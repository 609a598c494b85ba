/*
 * Implements Bullet's debug-draw interface for the physics controller by collecting coloured line
 * segments into one mesh batch and drawing them with a small position-and-colour shader. drawDebug
 * creates the drawer on first use and registers it with the world. It then runs the world's
 * debugDrawWorld between begin, which restarts the batch and sets the view-projection uniform, and
 * end, which draws whatever is left. Every line goes through the four-colour drawLine, which draws
 * and restarts the batch each time it holds DEBUG_BATCH_LINES lines, so a large scene is drawn in
 * several passes. Contact points become lines along their normal, and 3D text only logs a warning.
 */
#include "physics/PhysicsController.h"

#include "foundation/Logger.h"
#include "graphics/Effect.h"
#include "graphics/Material.h"
#include "graphics/MaterialParameter.h"
#include "graphics/Mesh.h"
#include "graphics/MeshBatch.h"
#include "graphics/RenderState.h"
#include "graphics/StateBlock.h"
#include "graphics/VertexFormat.h"
#include "math/Matrix.h"

#include <btBulletDynamicsCommon.h>

namespace tessera
{

namespace
{

const char* const debugVertexShader = "uniform mat4 u_viewProjectionMatrix;\n"
                                      "attribute vec4 a_position;\n"
                                      "attribute vec4 a_color;\n"
                                      "varying vec4 v_color;\n"
                                      "void main(void) {\n"
                                      "    v_color = a_color;\n"
                                      "    gl_Position = u_viewProjectionMatrix * a_position;\n"
                                      "}";

const char* const debugFragmentShader = "varying vec4 v_color;\n"
                                        "void main(void) {\n"
                                        "   gl_FragColor = v_color;\n"
                                        "}";

// The number of lines drawLine collects before it flushes. It is also passed as both of the
// batch's last two creation arguments.
const int DEBUG_BATCH_LINES = 4096;

} // namespace

PhysicsController::DebugDrawer::DebugDrawer()
{
    Effect* effect = Effect::createFromSource(debugVertexShader, debugFragmentShader);
    if (!effect)
        TESSERA_ERROR("Failed to create the physics debug drawing effect.");
    Material* material = Material::create(effect);
    if (!material)
        TESSERA_ERROR("Failed to create the physics debug drawing material.");
    // With a less-or-equal depth test, a line at exactly the depth of a surface already drawn
    // still passes.
    material->getStateBlock()->setDepthTest(true);
    material->getStateBlock()->setDepthFunction(RenderState::DEPTH_LEQUAL);
    // Each vertex is three position floats and then four colour floats, seven in all, which is the
    // layout drawLine writes.
    const VertexFormat::Element elements[] = {VertexFormat::Element(VertexFormat::POSITION, 3),
                                              VertexFormat::Element(VertexFormat::COLOR, 4)};
    _meshBatch = MeshBatch::create(VertexFormat(elements, 2), Mesh::LINES, material, false, DEBUG_BATCH_LINES,
                                   DEBUG_BATCH_LINES);
    // The local references are dropped once the batch has been created with the material.
    material->release();
    effect->release();
}

PhysicsController::DebugDrawer::~DebugDrawer()
{
    delete _meshBatch;
}

void PhysicsController::DebugDrawer::begin(const Matrix& viewProjection)
{
    // Restarting the batch and zeroing both counters lets each frame start empty; _drawCount then
    // counts the draws of this frame.
    _meshBatch->start();
    _drawCount = 0;
    _lineCount = 0;
    // The uniform is set only when the material exposes it, so a missing parameter is silently
    // skipped.
    if (MaterialParameter* parameter = _meshBatch->getMaterial()->getParameter("u_viewProjectionMatrix"))
        parameter->setValue(viewProjection);
}

void PhysicsController::DebugDrawer::end()
{
    _meshBatch->finish();
    // An empty frame issues no draw call and leaves _drawCount unchanged.
    if (_meshBatch->getVertexCount() > 0)
    {
        _meshBatch->draw();
        ++_drawCount;
    }
    _lineCount = 0;
}

// Called only when the batch is full, so it always has lines to draw; restarting afterwards lets
// drawLine go on filling a fresh batch within the same frame.
void PhysicsController::DebugDrawer::flush()
{
    _meshBatch->finish();
    _meshBatch->draw();
    ++_drawCount;
    _lineCount = 0;
    _meshBatch->start();
}

void PhysicsController::DebugDrawer::drawLine(const btVector3& from, const btVector3& to, const btVector3& fromColor,
                                              const btVector3& toColor)
{
    // Two vertices of seven floats each; alpha is fixed at 1, since Bullet passes only RGB
    // colours.
    const float vertices[] = {from.x(), from.y(), from.z(), fromColor.x(), fromColor.y(), fromColor.z(), 1.0f,
                              to.x(),   to.y(),   to.z(),   toColor.x(),   toColor.y(),   toColor.z(),   1.0f};
    _meshBatch->add(vertices, 2);
    // The 4096th line triggers a flush, so the batch never holds more than DEBUG_BATCH_LINES lines
    // at once.
    if (++_lineCount >= DEBUG_BATCH_LINES)
        flush();
}

void PhysicsController::DebugDrawer::drawLine(const btVector3& from, const btVector3& to, const btVector3& color)
{
    drawLine(from, to, color, color);
}

void PhysicsController::DebugDrawer::drawContactPoint(const btVector3& pointOnB, const btVector3& normalOnB,
                                                      btScalar /*distance*/, int /*lifeTime*/, const btVector3& color)
{
    // The line runs from the contact point to the point plus the normal, so its length is the
    // normal's length; distance and lifetime are ignored.
    drawLine(pointOnB, pointOnB + normalOnB, color);
}

void PhysicsController::DebugDrawer::reportErrorWarning(const char* warningString)
{
    // A null message is logged as an empty string.
    TESSERA_WARN("%s", warningString ? warningString : "");
}

void PhysicsController::DebugDrawer::draw3dText(const btVector3& /*location*/, const char* /*textString*/)
{
    TESSERA_WARN("Physics debug drawing: 3D text is not supported.");
}

PhysicsController::DebugDrawer* PhysicsController::getDebugDrawer()
{
    // The drawer is made once and kept. It is attached to the world only if a world exists at that
    // moment.
    if (!_debugDrawer)
    {
        _debugDrawer = new DebugDrawer();
        if (_world)
            _world->setDebugDrawer(_debugDrawer);
    }
    return _debugDrawer;
}

void PhysicsController::drawDebug(const Matrix& viewProjection)
{
    DebugDrawer* drawer = getDebugDrawer();
    drawer->begin(viewProjection);
    // Without a world, begin and end still run and draw nothing, because the batch stays empty.
    if (_world)
        _world->debugDrawWorld();
    drawer->end();
}

} // namespace tessera
