// Scripts that get object lifetimes wrong, run in a started game: each case is a few lines of
// Lua that release, cast or detach something the engine is still using, followed by frames, a
// click and keys. Each must end in a Lua error or a clean run; under the sanitizers none may
// end in a report of freed memory or undefined behaviour.
#include "foundation/Logger.h"
#include "platform/Platform.h"
#include "script/ScriptController.h"
#include "support/ControllableClock.h"
#include "support/GLContext.h"
#include "support/LuaChunk.h"
#include "support/RecordingGame.h"
#include "support/TempFolder.h"
#include "support/UiFixtures.h"
#include "ui/ControlTypeRegistry.h"
#include "ui/Form.h"
#include "ui/Theme.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <string>

using namespace tessera;

namespace
{

// One row of the parameter table: TEST_P receives one LifetimeCase through GetParam(). The case
// runs its script, then play(), then its probe, then compares the probe's error with refusal. All
// three strings are run as Lua chunks in the one state the fixture took from the game, so globals
// that the script sets are still there for the probe.
struct LifetimeCase
{
    // The name becomes the last part of the gtest name, as
    // Hostile/ScriptLifetimeGLTest.EndsInALuaErrorOrACleanRun/FormReleasedInPressHandler. It must
    // therefore be unique in the table and use only letters, digits and underscores, as gtest
    // requires of parameter names.
    const char* name;
    // Run first; what it sets up is then exercised by frames, a click and keys.
    const char* script;
    // Run last: its error must contain `refusal` ("" for a clean run).
    const char* probe;
    // The test looks for refusal with find, as a substring, not as the whole error. A short tail
    // like "expected." therefore accepts any "'Type' expected." message, and "The constraint is
    // broken" accepts the longer text that ends in ": one of its rigid bodies has gone.". The test
    // reads refusal[0], so the field must always point at a string, even an empty one.
    const char* refusal;
};

// Both scripts share these helpers: a form filling the window with one control at its top left.
const char* const helpers = R"(
function formWith(control)
    local form = Form.create('form', nil, 'LAYOUT_ABSOLUTE')
    form:setSize(640, 480)
    control:setPosition(0, 0)
    control:setSize(320, 240)
    form:addControl(control)
    return form
end
function quadModel()
    local model = Model.create(Mesh.createQuad(-1, -1, 2, 2))
    local material = model:setMaterial('res/shaders/colored.vert', 'res/shaders/colored.frag')
    material:setParameterAutoBinding('u_worldViewProjectionMatrix', 'WORLD_VIEW_PROJECTION_MATRIX')
    return model, material
end
-- Two boxes joined by a spring (or by the given factory), the constraint kept by the script.
function joinedBoxes(make)
    local parameters = PhysicsRigidBody.Parameters.new()
    parameters:mass(1)
    local a, b = Node.create('a'), Node.create('b')
    b:setTranslation(3, 0, 0)
    local bodyA = a:setCollisionObject('RIGID_BODY', PhysicsCollisionShape.box(Vector3.new(1, 1, 1)), parameters)
    local bodyB = b:setCollisionObject('RIGID_BODY', PhysicsCollisionShape.sphere(1), parameters)
    local physics = Game.getInstance():getPhysicsController()
    local made = make or function(p, x, y) return p:createSpringConstraint(x, y) end
    return a, b, made(physics, bodyA, bodyB)
end
-- A vehicle (global v) under a global root, with wheels on the car's sibling nodes.
function vehicleWith(count)
    local parameters = PhysicsRigidBody.Parameters.new()
    parameters:mass(1)
    root = Node.create('root')
    local car = Node.create('car')
    root:addChild(car)
    v = car:setCollisionObject('VEHICLE', PhysicsCollisionShape.box(Vector3.new(2, 1, 4)), parameters)
    local wheels = {}
    for i = 1, count do
        wheels[i] = Node.create('wheel' .. i)
        wheels[i]:setTranslation(i % 2 == 0 and 1 or -1, 0, i)
        root:addChild(wheels[i])
        wheels[i]:setCollisionObject('VEHICLE_WHEEL', PhysicsCollisionShape.sphere(0.5))
    end
    assert(v:getNumWheels() == count)
    return car, wheels
end
)";

