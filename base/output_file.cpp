#include "output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "framework_exceptions.h"
#include "string_table.h"

namespace zv {

std::string OutputRefusal(const std::string& path, const std::vector<CProtectedFile>& inputs) {
    struct stat target {};
    if (::stat(path.c_str(), &target) != 0) {
        // A path that leads nowhere yet is a new file; any other failure would fail the write.
        return errno == ENOENT ? std::string() : CFileException(errno, path).ErrorText();
    }
    if (!S_ISREG(target.st_mode)) {
        return CFileException(CFileException::notRegularFile, 0, path).ErrorText();
    }
    for (const CProtectedFile& input : inputs) {
        struct stat read {};
        if (!input.m_strPath.empty() && ::stat(input.m_strPath.c_str(), &read) == 0 &&
            read.st_dev == target.st_dev && read.st_ino == target.st_ino) {
            return FormatString(kIdsOutputIsInput, path) + " " + input.m_strWhat + "; " +
                   LoadString(kIdsChooseAnotherName);
        }
    }
    return {};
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
