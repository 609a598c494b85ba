// Frame rate, draw calls and memory of race 1 as the player plays it: a 1024 x 768 window, the Up
// arrow held, frames run on the real clock for a number of seconds after the countdown.
// Usage: bench_race_framerate [--floor | --shader-floor] [seconds] (default 20). With --floor the
// same window and GL context only clear and swap frames: the memory any program drawing there
// holds, against which the race's own share is read. With --shader-floor they also draw one
// triangle through one trivial shader program: the software renderer starts its shader compiler
// for the first program any drawing program makes, and that start is read apart from the race. The resource folder is
// the source tree's res/, linked into a temporary folder; TESSERA_SOURCE_DIR names the source tree.

#include "LevelBase.h"
#include "MainGame.h"

#include "core/FileSystem.h"
#include "core/Keyboard.h"
#include "platform/Platform.h"
#include "platform/PlatformInternal.h"

#include <GL/glew.h>
#include <malloc.h>
#include <unistd.h>

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

using namespace tessera;

namespace
{

constexpr int WIDTH = 1024;
constexpr int HEIGHT = 768;

/** Hands the window's waiting messages to the engine, as the message pump does between frames. */
bool pumpMessages()
{
    native::Message message;
    while (native::peekMessage(message, true))
    {
        native::translateMessage(message);
        native::dispatchMessage(message);
        if (message.type == native::MSG_QUIT)
            return false;
    }
    return true;
}

/** One frame as the message pump runs it. */
bool runFrame(MainGame& game)
{
    if (!pumpMessages())
        return false;
    game.frame();
    Platform::swapBuffers();
    return true;
}

/** The pages the process holds in memory now, in MiB. */
double residentMiB()
{
    std::ifstream statm("/proc/self/statm");
    long pages = 0;
    long resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

/** A field of /proc/self/smaps_rollup in MiB, or a negative value when the kernel has none. */
double rollupMiB(const std::string& field)
{
    std::ifstream rollup("/proc/self/smaps_rollup");
    std::string line;
    // The first line names the address range the figures sum over.
    std::getline(rollup, line);
    const std::string key = field + ":";
    while (std::getline(rollup, line))
    {
        if (line.compare(0, key.size(), key) == 0)
            return std::atof(line.c_str() + key.size()) / 1024.0;
    }
    return -1.0;
}

/** Resident memory split the ways that say who holds it: pages of the program's own (anonymous:
 *  heap, stacks, the libraries' buffers) against pages of mapped files (the code of the program
 *  and its libraries), and the proportional share, which counts a page shared with other
 *  processes in part. */
void printMemory()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const double resident = residentMiB();
    std::printf("resident memory: %.1f MiB\n", resident);
    const double anonymous = rollupMiB("Anonymous");
    const double proportional = rollupMiB("Pss");
    if (anonymous >= 0.0)
    {
        std::printf("anonymous resident: %.1f MiB\n", anonymous);
        std::printf("file-backed resident: %.1f MiB\n", rollupMiB("Rss") - anonymous);
    }
    if (proportional >= 0.0)
        std::printf("proportional resident: %.1f MiB\n", proportional);
    // The bytes of live allocations in the allocator's heaps (blocks mapped apart, such as the
    // song or the driver's textures, are in the anonymous figure as far as they are touched).
    // Resident heap pages move by a megabyte from run to run with where a frame's short-lived
    // driver blocks land in the heap's free space; this figure moves far less.
    std::printf("heap in use: %.2f MiB\n", static_cast<double>(mallinfo2().uordblks) / (1024.0 * 1024.0));
    std::printf("peak memory: %.1f MiB\n", static_cast<double>(usage.ru_maxrss) / 1024.0);
}

double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

/** Frames over wall time, and the processor time of all threads per frame: on a shared machine the
 *  latter moves far less with the load of other programs. */
void printRate(long frames, double took, double cpu)
{
    std::printf("frames: %ld in %.2f s\n", frames, took);
    std::printf("frames per second: %.1f\n", took > 0.0 ? static_cast<double>(frames) / took : 0.0);
    std::printf("processor time per frame: %.2f ms\n", frames > 0 ? cpu * 1000.0 / static_cast<double>(frames) : 0.0);
}

/**
 * Clears and swaps frames for the given seconds, drawing `triangles` triangles of whatever vertex
 * array and program are bound: the floor under the race.
 */
void runFloor(double seconds, GLsizei triangles = 0)
{
    Game::setVsync(false);
    long frames = 0;
    const double cpuStart = cpuSeconds();
    const double start = Game::getAbsoluteTime();
    while (Game::getAbsoluteTime() - start < seconds * 1000.0 && pumpMessages())
    {
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        glClearDepth(1.0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        if (triangles > 0)
            glDrawArrays(GL_TRIANGLES, 0, 3 * triangles);
        Platform::swapBuffers();
        ++frames;
    }
    printRate(frames, (Game::getAbsoluteTime() - start) / 1000.0, cpuSeconds() - cpuStart);
    printMemory();
}

GLuint compileShader(GLenum type, const char* source)
{
    const GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    return shader;
}

/** Draws one triangle a frame through one trivial program: the floor with a shader compiled. */
void runShaderFloor(double seconds)
{
    const GLuint program = glCreateProgram();
    const GLuint vertex =
        compileShader(GL_VERTEX_SHADER, "#version 140\n"
                                        "in vec2 a_position;\n"
                                        "void main() { gl_Position = vec4(a_position, 0.0, 1.0); }\n");
    const GLuint fragment = compileShader(GL_FRAGMENT_SHADER, "#version 140\n"
                                                              "out vec4 colour;\n"
                                                              "void main() { colour = vec4(1.0, 0.5, 0.0, 1.0); }\n");
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    glBindAttribLocation(program, 0, "a_position");
    glLinkProgram(program);
    const float corners[] = {-0.5f, -0.5f, 0.5f, -0.5f, 0.0f, 0.5f};
    GLuint array = 0;
    GLuint buffer = 0;
    glGenVertexArrays(1, &array);
    glBindVertexArray(array);
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBufferData(GL_ARRAY_BUFFER, sizeof(corners), corners, GL_STATIC_DRAW);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    glEnableVertexAttribArray(0);
    glUseProgram(program);

    runFloor(seconds, 1);

    glUseProgram(0);
    glBindVertexArray(0);
    glDeleteBuffers(1, &buffer);
    glDeleteVertexArrays(1, &array);
    glDeleteProgram(program);
    glDeleteShader(vertex);
    glDeleteShader(fragment);
}

} // namespace

int main(int argc, char** argv)
{
    const bool floor = argc > 1 && std::strcmp(argv[1], "--floor") == 0;
    const bool shaderFloor = argc > 1 && std::strcmp(argv[1], "--shader-floor") == 0;
    const int secondsArg = floor || shaderFloor ? 2 : 1;
    const double seconds = argc > secondsArg ? std::atof(argv[secondsArg]) : 20.0;
    if (!(seconds > 0.0))
    {
        std::fprintf(stderr, "usage: %s [--floor | --shader-floor] [seconds > 0]\n", argv[0]);
        return 2;
    }
    const char* source = std::getenv("TESSERA_SOURCE_DIR");
    if (!source)
    {
        std::fprintf(stderr, "TESSERA_SOURCE_DIR must name the source tree\n");
        return 2;
    }

    std::string pattern = (std::filesystem::temp_directory_path() / "tessera-racebench-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
    {
        std::fprintf(stderr, "cannot make a temporary folder from %s\n", pattern.c_str());
        return 1;
    }
    const std::filesystem::path folder = pattern;
    std::filesystem::create_directory_symlink(std::filesystem::path(source) / "res", folder / "res");
    FileSystem::setResourcePath((folder.string() + "/").c_str());

    int status = 0;
    {
        if (!native::hasDisplay())
        {
            std::fprintf(stderr, "the benchmark needs an X display\n");
            status = 1;
        }
        else
        {
            native::connect();
            native::registerClass("tessera", windowProcedure);
            WindowParameters parameters;
            parameters.rect = {0, 0, WIDTH, HEIGHT};
            parameters.title = "skidder race benchmark";
            if (!initializeGL(&parameters))
            {
                std::fprintf(stderr, "initializeGL failed\n");
                status = 1;
            }
        }
        if (status == 0 && floor)
        {
            native::showWindow(platformState().window);
            runFloor(seconds);
        }
        else if (status == 0 && shaderFloor)
        {
            native::showWindow(platformState().window);
            runShaderFloor(seconds);
        }
        else if (status == 0)
        {
            native::showWindow(platformState().window);
            MainGame game;
            if (game.run() != 0)
            {
                std::fprintf(stderr, "the game did not start\n");
                status = 1;
            }
            else
            {
                // The first frame initialises the game and shows the menu; the race replaces it.
                runFrame(game);
                // Frames are measured as fast as they run, not held to the display's refresh.
                Game::setVsync(false);
                game.switchToState(MainGame::RACE);
                Platform::keyEventInternal(Keyboard::KEY_PRESS, Keyboard::KEY_UP_ARROW);
                bool running = true;
                for (LevelBase* race = LevelBase::current(&game); running && race && race->getCountdown() > 0;
                     race = LevelBase::current(&game))
                    running = runFrame(game);

                long frames = 0;
                unsigned long drawCalls = 0;
                const double cpuStart = cpuSeconds();
                const double start = Game::getAbsoluteTime();
                while (running && Game::getAbsoluteTime() - start < seconds * 1000.0)
                {
                    running = runFrame(game);
                    ++frames;
                    if (LevelBase* race = LevelBase::current(&game))
                        drawCalls += race->getDrawCalls();
                }
                const double took = (Game::getAbsoluteTime() - start) / 1000.0;
                const double cpu = cpuSeconds() - cpuStart;
                Platform::keyEventInternal(Keyboard::KEY_RELEASE, Keyboard::KEY_UP_ARROW);

                printRate(frames, took, cpu);
                std::printf("draw calls per frame: %.1f\n",
                            frames > 0 ? static_cast<double>(drawCalls) / static_cast<double>(frames) : 0.0);
                printMemory();
            }
            game.shutdown();
        }
    }

    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    return status;
}
