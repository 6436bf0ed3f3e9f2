// SaveLeftovers: what stood beside a SQLite save before an open that may give up. An open on
// a full disk (or one that finds the file locked) creates a -wal, a -shm, a lock file or an
// empty store and then cannot use them; RemoveNew takes away exactly those, once the
// connection that made them is closed, and never a store that holds bytes.
#pragma once

#include <filesystem>
#include <iterator>
#include <string>
#include <system_error>

class SaveLeftovers {
public:
    explicit SaveLeftovers(std::string path) : path(std::move(path)) {
        for (std::size_t i = 0; i < std::size(kSuffixes); ++i)
            existed[i] = Exists(this->path + kSuffixes[i]);
    }

    void RemoveNew() const {
        namespace fs = std::filesystem;
        for (std::size_t i = 0; i < std::size(kSuffixes); ++i) {
            if (existed[i]) continue;
            std::error_code ec;
            const std::string name = path + kSuffixes[i];
            if (kSuffixes[i][0] == '\0' && fs::file_size(name, ec) > 0) continue;
            fs::remove(name, ec);
        }
    }

    // Whether anything stands at p (a dangling link counts), without throwing.
    static bool Exists(const std::string& p) {
        std::error_code ec;
        return std::filesystem::symlink_status(p, ec).type() !=
                   std::filesystem::file_type::not_found &&
               !ec;
    }

private:
    static constexpr const char* kSuffixes[] = {"", "-wal", "-shm", "-journal", ".lock"};
    std::string path;
    bool existed[std::size(kSuffixes)] = {};
};
