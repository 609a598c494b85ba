-- Checks that scripts reach every class, member, static and enumerator listed in classes.lua and
-- enumerations.lua, less what the unbound/*.lua files leave out on purpose.
--
-- The chunk returns one function, check(lists), run in an interpreter holding the engine's
-- bindings. lists.classes and lists.enumerations are the two lists; lists.unbound maps each
-- unbound file's name to the table it returns ({ ["Class.member"] = "reason" }). Where the
-- binding layer keeps things: a class table is a global (nested classes are fields of the outer
-- table: Control.Listener); its members are functions of its metatable, which the class table
-- holds as __metatable; statics and `new` are fields of the class table; an enumerator is a
-- string constant of the enclosing class's table holding its own name.
--
-- An unbound entry must name a listed class, member, static, enumeration or enumerator and
-- give a reason, else the check fails naming it. An entry for a member of a base class also
-- covers that member in every class that inherits it. Nothing here needs changing when classes
-- are added: edit the lists instead.

-- The table at a dotted path from the globals, or nil.
local function lookup(path)
    local value = _G
    for part in string.gmatch(path, "[^.]+") do
        if type(value) ~= "table" then
            return nil
        end
        value = rawget(value, part)
    end
    return value
end

local function sortedKeys(set)
    local keys = {}
    for key in pairs(set) do
        keys[#keys + 1] = key
    end
    table.sort(keys)
    return keys
end

return function(lists)
    local classes, enumerations = lists.classes, lists.enumerations

    local byName = {}
    local listed = {}
    for _, class in ipairs(classes) do
        byName[class.name] = class
        listed[class.name] = true
        for _, member in ipairs(class.members or {}) do
            listed[class.name .. "." .. member] = true
        end
        for _, static in ipairs(class.statics or {}) do
            listed[class.name .. "." .. static] = true
        end
    end
    for _, enumeration in ipairs(enumerations) do
        listed[enumeration.name] = true
        for _, value in ipairs(enumeration.values) do
            listed[enumeration.name .. "." .. value] = true
        end
    end

    -- The unbound entries, each checked against the lists.
    local unbound = {}
    local bad = {}
    for _, file in ipairs(sortedKeys(lists.unbound)) do
        local entries = lists.unbound[file]
        if type(entries) ~= "table" then
            bad[#bad + 1] = file .. " (not a table)"
        else
            for key, reason in pairs(entries) do
                if type(key) ~= "string" or not listed[key] then
                    bad[#bad + 1] = file .. ": " .. tostring(key) .. " (names nothing listed)"
                elseif type(reason) ~= "string" or not string.find(reason, "%S") then
                    bad[#bad + 1] = file .. ": " .. key .. " (gives no reason)"
                else
                    unbound[key] = true
                end
            end
        end
    end
    if #bad > 0 then
        table.sort(bad)
        error(string.format("Bad unbound entries (%d): %s", #bad, table.concat(bad, ", ")), 0)
    end

    -- Every member a class has: its own and those of its listed bases, each with the classes
    -- whose unbound entry would cover it (the class itself and the base that declares it).
    local function collectMembers(class, into, seen)
        if seen[class.name] then
            return
        end
        seen[class.name] = true
        for _, member in ipairs(class.members or {}) do
            into[member] = into[member] or {}
            table.insert(into[member], class.name)
        end
        for _, base in ipairs(class.bases or {}) do
            if byName[base] then
                collectMembers(byName[base], into, seen)
            end
        end
    end

    local missing = {}
    local function excused(names, member)
        for _, name in ipairs(names) do
            if unbound[name .. "." .. member] then
                return true
            end
        end
        return false
    end

    for _, class in ipairs(classes) do
        if not unbound[class.name] then
            local classTable = lookup(class.name)
            if type(classTable) ~= "table" then
                missing[#missing + 1] = class.name
            else
                local members = {}
                collectMembers(class, members, {})
                local metatable = rawget(classTable, "__metatable")
                for _, member in ipairs(sortedKeys(members)) do
                    local owners = members[member]
                    table.insert(owners, 1, class.name)
                    local found = type(metatable) == "table" and rawget(metatable, member)
                    if type(found) ~= "function" and not excused(owners, member) then
                        missing[#missing + 1] = class.name .. "." .. member
                    end
                end
                for _, static in ipairs(class.statics or {}) do
                    local name = class.name .. "." .. static
                    if rawget(classTable, static) == nil and not unbound[name] then
                        missing[#missing + 1] = name
                    end
                end
            end
        end
    end

    for _, enumeration in ipairs(enumerations) do
        if not unbound[enumeration.name] then
            local scope = string.match(enumeration.name, "^(.*)%.[^.]+$")
            local holder = lookup(scope)
            local absent = {}
            for _, value in ipairs(enumeration.values) do
                local name = enumeration.name .. "." .. value
                if (type(holder) ~= "table" or rawget(holder, value) ~= value) and not unbound[name] then
                    absent[#absent + 1] = name
                end
            end
            if #absent == #enumeration.values and #absent > 0 then
                missing[#missing + 1] = enumeration.name
            else
                for _, name in ipairs(absent) do
                    missing[#missing + 1] = name
                end
            end
        end
    end

    if #missing > 0 then
        error(string.format("Not reachable from scripts (%d): %s", #missing, table.concat(missing, ", ")), 0)
    end
    return true
end
