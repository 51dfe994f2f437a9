// A temporary folder tree for the folder-rule tests.
#pragma once

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

// Creates a unique folder under /tmp, fills it on request with folders, empty files and directory
// links, and deletes the whole tree on destruction.
class TempTree {
public:
    TempTree() {
        char pattern[] = "/tmp/tz_host_XXXXXX";
        // mkdtemp writes the chosen name over the X characters, so the pattern must be a writable
        // array.
        root_ = ::mkdtemp(pattern);
    }
    ~TempTree() { std::filesystem::remove_all(root_); }

    const std::string& root() const { return root_; }
    std::string folder(const std::string& relative) const {
        std::string path = root_ + "/" + relative;
        std::filesystem::create_directories(path);
        return path;
    }
    std::string file(const std::string& relative) const {
        std::string path = root_ + "/" + relative;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        int fd = ::open(path.c_str(), O_CREAT | O_WRONLY, 0644);
        ::close(fd);
        return path;
    }
    void link(const std::string& target, const std::string& relative) const {
        // Unlike folder and file, this creates no missing parents.
        std::filesystem::create_directory_symlink(target, root_ + "/" + relative);
    }

private:
    std::string root_;
};