// Each case runs in a fresh fixture, so it starts with a new game, new globals and the helper
// functions loaded by SetUp. Objects from one case never reach the next. Trace of
// AddedReferencesGoWithTheirValues: twenty findNode('x') values each add one reference, and kept
// adds two and releases one. Once two collections have run, the count reads 1 again, because each
// reference went with the value it was added through. A case that installs a Lua log sink and
// never removes it, such as SinkDropsTheBodyOfTheCall, relies on TearDown to clear the sink.
const LifetimeCase lifetimeCases[] = {
    // The press handler lets go of the button and of its form while the press is routed.
    {"FormReleasedInPressHandler",
     "b = Button.create('b') form = formWith(b) "
     "function onControl(control, evt) if evt == 'PRESS' then b:release() form:release() end end "
     "b:addScriptCallback('controlEvent', 'onControl')",
     "b:getId()", "'Button' expected."},
    {"FormReleasedInClickHandler",
     "b = Button.create('b') form = formWith(b) "
     "function onControl(control, evt) if evt == 'CLICK' then form:release() end end "
     "b:addScriptCallback('controlEvent', 'onControl') b:release()",
     "form:getId()", "'Form' expected."},
    // A control released in its own handler while its form still holds it: the script's value
    // is empty at once, though the form keeps the control until it goes itself.
    {"ControlReleasedInValueChangedHandler",
     "c = CheckBox.create('c') form = formWith(c) "
     "function onControl(control, evt) if evt == 'VALUE_CHANGED' then c:release() end end "
     "c:addScriptCallback('controlEvent', 'onControl')",
     "form:release() collectgarbage() c:isChecked()", "'CheckBox' expected."},
    // Objects that keep a node the script releases, without holding it.
    {"FormOnAReleasedNode",
     "b = Button.create('b') form = formWith(b) n = Node.create('n') "
     "s = Scene.create('s') c = Camera.createPerspective(45, 1, 1, 10) s:addNode('cam'):setCamera(c) "
     "s:setActiveCamera(c) s:addNode(n) form:setNode(n) s:removeNode(n) n:release()",
     "assert(form:getNode() == nil) form:draw()", ""},
    {"ModelOnAReleasedNode", "model = quadModel() n = Node.create('n') model:setNode(n) n:release()",
     "assert(model:getNode() == nil) model:draw()", ""},
    {"MaterialBoundToAReleasedNode",
     "model, material = quadModel() n = Node.create('n') material:setNodeBinding(n) n:release()", "model:draw()", ""},
    // Released by the script while the engine still holds it: the value is empty at once.
    {"EmitterReleasedWhileItsNodeHoldsIt",
     "e = ParticleEmitter.create('atlas.png', 'BLEND_ADDITIVE', 8) n = Node.create('n') "
     "n:setParticleEmitter(e) e:release() n:release()",
     "e:start()", "'ParticleEmitter' expected."},
    {"NodeReleasedWhileItsSceneHoldsIt", "s = Scene.create('s') n = Node.create('n') s:addNode(n) n:release()",
     "s:removeNode(s:findNode('n')) n:getId()", "'Node' expected."},
    // A cast only along the object's own classes.
    {"VectorCastToNode", "v = Vector3.new(1, 2, 3)", "convert(v, 'Node') v:getId()",
     "lua_convert - The object is not a 'Node'."},
    {"NodeCastToItsBases", "n = Node.create('n')",
     "convert(n, 'Ref') assert(n:getRefCount() == 1) convert(n, 'Transform') n:setTranslationX(2) "
     "convert(n, 'Node') assert(n:getTranslationX() == 2) convert(n, 'Camera')",
     "lua_convert - The object is not a 'Camera'."},
    {"CastNodeCollectedAsItsBase", "n = Node.create('n') convert(n, 'Transform') n = nil collectgarbage()", "", ""},
    // A log sink that releases the object of the call whose arguments are being converted.
    {"LogSinkReleasesTheCallsObject",
     "n = Node.create('n') function sink(level, text) if n then n:release() end end "
     "Logger.set('LEVEL_WARN', 'sink') n:getScale({ 5 }) Logger.set('LEVEL_WARN', nil)",
     "n:getId()", "'Node' expected."},
    // nil where a texture's path is needed.
    {"EmitterWithoutTexturePath", "", "ParticleEmitter.create(nil, 'BLEND_ADDITIVE', 8)",
     "Parameter 1 is nil where a text is needed."},
    {"EmitterTextureSetToNil", "e = ParticleEmitter.create('atlas.png', 'BLEND_ADDITIVE', 8)",
     "e:setTexture(nil, 'BLEND_ALPHA')", "Parameter 1 is nil where a text is needed."},
    {"SpriteBatchWithoutTexturePath", "", "SpriteBatch.create(nil)", "Parameter 1 is nil where a text is needed."},
    // A constraint whose body goes while the script keeps it: the joint leaves the world with
    // the body, and the script's constraint is broken, not freed.
    {"ConstraintWhoseBodyIsRemoved", "a, b, c = joinedBoxes() a:setCollisionObject('NONE')",
     "assert(c:getRigidBodyA() == nil and c:getRigidBodyB() == nil) c:setEnabled(false)",
     "The constraint is broken: one of its rigid bodies has gone."},
    {"ConstraintWhoseBodyIsReplaced",
     "a, b, c = joinedBoxes() b:setCollisionObject('GHOST_OBJECT', PhysicsCollisionShape.sphere(1))",
     "c:setLinearStrengthX(2)", "The constraint is broken"},
    {"ConstraintWhoseNodeIsReleased",
     "a, b, c = joinedBoxes(function(p, x, y) return p:createHingeConstraint(x, Quaternion.identity(), "
     "Vector3.zero(), y) end) a:release() a = nil",
     "c:setLimits(0, 1)", "The constraint is broken"},
    {"ConstraintWhoseNodeLeavesTheScene",
     "s = Scene.create('s') a, b, c = joinedBoxes() s:addNode(a) a:release() s:removeNode(s:findNode('a'))",
     "c:getBreakingImpulse()", "The constraint is broken"},
    {"ConstraintReleasedBeforeItsBody", "a, b, c = joinedBoxes() c:release() b:setCollisionObject('NONE')",
     "c:isEnabled()", "expected."},
    {"ConstraintCollectedAfterItsBodies",
     "a, b, c = joinedBoxes(function(p, x) return p:createSocketConstraint(x) end) a:release() b:release() "
     "a, b = nil, nil collectgarbage()",
     "assert(c:getRigidBodyA() == nil) c = nil collectgarbage()", ""},
    // Collision objects the node drops or takes with it: the script's values of them empty.
    {"BodyAfterItsNodeDropsIt",
     "n = Node.create('n') body = n:setCollisionObject('RIGID_BODY', PhysicsCollisionShape.box(Vector3.new(1, 1, 1))) "
     "state = body:getMotionState() again = n:getCollisionObject() n:setCollisionObject('NONE')",
     "assert(not pcall(state.getCenterOfMassOffset, state)) assert(not pcall(again.getMass, again)) body:getMass()",
     "'PhysicsRigidBody' expected."},
    {"CharacterAfterItsNodeIsReleased",
     "w = Node.create('w') ch = w:setCollisionObject('CHARACTER', PhysicsCollisionShape.capsule(0.5, 2)) "
     "ch:setVelocity(Vector3.new(1, 0, 0)) w:release()",
     "ch:getCurrentVelocity()", "'PhysicsCharacter' expected."},
    {"GhostAfterItsNodeTakesABody",
     "g = Node.create('g') ghost = g:setCollisionObject('GHOST_OBJECT', PhysicsCollisionShape.sphere(1)) "
     "g:setCollisionObject('RIGID_BODY', PhysicsCollisionShape.sphere(1))",
     "ghost:isEnabled()", "'PhysicsGhostObject' expected."},
    {"WheelGoesBeforeItsVehicleAndVehicleBeforeAWheel",
     "p = PhysicsRigidBody.Parameters.new() p:mass(1) car = Node.create('car') "
     "v = car:setCollisionObject('VEHICLE', PhysicsCollisionShape.box(Vector3.new(2, 1, 4)), p) "
     "w1, w2 = Node.create('w1'), Node.create('w2') car:addChild(w1) car:addChild(w2) "
     "wheel1 = w1:setCollisionObject('VEHICLE_WHEEL', PhysicsCollisionShape.sphere(0.5)) "
     "wheel2 = w2:setCollisionObject('VEHICLE_WHEEL', PhysicsCollisionShape.sphere(0.5)) "
     "w1:setCollisionObject('NONE') car:setCollisionObject('NONE')",
     "assert(not pcall(v.getNumWheels, v)) wheel2:getWheelRadius() wheel1:getWheelRadius()",
     "'PhysicsVehicleWheel' expected."},
    // A pair the script keeps: an object of it that goes reads as nil; an event's pair is the
    // event's, and is empty once the event is over.
    {"PairKeptPastItsObject",
     "a, b = Node.create('a'), Node.create('b') "
     "ba = a:setCollisionObject('RIGID_BODY', PhysicsCollisionShape.sphere(1)) "
     "bb = b:setCollisionObject('GHOST_OBJECT', PhysicsCollisionShape.sphere(1)) "
     "pair = PhysicsCollisionObject.CollisionPair.new(ba, bb) b:setCollisionObject('NONE') b:release()",
     "assert(pair:objectB() == nil) assert(pair:objectA():getType() == 'RIGID_BODY') a:release() "
     "assert(pair:objectA() == nil)",
     ""},
    {"PairKeptPastItsEvent",
     "g = Node.create('g') gb = g:setCollisionObject('RIGID_BODY', PhysicsCollisionShape.box(Vector3.new(20, 1, 20))) "
     "p = PhysicsRigidBody.Parameters.new() p:mass(1) c = Node.create('c') "
     "cb = c:setCollisionObject('RIGID_BODY', PhysicsCollisionShape.box(Vector3.new(1, 1, 1)), p) "
     "function hit(type, pair) saved = pair end gb:addCollisionListener('hit')",
     "c:setCollisionObject('NONE') assert(saved) saved:objectA()", "expected."},
    {"ContactPointKeptPastItsEvent",
     "g = Node.create('g') gb = g:setCollisionObject('RIGID_BODY', PhysicsCollisionShape.box(Vector3.new(20, 1, 20))) "
     "p = PhysicsRigidBody.Parameters.new() p:mass(1) c = Node.create('c') "
     "cb = c:setCollisionObject('RIGID_BODY', PhysicsCollisionShape.box(Vector3.new(1, 1, 1)), p) "
     "function hit(type, pair, a, b) saved = a end gb:addCollisionListener('hit')",
     "assert(saved) saved:length()", "expected."},
    {"MessageKeptPastItsDelivery",
     "n = Node.create('bot') a = AIAgent.create() n:setAgent(a) "
     "function onMessage(message) saved = message return true end a:addScriptCallback('message', 'onMessage') "
     "Game.getInstance():getAIController():sendMessage(AIMessage.create(1, 'script', 'bot', 0))",
     "assert(saved) saved:getId()", "'AIMessage' expected."},
    // Objects the script was lent (it holds no reference) that the engine lets go: the values
    // empty as the objects end.
    {"MaterialReplacedOnItsModel",
     "model, first = quadModel() again = model:getMaterial() tech = first:getTechnique() "
     "pass = tech:getPassByIndex(0) model:setMaterial('res/shaders/colored.vert', 'res/shaders/colored.frag')",
     "assert(not pcall(tech.getId, tech)) assert(not pcall(pass.getId, pass)) "
     "assert(not pcall(again.getTechnique, again)) first:getTechnique()",
     "'Material' expected."},
    {"ModelDroppedByItsNode",
     "n = Node.create('n') model = quadModel() n:setModel(model) model:release() lent = n:getModel() "
     "n:setModel(nil)",
     "lent:getMesh()", "'Model' expected."},
    {"CameraReplacedOnItsNode",
     "n = Node.create('n') c = Camera.createPerspective(45, 1, 1, 10) n:setCamera(c) c:release() "
     "lent = n:getCamera() n:setCamera(Camera.createPerspective(30, 1, 1, 10))",
     "lent:getFieldOfView()", "'Camera' expected."},
    {"EmitterReplacedOnItsNode",
     "n = Node.create('n') e = ParticleEmitter.create('atlas.png', 'BLEND_ADDITIVE', 8) n:setParticleEmitter(e) "
     "e:release() lent = n:getParticleEmitter() n:setParticleEmitter(nil)",
     "lent:start()", "'ParticleEmitter' expected."},
    {"NodeFoundInItsSceneAndRemoved", "s = Scene.create('s') s:addNode('x') lent = s:findNode('x') s:removeNode(lent)",
     "lent:getId()", "'Node' expected."},
    {"ControlFoundInItsFormAndRemoved",
     "form = Form.create('form', nil, 'LAYOUT_ABSOLUTE') b = Button.create('b') form:addControl(b) b:release() "
     "lent = form:getControl('b') form:removeControl(lent)",
     "lent:getId()", "expected."},
    // Uncounted parts of counted objects end with their owner.
    {"MeshPartOfAReleasedMesh",
     "mesh = Mesh.createQuad(-1, -1, 2, 2) part = mesh:addPart('TRIANGLES', 'INDEX16', 6) mesh:release()",
     "part:getIndexCount()", "'MeshPart' expected."},
    {"UniformOfAReleasedEffect",
     "model, m = quadModel() u = m:getTechnique():getPassByIndex(0):getEffect():getUniform("
     "'u_worldViewProjectionMatrix') assert(u) model:release() model, m = nil, nil collectgarbage()",
     "u:getName()", "'Uniform' expected."},
    // Collision events whose handlers drop the objects of the event, or name one that goes.
    {"BodyRemovedInItsOwnCollisionEvent",
     "g = Node.create('g') g:setCollisionObject('RIGID_BODY', PhysicsCollisionShape.box(Vector3.new(20, 1, 20))) "
     "p = PhysicsRigidBody.Parameters.new() p:mass(1) c = Node.create('c') "
     "cb = c:setCollisionObject('RIGID_BODY', PhysicsCollisionShape.box(Vector3.new(1, 1, 1)), p) "
     "function hit(type, pair) if c then c:setCollisionObject('NONE') c:release() c = nil end end "
     "cb:addCollisionListener('hit')",
     "", ""},
    {"GhostReleasedInItsOwnCollisionEvent",
     "g = Node.create('g') gb = g:setCollisionObject('GHOST_OBJECT', PhysicsCollisionShape.box(Vector3.new(20, 1, "
     "20))) "
     "p = PhysicsRigidBody.Parameters.new() p:mass(1) c = Node.create('c') "
     "cb = c:setCollisionObject('RIGID_BODY', PhysicsCollisionShape.box(Vector3.new(1, 1, 1)), p) "
     "function hit(type, pair) if g then g:release() g = nil end end gb:addCollisionListener('hit')",
     "", ""},
    {"ListenerNamingASecondObjectThatGoes",
     "g = Node.create('g') gb = g:setCollisionObject('RIGID_BODY', PhysicsCollisionShape.box(Vector3.new(20, 1, 20))) "
     "p = PhysicsRigidBody.Parameters.new() p:mass(1) c = Node.create('c') "
     "cb = c:setCollisionObject('RIGID_BODY', PhysicsCollisionShape.box(Vector3.new(1, 1, 1)), p) "
     "function hit(type, pair) end gb:addCollisionListener('hit', cb) c:release()",
     "gb:removeCollisionListener('hit', cb) cb:getMass()", "'PhysicsRigidBody' expected."},
    {"PairChangedInItsEndEvent",
     "g = Node.create('g') gb = g:setCollisionObject('RIGID_BODY', PhysicsCollisionShape.box(Vector3.new(20, 1, 20))) "
     "c = Node.create('c') cb = c:setCollisionObject('GHOST_OBJECT', PhysicsCollisionShape.sphere(1)) "
     "events = '' function hit(type, pair) events = events .. type:sub(1, 1) "
     "pair:objectA(nil) pair:objectB(nil) end gb:addCollisionListener('hit', cb) "
     "function away() c:setTranslation(0, 50, 0) end Game.getInstance():schedule(20, 'away')",
     "assert(events == 'CN', events) c:setTranslation(0, 0, 0)", ""},
    {"CollidingObjectsRemovedByTheirEvent",
     "g = Node.create('g') gb = g:setCollisionObject('RIGID_BODY', PhysicsCollisionShape.box(Vector3.new(20, 1, 20))) "
     "c = Node.create('c') cb = c:setCollisionObject('GHOST_OBJECT', PhysicsCollisionShape.box(Vector3.new(1, 1, 1))) "
     "function hit(type, pair) g:setCollisionObject('NONE') c:setCollisionObject('NONE') end "
     "cb:addCollisionListener('hit') gb:addCollisionListener('hit')",
     "assert(g:getCollisionObject() == nil) gb:getNode()", "'PhysicsRigidBody' expected."},
    // Listeners that take objects away while Bullet is still testing them for contacts.
    {"ObjectsRemovedByAnEventDuringTheirTest",
     "grounds = {} for i = 1, 6 do grounds[i] = Node.create('g' .. i) grounds[i]:setTranslation(i - 3, -0.5, 0) "
     "grounds[i]:setCollisionObject('RIGID_BODY', PhysicsCollisionShape.box(Vector3.new(1.5, 1, 3))) end "
     "p = PhysicsRigidBody.Parameters.new() p:mass(1) c = Node.create('c') "
     "cb = c:setCollisionObject('RIGID_BODY', PhysicsCollisionShape.box(Vector3.new(6, 1, 2)), p) "
     "heard = 0 function hit(type, pair) heard = heard + 1 for i = 1, 6 do grounds[i]:setCollisionObject('NONE') "
     "end c:setCollisionObject('NONE') end cb:addCollisionListener('hit')",
     "assert(heard == 1, heard) cb:getMass()", "'PhysicsRigidBody' expected."},
    {"ListenerOnAWheelWithoutAVehicle",
     "n = Node.create('n') wheel = n:setCollisionObject('VEHICLE_WHEEL', PhysicsCollisionShape.sphere(0.5)) "
     "function hit() end wheel:addCollisionListener('hit') "
     "car, wheels = vehicleWith(1) wheels[1]:getCollisionObject():addCollisionListener('hit') "
     "car:setCollisionObject('NONE')",
     "assert(wheels[1]:getCollisionObject():getType() == 'VEHICLE_WHEEL')", ""},
    // A pair the script made names the objects it was given, never one made later where one of
    // them was (rigid bodies reuse the slots of those that went).
    {"PairKeptWhileItsObjectsSlotIsReused",
     "a = Node.create('a') ba = a:setCollisionObject('RIGID_BODY', PhysicsCollisionShape.sphere(1)) "
     "pair = PhysicsCollisionObject.CollisionPair.new(ba) set = PhysicsCollisionObject.CollisionPair.new() "
     "set:objectB(ba) a:setCollisionObject('RIGID_BODY', PhysicsCollisionShape.sphere(1))",
     "assert(a:getCollisionObject()) assert(pair:objectA() == nil) assert(set:objectB() == nil) "
     "set:objectB(a:getCollisionObject()) assert(set:objectB():getNode():getId() == 'a')",
     ""},
    // Steps that call scripts (through the node they move) whose scripts take the stepped object
    // away, or the node that owns it.
    {"CharacterRemovedInItsOwnStep",
     "g = Node.create('g') g:setCollisionObject('RIGID_BODY', PhysicsCollisionShape.box(Vector3.new(20, 1, 20))) "
     "w = Node.create('w') w:setTranslation(0, 0.5, 0) "
     "ch = w:setCollisionObject('CHARACTER', PhysicsCollisionShape.capsule(0.5, 2)) "
     "function moved(t) w:setCollisionObject('NONE') end w:addScriptCallback('transformChanged', 'moved')",
     "assert(w:getCollisionObject() == nil) ch:getCurrentVelocity()", "'PhysicsCharacter' expected."},
    {"CharacterNodeReleasedInItsOwnStep",
     "g = Node.create('g') g:setCollisionObject('RIGID_BODY', PhysicsCollisionShape.box(Vector3.new(20, 1, 20))) "
     "w = Node.create('w') w:setTranslation(0, 0.5, 0) "
     "ch = w:setCollisionObject('CHARACTER', PhysicsCollisionShape.capsule(0.5, 2)) "
     "function moved(t) if w then w:release() w = nil end end w:addScriptCallback('transformChanged', 'moved')",
     "ch:getCurrentVelocity()", "'PhysicsCharacter' expected."},
    {"CharacterDisabledInItsOwnStep",
     "g = Node.create('g') g:setCollisionObject('RIGID_BODY', PhysicsCollisionShape.box(Vector3.new(20, 1, 20))) "
     "w = Node.create('w') w:setTranslation(0, 0.5, 0) "
     "ch = w:setCollisionObject('CHARACTER', PhysicsCollisionShape.capsule(0.5, 2)) ch:setVelocity(1, 0, 0) "
     "function moved(t) ch:setEnabled(false) end w:addScriptCallback('transformChanged', 'moved')",
     "assert(not ch:isEnabled()) ch:setEnabled(true)", ""},
    {"DynamicBodysNodeReleasedByItsChildsCallback",
     "p = PhysicsRigidBody.Parameters.new() p:mass(1) b = Node.create('b') b:addChild(Node.create('child')) "
     "b:setCollisionObject('RIGID_BODY', PhysicsCollisionShape.sphere(1), p) "
     "function moved(t) if b then b:release() b = nil end end "
     "b:getFirstChild():addScriptCallback('transformChanged', 'moved')",
     "assert(b == nil)", ""},
    {"CharacterNodeReleasedByItsChildWhileItTurns",
     "w = Node.create('w') w:addChild(Node.create('child')) "
     "ch = w:setCollisionObject('CHARACTER', PhysicsCollisionShape.capsule(0.5, 2)) "
     "function moved(t) if w then local last = w w = nil last:release() end end "
     "w:getFirstChild():addScriptCallback('transformChanged', 'moved') ch:setRotation(Vector3.new(0, 1, 0), 1)",
     "ch:getCurrentVelocity()", "'PhysicsCharacter' expected."},
    {"NodeReleasedByItsChildWhileItMoves",
     "w = Node.create('w') w:addChild(Node.create('child')) "
     "function moved(t) if w then local last = w w = nil last:release() end end "
     "w:getFirstChild():addScriptCallback('transformChanged', 'moved') w:setTranslation(1, 2, 3)",
     "assert(w == nil)", ""},
    {"VehicleRemovedWhileItPosesAWheel",
     "car, wheels = vehicleWith(2) "
     "function moved(t) car:setCollisionObject('NONE') end wheels[1]:addScriptCallback('transformChanged', 'moved') "
     "v:update(16, 0.5, 0, 1)",
     "assert(car:getCollisionObject() == nil) v:getNumWheels()", "'PhysicsVehicle' expected."},
    {"VehicleNodeReleasedWhileItPosesAWheel",
     "car, wheels = vehicleWith(2) "
     "function moved(t) if car then root:removeChild(car) car:release() car = nil end end "
     "wheels[1]:addScriptCallback('transformChanged', 'moved') v:update(16, 0.5, 0, 1)",
     "v:getNumWheels()", "'PhysicsVehicle' expected."},
    {"VehicleRemovedInAnUpdateWithinItsUpdate",
     "car, wheels = vehicleWith(2) depth = 0 "
     "function moved(t) depth = depth + 1 if depth < 4 then v:update(16, 0.5, 0, 1) "
     "elseif depth == 4 then car:setCollisionObject('NONE') end end "
     "wheels[1]:addScriptCallback('transformChanged', 'moved') v:update(16, 0.5, 0, 1)",
     "assert(depth >= 4) v:getNumWheels()", "'PhysicsVehicle' expected."},
    {"WheelRemovedWhileItIsPosed",
     "car, wheels = vehicleWith(3) "
     "function moved(t) wheels[1]:setCollisionObject('NONE') wheels[2]:setCollisionObject('NONE') end "
     "wheels[1]:addScriptCallback('transformChanged', 'moved') v:update(16, 0.5, 0, 1)",
     "assert(v:getNumWheels() == 1) v:update(16, 0.5, 0, 1)", ""},
    {"WheelNodeReleasedWhileItIsPosed",
     "car, wheels = vehicleWith(2) "
     "function moved(t) if wheels[1] then root:removeChild(wheels[1]) wheels[1]:release() wheels[1] = nil end end "
     "wheels[1]:addScriptCallback('transformChanged', 'moved') v:update(16, 0.5, 0, 1)",
     "assert(v:getNumWheels() == 1)", ""},
    {"WheelAddedWhileAWheelIsPosed",
     "car, wheels = vehicleWith(2) "
     "function moved(t) if #wheels < 4 then local w = Node.create('w') wheels[#wheels + 1] = w root:addChild(w) "
     "w:setCollisionObject('VEHICLE_WHEEL', PhysicsCollisionShape.sphere(0.5)) end end "
     "wheels[1]:addScriptCallback('transformChanged', 'moved') v:update(16, 0.5, 0, 1)",
     "assert(v:getNumWheels() == 4, v:getNumWheels())", ""},
    // A node being destroyed tells no script: one that took hold of it again would keep it past
    // its end.
    {"DyingNodeTakenByItsOwnCallback",
     "keeper = Node.create('keeper') s = Scene.create('s') n, m = Node.create('n'), Node.create('m') "
     "n:addChild(Node.create('child')) m:addChild(Node.create('child')) "
     "function keep(t) convert(t, 'Node') keeper:addChild(t) end "
     "function addToScene(t) convert(t, 'Node') s:addNode(t) end "
     "n:addScriptCallback('transformChanged', 'keep') m:addScriptCallback('transformChanged', 'addToScene') "
     "n:release() m:release()",
     "assert(keeper:getChildCount() == 0) assert(s:getNodeCount() == 0) keeper:release() s:release()", ""},
    // Timers that release what they were set for, schedule themselves, or are set at no time.
    {"ScheduledFunctionReleasesItsScene",
     "s = Scene.create('s') n = Node.create('n') s:addNode(n) "
     "function later() n:release() s:release() end Game.getInstance():schedule(0, 'later')",
     "n:getId()", "'Node' expected."},
    {"ScheduledFunctionSchedulesItself",
     "count = 0 function again() count = count + 1 Game.getInstance():schedule(0, 'again') end "
     "Game.getInstance():schedule(0, 'again')",
     "assert(count > 0 and count < 20)", ""},
    // A NaN offset counts as now: it fires, and leaves the events after it in order.
    {"ScheduledAtNaN",
     "fired = 0 function f() fired = fired + 1 end Game.getInstance():schedule(0/0, 'f') "
     "Game.getInstance():schedule(0, 'f') Game.getInstance():schedule(5, 'f')",
     "assert(fired == 3, fired)", ""},
    {"ScheduledAtEndlessOffsets",
     "function f() end for _, t in ipairs({-math.huge, 0/0, math.huge, 1e300, -1e300}) do "
     "Game.getInstance():schedule(t, 'f') end",
     "", ""},
    // AI objects released or removed in their own callbacks.
    {"AgentReleasedInItsStateEnter",
     "a = AIAgent.create() n = Node.create('n') n:setAgent(a) sm = a:getStateMachine() st = sm:addState('run') "
     "function onEnter(agent, state) if n then n:release() a:release() n = nil end end "
     "st:addScriptCallback('enter', 'onEnter') sm:setState('run')",
     "a:getId()", "'AIAgent' expected."},
    {"StateRemovedInItsOwnUpdate",
     "a = AIAgent.create() n = Node.create('n') n:setAgent(a) sm = a:getStateMachine() st = sm:addState('run') "
     "function onUpdate(agent, state) sm:removeState(state) end "
     "st:addScriptCallback('update', 'onUpdate') sm:setState('run')",
     "", ""},
    // Controls taken out of their form or restyled in their own handlers.
    {"ControlRemovedFromItsFormInPress",
     "b = Button.create('b') form = formWith(b) "
     "function onControl(control, evt) if evt == 'PRESS' then form:removeControl(b) b:release() end end "
     "b:addScriptCallback('controlEvent', 'onControl')",
     "b:getId()", "'Button' expected."},
    {"StylesClearedInAHandler",
     "b = Button.create('b') form = formWith(b) "
     "function onControl(control, evt) b:setStyle(nil) form:setStyle(nil) end "
     "b:addScriptCallback('controlEvent', 'onControl')",
     "form:draw()", ""},
    // Drawing state and scene walks.
    {"FrameBufferReleasedWhileBound", "fb = FrameBuffer.create('fb', 64, 64) fb:bind() fb:release()",
     "assert(FrameBuffer.getCurrent():getId() ~= 'fb')", ""},
    {"NodesRemovedDuringAVisit",
     "s = Scene.create('s') for i = 1, 4 do s:addNode('n' .. i) end "
     "function visit(node) s:removeNode(node) return true end s:visit('visit')",
     "assert(s:getNodeCount() == 0)", ""},
    {"EmitterNodeReleasedWhileEmitting",
     "e = ParticleEmitter.create('atlas.png', 'BLEND_ADDITIVE', 8) n = Node.create('n') n:setParticleEmitter(e) "
     "e:start() n:release()",
     "assert(e:getNode() == nil) e:update(16) e:draw()", ""},
    // A parameter one material auto-binds, shared into another material, outlives the first.
    {"AutoBoundParameterSharedAndItsMaterialReleased",
     "first = Material.create('res/shaders/colored.vert', 'res/shaders/colored.frag') n = Node.create('n') "
     "first:setParameterAutoBinding('u_worldViewProjectionMatrix', 'WORLD_VIEW_PROJECTION_MATRIX') "
     "first:setNodeBinding(n) model, second = quadModel() "
     "second:addParameter(first:getParameter('u_worldViewProjectionMatrix')) first:release() first = nil "
     "collectgarbage()",
     "model:draw()", ""},
    // Values lent by an owner that goes: each is tied to the counted object behind it and empties
    // with it, whatever its class; a part of what the script owns outright keeps that alive.
    {"TranslationKeptPastItsNode",
     "n = Node.create('n') n:setTranslation(1, 2, 3) t = n:getTranslation() "
     "n:release() n = nil collectgarbage()",
     "t:y()", "'Vector3' expected."},
    {"TranslationOfAFoundNodeKeptPastItsRemoval",
     "s = Scene.create('s') s:addNode('x') t = s:findNode('x'):getTranslation() s:removeNode(s:findNode('x')) "
     "collectgarbage()",
     "t:y()", "'Vector3' expected."},
    {"TransformOfAChangedEventKeptPastItsNode",
     "n = Node.create('n') function changed(t) saved = t end n:addScriptCallback('transformChanged', 'changed') "
     "n:setTranslation(1, 2, 3) n:release() n = nil collectgarbage()",
     "assert(saved) saved:getTranslationX()", "'Transform' expected."},
    {"AnimationTargetKeptPastItsNode",
     "n = Node.create('n') n:createAnimationFromTo('a', 10, {0}, {1}, 'LINEAR', 1000) "
     "target = n:getAnimation('a'):getChannels()[1]:getTarget() n:release() n = nil collectgarbage()",
     "assert(target) target:getTargetType()", "'AnimationTarget' expected."},
    {"NamespaceKeptPastItsTree",
     "local tree = Properties.create('tree.props') inner = tree:getNamespace('d'):getNextNamespace() "
     "tree = nil collectgarbage() collectgarbage()",
     "assert(inner:getNamespace() == 'inner' and inner:getString('a') == '1')", ""},
    {"NamespaceRebuiltByInheritance",
     "tree = Properties.create('tree.props') inner = tree:getNamespace('d'):getNextNamespace() "
     "assert(inner:getId() == 'i') tree:applyInheritance()",
     "assert(tree:getNamespace('d'):getNamespace('j')) inner:getId()", "'Properties' expected."},
    {"NamespaceKeptAcrossAMerge",
     "tree = Properties.create('tree.props') inner = tree:getNamespace('d'):getNextNamespace() "
     "local other = Properties.create('tree.props') tree:mergeFrom(other) other = nil collectgarbage()",
     "assert(inner:getId() == 'i' and inner:getString('a') == '1')", ""},
    {"NamespaceFoundByPathKeptPastItsTree",
     "local tree = Properties.create('tree.props') "
     "inner = Properties.getPropertiesFromNamespacePath(tree, {'t', 'd', 'j'}) tree = nil collectgarbage()",
     "assert(inner:getString('b') == '2')", ""},
    {"StateMachineKeptPastItsAgent",
     "a = AIAgent.create() sm = a:getStateMachine() sm:addState('run') a:release() a = nil collectgarbage()",
     "sm:getActiveState()", "'AIStateMachine' expected."},
    {"SpriteBatchKeptPastItsEmitter",
     "e = ParticleEmitter.create('atlas.png', 'BLEND_ADDITIVE', 8) batch = e:getSpriteBatch() e:release() e = nil "
     "collectgarbage()",
     "batch:getSampler()", "'SpriteBatch' expected."},
    {"SpriteBatchReplacedOnItsEmitter",
     "e = ParticleEmitter.create('atlas.png', 'BLEND_ADDITIVE', 8) batch = e:getSpriteBatch() "
     "e:setTexture('atlas.png', 'BLEND_ALPHA')",
     "assert(e:getSpriteBatch()) batch:getSampler()", "'SpriteBatch' expected."},
    {"SpriteBatchKeptPastItsFont",
     "f = Font.create('res/Font.qmf') batch = f:getSpriteBatch() matrix = batch:getProjectionMatrix() f:release() "
     "f = nil collectgarbage()",
     "assert(not pcall(matrix.m, matrix)) batch:getSampler()", "'SpriteBatch' expected."},
    {"SkinKeptPastItsModel",
     "model = quadModel() model:setSkin(MeshSkin.new()) skin = model:getSkin() shape = skin:getBindShape() "
     "model:release() model = nil collectgarbage()",
     "assert(not pcall(shape.m, shape)) skin:getJointCount()", "'MeshSkin' expected."},
    {"SkinReplacedOnItsModel",
     "model = quadModel() mine = MeshSkin.new() shape = mine:getBindShape() model:setSkin(mine) "
     "skin = model:getSkin() model:setSkin(MeshSkin.new())",
     "assert(not pcall(shape.m, shape)) assert(not pcall(mine.getJointCount, mine)) skin:getJointCount()",
     "'MeshSkin' expected."},
    {"FrustumKeptPastItsCamera",
     "c = Camera.createPerspective(45, 1, 1, 10) f = c:getFrustum() c:release() c = nil collectgarbage()",
     "f:getNear()", "'Frustum' expected."},
    {"StyleMarginKeptPastItsTheme",
     "theme = Theme.create('test.theme') style = theme:getStyle('Button') margin = style:getMargin() "
     "theme:release() theme = nil collectgarbage()",
     "assert(not pcall(style.getId, style)) margin:top()", "'ThemeSideRegions' expected."},
    {"TranslationKeptPastItsOwnedTransform",
     "local t = Transform.new() t:setTranslation(1, 2, 3) v = t:getTranslation() t = nil collectgarbage() "
     "collectgarbage()",
     "assert(v:y() == 2)", ""},
    // A call holds what it works on while its arguments convert: a log sink (a short table warns)
    // that drops the object of the call, or an argument, leaves the call refused, not running on
    // freed memory.
    {"SinkDropsTheBodyOfTheCall",
     "n = Node.create('n') b = n:setCollisionObject('RIGID_BODY', PhysicsCollisionShape.box(Vector3.new(1, 1, 1))) "
     "function sink() n:setCollisionObject('NONE') end Logger.set('LEVEL_WARN', 'sink')",
     "b:setLinearVelocity({1})", "'PhysicsRigidBody' expected."},
    {"SinkDropsTheMotionStateOfTheCall",
     "n = Node.create('n') ms = n:setCollisionObject('RIGID_BODY', PhysicsCollisionShape.sphere(1)):getMotionState() "
     "function sink() n:setCollisionObject('NONE') end Logger.set('LEVEL_WARN', 'sink')",
     "ms:setCenterOfMassOffset({1})", "expected."},
    {"SinkDropsTheBodyASweepTests",
     "n = Node.create('n') b = n:setCollisionObject('RIGID_BODY', PhysicsCollisionShape.box(Vector3.new(1, 1, 1))) "
     "physics = Game.getInstance():getPhysicsController() "
     "function sink() n:setCollisionObject('NONE') end Logger.set('LEVEL_WARN', 'sink')",
     "physics:sweepTest(b, {1})", "Failed to convert parameter 1 to type 'PhysicsRigidBody'."},
    {"SinkReleasesTheNodeOfAPartInTheCall",
     "n = Node.create('n') t = n:getTranslation() "
     "function sink() if n then n:release() n = nil collectgarbage() end end Logger.set('LEVEL_WARN', 'sink')",
     "t:add({1}) t:x()", "'Vector3' expected."},
    {"SinkFinalisesTheVectorOfTheCall",
     "v = Vector3.new(1, 2, 3) function sink() Vector3.__metatable.__gc(v) end Logger.set('LEVEL_WARN', 'sink')",
     "v:add({1}) v:x()", "'Vector3' expected."},
    // A call holds its object while a script the engine calls from it lets that object go.
    {"NodeReleasedByItsOwnChangedEvent",
     "n = Node.create('n') function changed(t) if n then n:release() n = nil collectgarbage() "
     "t:setTranslation(1, 1, 1) end end n:addScriptCallback('transformChanged', 'changed')",
     "n:setTranslation(1, 2, 3)", ""},
    {"SceneReleasedByTheChangedEventOfItsNode",
     "s = Scene.create('s') n = s:addNode('x') function changed(t) if s then s:release() s = nil collectgarbage() "
     "end end n:addScriptCallback('transformChanged', 'changed')",
     "n:setTranslation(1, 2, 3) n:getScene()", "'Node' expected."},
    {"SinkFinalisesAnElementOfTheArrayItConverts",
     "a = Vector3.new(1, 2, 3) function sink() Vector3.__metatable.__gc(a) end Logger.set('LEVEL_WARN', 'sink')",
     "Mesh.createLines({Vector3.new(), 'x', a}, 3)", ""},
    // References a script adds go with the value they were added through.
    {"AddedReferencesGoWithTheirValues",
     "for i = 1, 200 do Node.create('n' .. i):addRef() end s = Scene.create('s') s:addNode('x') "
     "for i = 1, 20 do s:findNode('x'):addRef() end local kept = s:findNode('x') kept:addRef() kept:addRef() "
     "kept:release()",
     "collectgarbage() collectgarbage() assert(s:findNode('x'):getRefCount() == 1, s:findNode('x'):getRefCount())", ""},
    // Script text only, and a debug library that only reads.
    {"BinaryChunksAreRefused",
     "code = string.dump(function() return 1 end) base = os.tmpname() "
     "local out = io.open(base .. 'm.lua', 'wb') out:write(code) out:close() package.path = base .. '?.lua'",
     "local f, e = load(code) assert(not f and e:find('binary')) "
     "f, e = load(code, 'c', 'b') assert(not f and e:find('binary')) "
     "assert(not loadfile(base .. 'm.lua')) assert(not pcall(dofile, base .. 'm.lua')) "
     "os.remove(base) local ok, err = pcall(require, 'm') os.remove(base .. 'm.lua') error(err, 0)",
     "attempt to load a binary chunk"},
    {"DebugLibraryOnlyReads",
     "assert(debug.traceback and debug.getinfo and not debug.getregistry and not debug.setupvalue "
     "and not debug.setmetatable and not debug.sethook)",
     "debug.setmetatable(Vector3.new(), getmetatable(Node.create('n')))", "attempt to call field 'setmetatable'"},
};

