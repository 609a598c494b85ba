-- Members of the math classes that scripts deliberately do not see, each with its reason.
--
-- Keys are "Class.member" with the class's Lua name, as listed in classes.lua; reachable.lua
-- skips them. Operators are not listed in classes.lua at all: Lua has no member form for them,
-- and every one has a named member doing the same (add, subtract, scale, multiply, negate).
-- Keeping it up to date: remove an entry once its member is bound; add one only with a reason.
return {
    ["Matrix.m"] = "the raw float[16] storage: scripts write whole matrices through set (16 numbers, "
        .. "a table or a matrix) and read them through the named getters and transforms",
    ["Plane.INTERSECTS_BACK"] = "a numeric constant; scripts compare intersects() results with -1",
    ["Plane.INTERSECTS_FRONT"] = "a numeric constant; scripts compare intersects() results with 1",
    ["Plane.INTERSECTS_INTERSECTING"] = "a numeric constant; scripts compare intersects() results with 0",
    ["Ray.INTERSECTS_NONE"] = "a numeric constant; scripts compare intersects() results with -1",
    ["Curve.MAX_POINT_COUNT"] = "the loader's limit on a curve's size; Curve.create refuses larger "
        .. "curves with a script error",
    ["Curve.MAX_VALUE_COUNT"] = "the loader's limit on a curve's values; Curve.create refuses larger "
        .. "curves with a script error",
}
