// The floor of any compiler on this machine: a static program that reads
// its source and writes two files beside it the way tarsel writes its
// object and debug files (a temporary file each, renamed over the old one).
// It computes nothing; bench/run times tarsel against it.
//
//     floor SOURCE OBJ_BYTES COD_BYTES
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

char g_buffer[1 << 20];

bool write_replacing(const std::string& name, size_t bytes) {
    std::string temporary = name + ".XXXXXX";
    int fd = mkstemp(temporary.data());
    if (fd < 0) return false;
    bool ok = write(fd, g_buffer, bytes) == static_cast<ssize_t>(bytes);
    ok = close(fd) == 0 && ok;
    return ok && rename(temporary.c_str(), name.c_str()) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) return 2;
    int fd = open(argv[1], O_RDONLY);
    if (fd < 0) return 1;
    ssize_t n;
    while ((n = read(fd, g_buffer, sizeof g_buffer)) > 0) {}
    close(fd);
    std::string base(argv[1]);
    base.resize(base.rfind('.'));
    size_t obj = strtoul(argv[2], nullptr, 10), cod = strtoul(argv[3], nullptr, 10);
    if (obj > sizeof g_buffer || cod > sizeof g_buffer) return 2;
    return write_replacing(base + ".floor.obj", obj) && write_replacing(base + ".floor.cod", cod) ? 0 : 1;
}
