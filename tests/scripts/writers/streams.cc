// The standard library's file streams and C files.
#include <cstdio>
#include <fstream>
#include <memory>

void Streams(const char* name, const char* mode, int fd, std::ifstream& in)
{
    std::ofstream out(name);  // writes: stream file
    std::fstream both(name);  // writes: stream file
    std::wofstream wide(name);  // writes: stream file
    std::basic_ofstream<char> basic(name);  // writes: stream file
    auto made = std::make_unique<std::ofstream>(name);  // writes: stream file
    std::filebuf buffer;  // writes: stream file
    buffer.open(name, std::ios::out | std::ios::trunc);  // writes: open for writing
    std::ifstream appended(name, std::ios_base::app);  // writes: open for writing
    std::ifstream reading(name);
    // A single argument that is not a text may be a mode kept in a variable.
    in.open(name);  // writes: open for writing
    in.open(name, std::ios::in | std::ios::binary);

    FILE* a = fopen(name, "wb");  // writes: C file for writing
    FILE* b = std::fopen(name, mode);  // writes: C file for writing
    FILE* c = fopen(name, "r+");  // writes: C file for writing
    freopen(name, "a", stdout);  // writes: C file for writing
    FILE* d = fdopen(fd, "w");  // writes: C file for writing
    FILE* e = fopen64(name, "a+");  // writes: C file for writing
    FILE* g = fopen(  // writes: C file for writing
        name,
        "w");
    FILE* r = fopen(name, "rb");
    FILE* s = std::fopen(name, "r");
    FILE* t = fdopen(fd, "re");
}

void Handed(std::ofstream& out, std::fstream* both);
class std_ofstream_like;
