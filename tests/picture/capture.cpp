// Runs a program with its standard output on a memfd, as test harnesses and
// sandboxes capture output, then copies what it wrote there to this
// program's standard output and exits as it did.
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>

int main(int argc, char** argv) {
    if (argc < 2) {
        static_cast<void>(std::fputs("usage: picture_capture program [argument...]\n", stderr));
        return 2;
    }
    const int memory = memfd_create("capture", 0);
    if (memory < 0) return 125;
    const pid_t child = fork();
    if (child < 0) return 125;
    if (child == 0) {
        dup2(memory, STDOUT_FILENO);
        close(memory);
        execvp(argv[1], argv + 1);
        _exit(127);
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child) return 125;
    std::array<char, 65536> buffer{};
    for (off_t at = 0;;) {
        const ssize_t got = pread(memory, buffer.data(), buffer.size(), at);
        if (got <= 0) break;
        if (write(STDOUT_FILENO, buffer.data(), static_cast<std::size_t>(got)) != got) return 125;
        at += got;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
