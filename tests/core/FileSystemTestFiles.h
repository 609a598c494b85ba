#pragma once

// Tests that read files: a private temporary folder that is the resource path while a test
// runs, and the warnings the engine logs meanwhile.

#include "support/LogCapture.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <string>

namespace tessera
{
namespace test
{

class TempFolderTest : public ::testing::Test
{
protected:
    /** Writes a file below the folder and returns its name relative to the resource path. */
    std::string write(const std::string& name, const std::string& contents) { return _files.write(name, contents); }

    /** The folder, with a trailing separator: the resource path. */
    std::string folder() const { return _files.path() + "/"; }

    /** Every warning logged since the test began (or the last clear), the three parts of each report joined. */
    const std::string& warnings() const { return _warnings.text(); }
    void clearWarnings() { _warnings.clear(); }

private:
    // A death test's child, which ends without tearing down, works in its parent's folder,
    // so the parent's tear-down removes what it left.
    TempFolder _files{"core"};
    LogCapture _warnings;
};

} // namespace test
} // namespace tessera
