// Starting other programs (an argument vector, never a shell) and opening URLs with them.

#include "platform/native/NativeTestSeam.h"

#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace tessera
{
namespace native
{
namespace
{

std::vector<pid_t> children;

// Started programs are reaped once they end so that none stays a zombie.
void reapChildren()
{
    for (auto it = children.begin(); it != children.end();)
    {
        if (waitpid(*it, nullptr, WNOHANG) != 0)
            it = children.erase(it);
        else
            ++it;
    }
}

bool spawn(const std::vector<std::string>& arguments)
{
    if (overrides().spawn)
        return overrides().spawn(arguments);
    reapChildren();
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (argv.size() < 2 || posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return false;
    children.push_back(pid);
    return true;
}

} // namespace

bool openURL(const std::string& url)
{
    if (url.empty())
        return false;
    // The URL is one argument of the handler: nothing in it is read by a shell.
    return spawn({"xdg-open", url});
}

} // namespace native
} // namespace tessera