// gtest builds a new fixture for every parameter. The members below are constructed in declaration
// order (folder, clock, game) and destroyed in reverse order. The game therefore ends before the
// clock it reads and before the folder holding its files are destroyed. SetUp and TearDown frame
// each case; play() is the shared sequence of frames and input that exercises what a script set
// up.
class ScriptLifetimeGLTest : public ::testing::TestWithParam<LifetimeCase>
{
protected:
    // The order matters here. Files go into the folder first, then the viewport, then game.run(),
    // then one frame at a known time. The Lua state is taken only after that, and the helpers load
    // last. A failing ASSERT in SetUp ends SetUp at that point, and gtest then skips the test body
    // but still calls TearDown.
    void SetUp() override
    {
        // Without a GL context nothing here can draw, so the case stops at once rather than
        // failing deeper inside the game.
        ASSERT_TRUE(test::GLContext::require());
        // The cases load shaders and a font by paths under res/, for example
        // res/shaders/colored.vert in quadModel and res/Font.qmf in SpriteBatchKeptPastItsFont.
        // Those paths are resolved while the game runs, so the resources have to be in place
        // before game.run().
        test::ui::linkEngineResources(folder);
        test::ui::writeAtlas(folder);
        // The theme text gives a style Button whose margin has top = 1 and whose normal state has
        // skin = frame. StyleMarginKeptPastItsTheme reaches this style through getStyle('Button')
        // and reads the margin with getMargin(), then releases the theme to see whether the margin
        // value empties with it.
        test::ui::writeTheme(folder, "style Button\n{\nmargin\n{\ntop = 1\n}\nstateNormal\n{\nskin = frame\n}\n}\n");
        // The tree holds namespace t with two children. The first is base b, containing inner i
        // with a = 1. The second is derived d : b, containing inner j with b = 2. The namespace
        // cases reach these through tree:getNamespace('d'):getNextNamespace(), which they assert
        // is i holding a = '1', and through the path {'t', 'd', 'j'}, whose b reads '2'.
        // NamespaceRebuiltByInheritance then calls applyInheritance and checks that j is still
        // found under d.
        folder.write("tree.props", "tree t\n{\n    base b\n    {\n        inner i\n        {\n            a = 1\n"
                                   "        }\n    }\n    derived d : b\n    {\n        inner j\n        {\n"
                                   "            b = 2\n        }\n    }\n}\n");
        // The viewport covers the whole GL surface. play() clicks at (100, 100), which must fall
        // inside it and inside the control formWith places at (0, 0) with size 320 by 240.
        game.setViewport(Rectangle(0, 0, test::GLContext::WIDTH, test::GLContext::HEIGHT));
        // A non-zero result means the game did not start; every later frame() and script call
        // needs a running game.
        ASSERT_EQ(game.run(), 0);
        // The clock starts at 1000 and frames() adds 16 per frame. SetUp's frame runs at 1000,
        // play()'s first two frames reach 1032, and one full play() moves the clock 80 in five
        // frames.
        clock.set(1000.0);
        // The game draws one frame before any script exists, so each case starts from a game that
        // has already been through frame() once.
        game.frame();
        // This state is borrowed from the script controller and is not closed here. It stays valid
        // only while the game runs, which is why TearDown shuts the game down last of the steps
        // that touch it.
        L = game.getScriptController()->getLuaState();
        // This defines formWith, quadModel, joinedBoxes and vehicleWith as globals. The cases call
        // them without loading anything, and a case's script assumes they exist.
        ASSERT_EQ(run(helpers), "");
    }

