#include "support/LogCapture.h"

namespace tessera
{
namespace test
{
namespace
{

// The logger takes a plain function, so the capture it reaches is found through the level.
LogCapture* active[Logger::LEVEL_ERROR + 1] = {};

} // namespace

LogCapture::LogCapture(Logger::Level level)
    : _level(level), _enclosing(active[level]), _scriptFunction(Logger::getScriptFunction(level))
{
    active[level] = this;
    Logger::set(level, &LogCapture::capture);
}

LogCapture::~LogCapture()
{
    active[_level] = _enclosing;
    if (_enclosing)
        Logger::set(_level, &LogCapture::capture);
    else if (!_scriptFunction.empty())
        Logger::set(_level, _scriptFunction.c_str());
    else
        Logger::set(_level, static_cast<Logger::LogFunction>(nullptr));
}

void LogCapture::clear()
{
    _text.clear();
    _calls.clear();
}

void LogCapture::capture(Logger::Level level, const char* message)
{
    LogCapture* capture = active[level];
    capture->_text += message;
    capture->_calls.emplace_back(message);
}

} // namespace test
} // namespace tessera
