// The system's own calls.
#include <fcntl.h>
#include <unistd.h>

int open(const char* name, int flags, int mode);

void SystemCalls(const char* name, const char* other, int flags, int dir, char* pattern)
{
    int a = ::open(name, O_WRONLY | O_CREAT, 0600);  // writes: system open for writing
    int b = ::open(name,  // writes: system open for writing
                   O_RDWR, 0);  // writes: system open for writing
    int c = open(name, flags, 0600);  // writes: system open for writing
    int d = openat(dir, name, O_CREAT | O_EXCL, 0600);  // writes: system open for writing
    int e = creat(name, 0600);  // writes: system open for writing
    const int kept = O_TRUNC;  // writes: system open for writing
    int g = ::open64(name, flags);  // writes: system open for writing
    int h = ::open(name, O_RDONLY | O_CLOEXEC);
    int i = openat(dir, name, O_RDONLY | O_DIRECTORY);
    if (::open(name, O_RDONLY) < 0)
        return;

    int j = mkstemp(pattern);  // writes: temporary file
    int k = mkostemp(pattern, O_CLOEXEC);  // writes: temporary file
    FILE* l = tmpfile();  // writes: temporary file

    ::rename(name, other);  // writes: rename or link
    std::rename(name, other);  // writes: rename or link
    renameat(dir, name, dir, other);  // writes: rename or link
    ::link(name, other);  // writes: rename or link
    symlink(name, other);  // writes: rename or link
    ::truncate(name, 0);  // writes: truncation
    ftruncate(a, 0);  // writes: truncation
    ::unlink(name);
    ::close(a);
}
