#pragma once

#include <cstddef>
#include <cstdio>

namespace tessera
{

/**
 * The engine's byte-stream interface. Whoever opens a stream owns it and deletes it.
 */
class Stream
{
public:
    virtual ~Stream() = default;

    virtual bool canRead() = 0;
    virtual bool canWrite() = 0;
    virtual bool canSeek() = 0;
    virtual void close() = 0;

    /** Reads up to `count` items of `size` bytes; returns the number of whole items read. */
    virtual size_t read(void* ptr, size_t size, size_t count) = 0;

    /** Reads at most `num` - 1 characters up to and including a line end; null at the end. */
    virtual char* readLine(char* str, int num) = 0;

    virtual size_t write(const void* ptr, size_t size, size_t count) = 0;
    virtual bool eof() = 0;
    virtual size_t length() = 0;
    virtual long int position() = 0;

    /** `origin` is SEEK_SET, SEEK_CUR or SEEK_END. */
    virtual bool seek(long int offset, int origin) = 0;
    virtual bool rewind() = 0;
};

/**
 * A stream over a C standard-I/O file. Reads go through the C library's buffer, so reading
 * byte by byte costs no system call per byte.
 */
class FileStream : public Stream
{
public:
    /** Opens `filePath` with the C mode string `mode`; null when the file cannot be opened. */
    static FileStream* create(const char* filePath, const char* mode);

    ~FileStream() override;

    bool canRead() override;
    bool canWrite() override;
    bool canSeek() override;
    void close() override;
    size_t read(void* ptr, size_t size, size_t count) override;
    char* readLine(char* str, int num) override;
    size_t write(const void* ptr, size_t size, size_t count) override;
    bool eof() override;
    size_t length() override;
    long int position() override;
    bool seek(long int offset, int origin) override;
    bool rewind() override;

    /** The open C file, null once closed (for callers that need its descriptor). */
    FILE* getFile() const { return _file; }

private:
    FileStream(FILE* file, bool canRead, bool canWrite);
    FileStream(const FileStream&) = delete;
    FileStream& operator=(const FileStream&) = delete;

    FILE* _file;
    bool _canRead;
    bool _canWrite;
};

} // namespace tessera
