#pragma once

#include "ScriptFixture.h"

#include "scene/Transform.h"
#include "support/SourceDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace tessera
{
namespace test
{

// What scripts reach of the engine, checked against the lists in tests/script/coverage/ (see the
// notes at the top of each file there), and a hostile sweep over everything bound.
class BindingCoverageTest : public ScriptFixture
{
protected:
    static std::string coverageDir() { return sourceDir() + "/tests/script/coverage"; }

    // The unbound/*.lua files as a Lua table constructor: { ["unbound/x.lua"] = dofile(...), ... }.
    static std::string unboundTables()
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(coverageDir() + "/unbound"))
            if (entry.path().extension() == ".lua")
                names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        std::string text = "{";
        for (const std::string& name : names)
            text += "[\"unbound/" + name + "\"] = dofile(dir .. \"/unbound/" + name + "\"),";
        return text + "}";
    }

    // Runs the reachability check on the given Lua expressions; the error text, empty when it passes.
    std::string check(const std::string& classes, const std::string& enumerations, const std::string& unbound)
    {
        return run(std::string("local dir = 'coverage'\n") + "local check = dofile(dir .. '/reachable.lua')\n" +
                   "check{ classes = " + classes + ", enumerations = " + enumerations + ", unbound = " + unbound +
                   " }");
    }

    void SetUp() override
    {
        ScriptFixture::SetUp();
        ASSERT_TRUE(std::filesystem::is_directory(coverageDir())) << coverageDir();
        // Scripts read files through the engine's resource path: the lists go there.
        for (const auto& entry : std::filesystem::recursive_directory_iterator(coverageDir()))
        {
            if (!entry.is_regular_file())
                continue;
            std::ifstream in(entry.path(), std::ios::binary);
            const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            writeFile("coverage/" + std::filesystem::relative(entry.path(), coverageDir()).string(), text);
        }
    }

    void TearDown() override
    {
        // The sweep suspends transform notices (Transform.suspendTransformChanged) without a
        // resume: the tests after it in this process must see changes told as they happen.
        while (Transform::isTransformChangedSuspended())
            Transform::resumeTransformChanged();
        ScriptFixture::TearDown();
    }
};

} // namespace test
} // namespace tessera
