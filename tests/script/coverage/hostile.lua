-- A hostile sweep over every bound class: each call must end in a Lua error or a normal return,
-- never in a crash or a sanitizer report. Run by BindingCoverageTest in an interpreter holding the
-- engine's bindings (no game, no window, no GL context); the chunk returns a summary table.
--
-- 1. Every member of every class table the binding layer registered (found by walking the
--    globals: a class table holds its metatable as __metatable) is called with a nil, a string, a
--    table and an object of another class as the object, with 0 to 4 further arguments.
-- 2. Every static (and `new`) is called with wrong argument types and counts: tables, booleans,
--    huge numbers, negative numbers and indices.
-- 3. Every class whose `new` or `create` takes no arguments gets an object, and every member of it
--    is called with tables, booleans and negative numbers.
-- 4. Every such reference-counted object is then released by its script owner (release), after
--    which every member must refuse it with an error.
--
-- Strings and nil are never passed as further arguments: a nil for a string object is one of the
-- engine's fatal reports, which end the process by design. Keeping it up to date: a member that
-- needs a real window or display, or that ends or blocks the process, goes into `skipped` below
-- with its reason; nothing else may be skipped.

local skipped = {
    ["Ray.setDirection"] = "a fatal report of the engine's own, by design: tessera::Ray::normalize -- Invalid ray object; a ray's direction must be non-zero.",
    ["Ray.set"] = "a fatal report of the engine's own, by design: tessera::Ray::normalize -- Invalid ray object; a ray's direction must be non-zero.",
    ["Game.exit"] = "ends the process",
    ["Game.launchURL"] = "hands the text to the desktop's browser",
    ["Game.setVsync"] = "needs a real window and GL context",
    ["Logger.fatal"] = "a fatal report ends the process by design",
    ["Platform.create"] = "opens a real window",
    ["Platform.enterMessagePump"] = "runs the message pump until the window closes",
    ["Platform.swapBuffers"] = "needs a real window and GL context",
    ["Platform.setVsync"] = "needs a real window and GL context",
    ["Platform.setMultiSampling"] = "needs a real window and GL context",
    ["Platform.setCursorVisible"] = "needs a real window",
    ["Platform.setMouseCaptured"] = "needs a real window",
    ["ScreenDisplayer.start"] = "draws with GL: needs a real window and GL context",
    ["ScreenDisplayer.finish"] = "swaps buffers: needs a real window and GL context",
    ["FrameBuffer.getScreenshot"] = "reads the frame back with GL: needs a real window and GL context",
}