    // Cases leave installed sinks, focused controls and released objects behind them. TearDown
    // clears the state that lives in statics, which would otherwise carry over into the next test
    // in the same process. Only then does it shut the game down and finalize the static registry
    // and default theme.
    void TearDown() override
    {
        // Several cases install a Lua function as the warning sink and keep it. It is cleared
        // before shutdown, so warnings raised while the game and its script state go down are not
        // routed to that script function. The cast selects the overload of set that takes a
        // LogFunction.
        Logger::set(Logger::LEVEL_WARN, static_cast<Logger::LogFunction>(nullptr));
        // Focus is static, called on Form and not on an instance, so it outlives this fixture's
        // game. A control the click or keys left focused would still be named by it in the next
        // test unless it is cleared before the game and its forms go.
        Form::changeFocus(nullptr);
        // Shutting the game down ends its forms, scenes and script state. It runs before the
        // registry and theme are finalized, so objects still using them during shutdown find them
        // there.
        game.shutdown();
        // The registry is static; finalizing it lets each test's game fill it from the start.
        ControlTypeRegistry::finalize();
        // The default theme is static as well; finalizing it after shutdown means no control still
        // refers to it.
        Theme::finalizeDefault();
    }

    // As used in SetUp and the test, an empty string means the chunk ran without error; otherwise
    // the result holds the Lua error text.
    std::string run(const char* chunk) { return test::runChunk(L, chunk); }

