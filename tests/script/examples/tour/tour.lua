-- The tour: loads the scene, frames the rock with the camera, listens for the crate landing on
-- the floor (and plays its sound), and shows a form whose button counts its clicks. What it saw
-- is left in globals for the test: landed, hitState, clicks, frames, materialOfRock.

landed = 0
hitState = ""
clicks = 0
frames = 0

function onCrateCollision(type, pair, pointA, pointB)
    if type == "COLLIDING" then
        landed = landed + 1
        local sound = crate:getAudioSource()
        sound:play()
        hitState = sound:getState()
    end
end

function onButton(control, evt)
    if evt == "CLICK" then
        clicks = clicks + 1
    end
end

function onInitialize()
    scene = Scene.load("tour.scene")
    rock = scene:findNode("rock")
    crate = scene:findNode("crate")
    -- The rock wears the tour's flat green over every part (a part's own material would show
    -- through the model's).
    local model = rock:getModel()
    local green = model:setMaterial("tour.material#green")
    for part = 0, model:getMeshPartCount() - 1 do
        model:setMaterial(green, part)
    end
    materialOfRock = model:getMaterial(0):getTechnique():getPassByIndex(0):getEffect():getId()

    -- Frame the rock: the camera looks down -z from three radii in front of it.
    local bounds = rock:getBoundingSphere()
    local centre = bounds:center()
    scene:findNode("camera"):setTranslation(centre:x(), centre:y(), centre:z() + bounds:radius() * 3)

    crate:getCollisionObject():addCollisionListener("onCrateCollision")

    form = Form.create("tour.form")
    form:getControl("go"):addScriptCallback("controlEvent", "onButton")
end

function onUpdate(elapsed)
    frames = frames + 1
end

function onRender(elapsed)
    Game.getInstance():clear("CLEAR_COLOR_DEPTH", 0, 0, 0, 1, 1, 0)
    rock:getModel():draw()
    form:draw()
end