local summary = { classes = 0, calls = 0, errors = 0, objects = 0, released = 0, skipped = {} }
for name, reason in pairs(skipped) do
    summary.skipped[#summary.skipped + 1] = name .. ": " .. reason
end
table.sort(summary.skipped)

-- With TESSERA_HOSTILE_TRACE set, each call names its member on stderr first: the last name
-- written is the member that ended the process.
local trace = os and os.getenv and os.getenv("TESSERA_HOSTILE_TRACE") and io and io.stderr
local current = ""

local function try(f, ...)
    if trace then
        trace:write("hostile: ", current, "\n")
        trace:flush()
    end
    summary.calls = summary.calls + 1
    local results = table.pack(pcall(f, ...))
    if not results[1] then
        summary.errors = summary.errors + 1
    end
    return table.unpack(results, 1, results.n)
end

-- Every class table, by its dotted name, in a stable order.
local classes = {}
local visited = {}
local function walk(table_, path)
    if visited[table_] then
        return
    end
    visited[table_] = true
    local metatable = rawget(table_, "__metatable")
    if path ~= "" and type(metatable) == "table" and rawget(metatable, "__index") == metatable then
        classes[#classes + 1] = { name = path, class = table_, metatable = metatable }
    end
    local keys = {}
    for key, value in pairs(table_) do
        if type(key) == "string" and type(value) == "table" and key ~= "_G" and key ~= "package"
            and key ~= "__metatable" then
            keys[#keys + 1] = key
        end
    end
    table.sort(keys)
    for _, key in ipairs(keys) do
        walk(table_[key], path == "" and key or path .. "." .. key)
    end
end
walk(_G, "")
table.sort(classes, function(a, b) return a.name < b.name end)
summary.classes = #classes

local function functionsOf(t)
    local names = {}
    for key, value in pairs(t) do
        if type(key) == "string" and type(value) == "function" and key:sub(1, 2) ~= "__" then
            names[#names + 1] = key
        end
    end
    table.sort(names)
    return names
end

-- Objects of two unrelated plain classes, to stand as the object of every other class.
local stranger = Vector2.new(1, 2)
local otherStranger = Rectangle.new(1, 2, 3, 4)

local badArguments = { {}, true, false, -1, 1e300, -1e300, 2 ^ 53, -2147483649, 0 / 0, { 1, 2, 3 }, { {} } }

-- 1. Wrong objects.
for _, entry in ipairs(classes) do
    local foreign = entry.name == "Vector2" and otherStranger or stranger
    for _, member in ipairs(functionsOf(entry.metatable)) do
        if not skipped[entry.name .. "." .. member] then
            local f = entry.metatable[member]
            current = entry.name .. "." .. member
            for _, self in ipairs({ "nil", "text", {}, foreign }) do
                if self == "nil" then
                    self = nil
                end
                try(f, self)
                try(f, self, -1)
                try(f, self, {}, true)
                try(f, self, -1, 1e300, {})
                try(f, self, 0, 0, 0, 0)
            end
        end
    end
end

-- 2. Statics and constructors with wrong arguments.
local staticArguments = {
    {}, { {} }, { true }, { 1e300 }, { -1 }, { -1, -1 }, { 1e300, 1e300, 1e300 }, { -1, {}, true },
    { {}, {}, {}, {} }, { 0, 0, 0, 0, 0 }, { true, -1, 1e300, {}, false, 2 ^ 53 },
}
for _, entry in ipairs(classes) do
    for _, static in ipairs(functionsOf(entry.class)) do
        if not skipped[entry.name .. "." .. static] then
            local f = entry.class[static]
            current = entry.name .. "." .. static
            for _, arguments in ipairs(staticArguments) do
                try(f, table.unpack(arguments))
            end
        end
    end
end

-- 3. Objects made without arguments, every member called with wrong arguments.
local made = {}
for _, entry in ipairs(classes) do
    for _, factory in ipairs({ "new", "create" }) do
        local f = rawget(entry.class, factory)
        if type(f) == "function" and not skipped[entry.name .. "." .. factory] then
            current = entry.name .. "." .. factory
            local ok, object = try(f)
            if ok and type(object) == "userdata" and getmetatable(object) == entry.metatable then
                made[#made + 1] = { entry = entry, object = object }
                summary.objects = summary.objects + 1
                break
            end
        end
    end
end
for _, item in ipairs(made) do
    for _, member in ipairs(functionsOf(item.entry.metatable)) do
        if not skipped[item.entry.name .. "." .. member] and member ~= "release" then
            local f = item.entry.metatable[member]
            current = item.entry.name .. "." .. member
            for _, value in ipairs(badArguments) do
                try(f, item.object, value)
                try(f, item.object, value, value)
                try(f, item.object, -1, value, -1)
            end
            try(f, item.object, true, true, true, true)
            try(f, item.object, -1, -1, -1, -1, -1)
        end
    end
end

-- 4. Released by their owner: once the script gives back its one reference, an object nothing
-- else holds is gone, its value is empty and every member refuses it. (An object the engine
-- still holds lives on and is left alone.)
local refused = {}
for _, item in ipairs(made) do
    local metatable = item.entry.metatable
    if rawget(metatable, "release") and rawget(metatable, "getRefCount") then
        local object = item.object
        local ok, count = pcall(metatable.getRefCount, object)
        if ok and count == 1 and pcall(metatable.release, object) then
            summary.released = summary.released + 1
            for _, member in ipairs(functionsOf(metatable)) do
                if not skipped[item.entry.name .. "." .. member] then
                    local f = metatable[member]
                    current = item.entry.name .. "." .. member
                    for _, arguments in ipairs({ {}, { 0 }, { 0, 0 }, { 0, 0, 0 }, { 0, 0, 0, 0 } }) do
                        if try(f, object, table.unpack(arguments)) then
                            refused[#refused + 1] = item.entry.name .. "." .. member
                            break
                        end
                    end
                end
            end
        end
    end
end
summary.acceptedAfterRelease = refused

collectgarbage()
collectgarbage()
return summary