    // Each frame moves the clock before frame() runs, so every frame sees 16 more time than the
    // one before. With count 0 the loop does nothing.
    void frames(int count)
    {
        for (int i = 0; i < count; ++i)
        {
            // With the step fixed at 16, each case sees the same run of frame times from 1000 on.
            // Timers and physics steps then fire in the same frames on every run.
            clock.advance(16.0);
            game.frame();
        }
    }

    // Frames, a click at the top-left quarter of the window, keys, and frames again.
    void play()
    {
        // Two frames come before any input. Physics steps, timers set for offset 0 and collision
        // listeners get to run, so cases such as BodyRemovedInItsOwnCollisionEvent and
        // ScheduledFunctionReleasesItsScene act before the click.
        frames(2);
        // (100, 100) lies inside the control formWith sets at (0, 0) with size 320 by 240, since
        // 100 < 320 and 100 < 240. The press therefore reaches that control, which is what the
        // PRESS handlers in FormReleasedInPressHandler and ControlRemovedFromItsFormInPress wait
        // for.
        Platform::mouseEventInternal(Mouse::MOUSE_PRESS_LEFT_BUTTON, 100, 100, 0);
        // A frame runs between press and release. A control or form released by a PRESS handler is
        // then updated and drawn once while the press is still held, before the release is routed.
        frames(1);
        // The release comes at the same point as the press. Press and release on the same control
        // make the click that FormReleasedInClickHandler and the CheckBox's VALUE_CHANGED handler
        // respond to.
        Platform::mouseEventInternal(Mouse::MOUSE_RELEASE_LEFT_BUTTON, 100, 100, 0);
        // The space key is sent as press, character, then release, after the click. Any control
        // the click left with focus receives the keys in that order. The case's handlers may then
        // run a second time on objects they have already dropped.
        Platform::keyEventInternal(Keyboard::KEY_PRESS, Keyboard::KEY_SPACE);
        Platform::keyEventInternal(Keyboard::KEY_CHAR, ' ');
        Platform::keyEventInternal(Keyboard::KEY_RELEASE, Keyboard::KEY_SPACE);
        // The frames after input update and draw the game with whatever the handlers removed or
        // released. This is where a released form, control or scene would be reached again if
        // anything still held it.
        frames(2);
    }

