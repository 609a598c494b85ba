#pragma once

#include "foundation/Logger.h"

#include <string>
#include <vector>

namespace tessera
{
namespace test
{

/**
 * Records everything logged at one level while it lives, in place of printing it, so a test
 * can check what was reported. Destruction gives the level back to whatever took it before:
 * an enclosing capture, a script function, or the default sink.
 *
 *     LogCapture warnings;                       // Logger::LEVEL_WARN
 *     Curve::create(0, 1);
 *     EXPECT_NE(warnings.text().find("tessera::Curve::create -- "), std::string::npos);
 */
class LogCapture
{
public:
    explicit LogCapture(Logger::Level level = Logger::LEVEL_WARN);
    ~LogCapture();

    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    /** Every log call's text joined: each report reads "<function> -- <message>\n". */
    const std::string& text() const { return _text; }

    /** Each log call's text on its own, in order: a report is three of them. */
    const std::vector<std::string>& calls() const { return _calls; }

    void clear();

private:
    static void capture(Logger::Level level, const char* message);

    Logger::Level _level;
    LogCapture* _enclosing;
    std::string _scriptFunction;
    std::string _text;
    std::vector<std::string> _calls;
};

} // namespace test
} // namespace tessera
