#include "tmx/TmxFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

/** Closes the descriptor on every way out. */
class FileDescriptor
{
public:
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    ~FileDescriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

// Stops early when the file turns out shorter than its size said; one byte more is asked
// for than expected so that a file that grew is caught too.
bool readExactly(int fd, std::string& text, size_t size)
{
    text.assign(size + 1, '\0');
    size_t done = 0;
    while (done < size + 1)
    {
        ssize_t n = ::read(fd, &text[done], size + 1 - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += static_cast<size_t>(n);
    }
    text.resize(done);
    return done == size;
}

} // namespace

TmxMap::Error TmxFile::read(const std::string& fileName, size_t maxSize, std::string& text)
{
    text.clear();
    // Non-blocking, so that a FIFO named as a map cannot hang the open; it is refused below.
    FileDescriptor file(::open(fileName.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    struct stat status;
    if (file.get() < 0 || ::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode))
        return TmxMap::ERROR_COULD_NOT_OPEN;
    if (status.st_size <= 0 || static_cast<unsigned long long>(status.st_size) > maxSize)
        return TmxMap::ERROR_INVALID_FILE_SIZE;
    if (!readExactly(file.get(), text, static_cast<size_t>(status.st_size)))
    {
        text.clear();
        return TmxMap::ERROR_COULD_NOT_READ;
    }
    return TmxMap::ERROR_NONE;
}

std::string TmxFile::folderOf(const std::string& fileName)
{
    size_t slash = fileName.rfind('/');
    if (slash == std::string::npos || slash == 0)
        return std::string();
    return fileName.substr(0, slash + 1);
}
