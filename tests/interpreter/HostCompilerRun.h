// Builds and runs a C program with the host's C compiler, for the tests that
// hold the interpreter's output against the host's. The program has `out`
// for printf.
#ifndef TVK_TESTS_INTERPRETER_HOSTCOMPILERRUN_H
#define TVK_TESTS_INTERPRETER_HOSTCOMPILERRUN_H

#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

// Runs a program defining `program` (or, given a main, the whole program)
// built by the host's C compiler.
inline std::string run_with_host_compiler(const std::string& program, std::string* error,
                                          const char* main_text = "int main(void) { program(); return 0; }\n") {
    char dir[] = "/tmp/tvk_host_XXXXXX";
    if (!mkdtemp(dir)) {
        *error = "no temporary directory";
        return "";
    }
    std::string base = dir;
    FILE* file = fopen((base + "/p.c").c_str(), "w");
    if (!file) {
        *error = "cannot write the program";
        return "";
    }
    fputs("#include <stdio.h>\n#define out printf\n", file);
    fputs(program.c_str(), file);
    fputs("\n", file);
    fputs(main_text, file);
    fclose(file);
    std::string command = "cc -w -o " + base + "/p " + base + "/p.c 2>&1 && " + base + "/p";
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe) {
        char buffer[512];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
            output.append(buffer, n);
        if (pclose(pipe) != 0)
            *error = "host compile or run failed: " + output;
    }
    if (system(("rm -rf " + base).c_str()) != 0)
        *error = "cleanup failed";
    return output;
}

#endif
