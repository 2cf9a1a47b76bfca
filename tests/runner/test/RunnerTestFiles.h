// Files the runner's process tests write programs into and read results from.
#ifndef TVK_TESTS_RUNNER_TEST_RUNNERTESTFILES_H
#define TVK_TESTS_RUNNER_TEST_RUNNERTESTFILES_H

#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

// The whole file, or nothing when it cannot be opened.
inline std::string read_text(const std::string& path) {
    std::string text;
    FILE* file = fopen(path.c_str(), "rb");
    if (!file)
        return text;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, file)) > 0)
        text.append(buffer, n);
    fclose(file);
    return text;
}

inline bool write_text(const std::string& path, const std::string& text) {
    FILE* file = fopen(path.c_str(), "wb");
    if (!file)
        return false;
    bool ok = fwrite(text.data(), 1, text.size(), file) == text.size();
    return fclose(file) == 0 && ok;
}

// A folder of its own under /tmp, removed with what it holds.
class TempDir {
public:
    TempDir() {
        char pattern[] = "/tmp/tvk_runner_XXXXXX";
        path_ = mkdtemp(pattern) ? pattern : "";
    }
    ~TempDir() {
        if (!path_.empty())
            (void)!system(("rm -rf " + path_).c_str());
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

#endif
