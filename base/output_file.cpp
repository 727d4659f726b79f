#include "output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <optional>

#include "framework_exceptions.h"
#include "path_helpers.h"
#include "string_table.h"

namespace zv {
namespace {

// Where a file that does not exist yet would be made: the folder (by device and inode) and the
// name in it, at the end of any links that lead there.
struct CPlace {
    dev_t m_device = 0;
    ino_t m_inode = 0;
    std::string m_strLeaf;

    bool operator==(const CPlace&) const = default;
};

std::optional<CPlace> PlaceOf(const std::string& path) {
    std::string current = path;
    // As many links as the system itself follows before it gives up (ELOOP).
    for (int hop = 0; hop < 40; ++hop) {
        struct stat status {};
        if (::lstat(current.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) {
            break;
        }
        std::string target(PATH_MAX, '\0');
        const ssize_t size = ::readlink(current.c_str(), target.data(), target.size());
        if (size <= 0) {
            return std::nullopt;
        }
        target.resize(static_cast<std::size_t>(size));
        current = target.front() == '/' ? target : FolderOf(current) + "/" + target;
    }
    struct stat folder {};
    if (::stat(FolderOf(current).c_str(), &folder) != 0) {
        return std::nullopt;
    }
    return CPlace{folder.st_dev, folder.st_ino, LeafOf(current)};
}

std::string Refusal(const std::string& path, const CProtectedFile& input) {
    return FormatString(kIdsOutputIsInput, path) + " " + input.m_strWhat + "; " +
           LoadString(kIdsChooseAnotherName);
}

}  // namespace

std::string OutputRefusal(const std::string& path, const std::vector<CProtectedFile>& inputs) {
    struct stat target {};
    if (::stat(path.c_str(), &target) != 0) {
        // A path that leads nowhere yet is a new file; any other failure would fail the write.
        if (errno != ENOENT) {
            return CFileException(errno, path).ErrorText();
        }
        // A new file must not appear where the tester would take it for one of its own that
        // is absent now (a settings file, an archive's -wal, a board file yet to be written).
        const std::optional<CPlace> place = PlaceOf(path);
        for (const CProtectedFile& input : inputs) {
            struct stat read {};
            if (place && !input.m_strPath.empty() && ::stat(input.m_strPath.c_str(), &read) != 0 &&
                errno == ENOENT && PlaceOf(input.m_strPath) == place) {
                return Refusal(path, input);
            }
        }
        return {};
    }
    if (!S_ISREG(target.st_mode)) {
        return CFileException(CFileException::notRegularFile, 0, path).ErrorText();
    }
    for (const CProtectedFile& input : inputs) {
        struct stat read {};
        if (!input.m_strPath.empty() && ::stat(input.m_strPath.c_str(), &read) == 0 &&
            read.st_dev == target.st_dev && read.st_ino == target.st_ino) {
            return Refusal(path, input);
        }
    }
    return {};
}

bool SameFile(const std::string& a, const std::string& b) {
    struct stat first {};
    struct stat second {};
    const bool firstExists = ::stat(a.c_str(), &first) == 0;
    const bool secondExists = ::stat(b.c_str(), &second) == 0;
    if (firstExists && secondExists) {
        return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
    }
    if (firstExists || secondExists) {
        return false;
    }
    const std::optional<CPlace> place = PlaceOf(a);
    return place && place == PlaceOf(b);
}

std::vector<CProtectedFile> DatabaseFiles(const std::string& path, const std::string& what) {
    if (path.empty()) {
        return {};
    }
    // SQLite keeps the database's recent writes in the -wal file and its index in -shm: either
    // replaced loses or garbles the database.
    return {{path, what}, {path + "-wal", what}, {path + "-shm", what}};
}

std::FILE* OpenForAppend(const std::string& path) {
    // Non-blocking, so that a FIFO without a reader fails at once (ENXIO) instead of waiting.
    const int fd = ::open(path.c_str(),
                          O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd < 0) {
        const int error = errno;
        if (error == ENXIO) {
            throw CFileException(CFileException::notRegularFile, 0, path);
        }
        throw CFileException(error, path);
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        const int error = errno;
        ::close(fd);
        throw CFileException(error, path);
    }
    if (!S_ISREG(info.st_mode)) {
        ::close(fd);
        throw CFileException(CFileException::notRegularFile, 0, path);
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    std::FILE* file = ::fdopen(fd, "a");
    if (file == nullptr) {
        const int error = errno;
        ::close(fd);
        throw CFileException(error, path);
    }
    return file;
}

}  // namespace zv