    // The temporary folder holds the files that SetUp writes. It is declared first, so it is
    // destroyed last, after the game that reads from it.
    test::TempFolder folder;
    // The clock is declared before the game, so it is built first and destroyed after it, and it
    // stays in place for the whole life of the game.
    test::ControllableClock clock;
    // The game driven by frames() and the input calls. TearDown shuts it down, and its destructor
    // runs before the clock's and the folder's.
    test::RecordingGame game;
    // The state is null until SetUp takes it from the game's script controller after the first
    // frame. run() must not be called before that.
    lua_State* L = nullptr;
};

// Sequence of the test: the script must load cleanly, play() exercises it, and the probe's error
// is checked against refusal. Two collections follow, then a second play(). Two collections are
// needed because Lua frees an object whose finaliser ran only in the next cycle, so values that a
// case left half-empty are fully gone before the game runs again.
TEST_P(ScriptLifetimeGLTest, EndsInALuaErrorOrACleanRun)
{
    // GetParam() returns the row from lifetimeCases, which lives for the whole program, so the
    // reference stays valid through the test.
    const LifetimeCase& c = GetParam();
    // ASSERT, not EXPECT: a script that fails part-way leaves its globals half set. Playing and
    // probing that state would test something other than the case.
    ASSERT_EQ(run(c.script), "");
    play();
    // The probe runs after play(), so it sees the objects after the engine has used them through
    // frames, a click and keys. It sees them as the script last left them.
    const std::string error = run(c.probe);
    // An empty refusal means the probe must succeed. FormOnAReleasedNode, for example, must assert
    // that getNode() is nil and then draw without error. Any other refusal must appear somewhere
    // in the error, and a failure prints the whole error.
    if (c.refusal[0] == '\0')
        EXPECT_EQ(error, "");
    else
        EXPECT_NE(error.find(c.refusal), std::string::npos) << error;
    // These are EXPECTs, so a probe mismatch still lets the collections and the second play() run.
    // Finalisers for the case's values run here, and a finaliser that raised an error would make
    // this chunk fail.
    EXPECT_EQ(run("collectgarbage() collectgarbage()"), "");
    // The second play() runs the game after the case's values have been finalised. Pairs,
    // constraints and lent values that emptied are gone here, and the engine is exercised once
    // more without them.
    play();
}

// The instance prefix is Hostile. The name generator returns each case's name as the parameter's
// name, so a failing row shows up under its name rather than under an index.
INSTANTIATE_TEST_SUITE_P(Hostile, ScriptLifetimeGLTest, ::testing::ValuesIn(lifetimeCases),
                         [](const ::testing::TestParamInfo<LifetimeCase>& info) { return info.param.name; });

} // namespace
