#include "mirror_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <string>

#include "base/framework_exceptions.h"
#include "base/path_helpers.h"

namespace zv {
namespace {

// Bytes gathered before they are handed to the system.
constexpr std::size_t kBufferSize = 64 * 1024;

// The longest "<pid>-<counter>-<ticks>" a temporary's name ends in: two 32-bit numbers of up to
// ten digits and six digits of ticks.
constexpr std::size_t kLongestTemporarySuffix = 10 + 1 + 10 + 1 + 6;

// The longest file name the folder of path takes.
std::size_t NameLimit(const std::string& path) {
    const long limit = ::pathconf(FolderOf(path).c_str(), _PC_NAME_MAX);
    return limit > 0 ? static_cast<std::size_t>(limit) : std::size_t{NAME_MAX};
}

// Temporary files of path are named ".<leaf>.~<pid>-<counter>-<ticks>" in its folder, the leaf
// cut short where the whole name would pass the folder's name limit, so that any name the
// system allows can be written.
std::string TemporaryPrefix(const std::string& path) {
    std::string leaf = LeafOf(path);
    const std::size_t limit = NameLimit(path);
    const std::size_t room = limit > kLongestTemporarySuffix + 3 + 1
                                 ? limit - kLongestTemporarySuffix - 3
                                 : std::size_t{1};
    if (leaf.size() > room) {
        std::size_t cut = room;
        // Never in the middle of a UTF-8 character.
        while (cut > 0 && (static_cast<unsigned char>(leaf[cut]) & 0xC0) == 0x80) {
            --cut;
        }
        leaf.resize(cut);
    }
    return "." + leaf + ".~";
}

std::string InFolder(const std::string& folder, const std::string& leaf) {
    return (folder == "/" ? "/" : folder + "/") + leaf;
}

// Removes the temporary files of path that a writer killed mid-save left behind: those whose
// writing process no longer runs. A live writer's file (another save of the same job in progress)
// stays.
void RemoveStaleTemporaries(const std::string& path) {
    const std::string folder = FolderOf(path);
    const std::string prefix = TemporaryPrefix(path);
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) {
        return;
    }
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) {
            continue;
        }
        const char* digits = name.c_str() + prefix.size();
        char* end = nullptr;
        const long pid = std::strtol(digits, &end, 10);
        if (end == digits || *end != '-' || pid <= 0 || pid > INT_MAX) {
            continue;
        }
        if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) {
            ::unlink(InFolder(folder, name).c_str());
        }
    }
    ::closedir(dir);
}

// Creates a new, exclusive file beside path; returns its descriptor or -1 with errno set.
int CreateTemporary(const std::string& path, std::string& tempPath) {
    static std::atomic<unsigned> counter{0};
    const std::string stem = InFolder(FolderOf(path), TemporaryPrefix(path));
    for (int attempt = 0; attempt < 100; ++attempt) {
        const auto ticks = static_cast<unsigned long long>(
            std::chrono::steady_clock::now().time_since_epoch().count());
        const std::string candidate = stem + std::to_string(::getpid()) + "-" +
                                      std::to_string(counter++) + "-" +
                                      std::to_string(ticks % 1000000);
        const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            tempPath = candidate;
            return fd;
        }
        if (errno != EEXIST) {
            return -1;
        }
    }
    errno = EEXIST;
    return -1;
}

void SyncFolder(const std::string& path) {
    const int fd = ::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        // The rename is already visible; this only hurries it to disk.
        (void)::fsync(fd);
        ::close(fd);
    }
}

}  // namespace

CMirrorFile::~CMirrorFile() {
    Abort();
}

void CMirrorFile::Open(const std::string& path, Mode mode) {
    Abort();
    m_strPath = path;
    m_mode = mode;
    if (mode == Mode::read) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            throw CFileException(errno, path);
        }
        struct stat status {};
        if (::fstat(fd, &status) != 0 || S_ISDIR(status.st_mode)) {
            const int error = S_ISDIR(status.st_mode) ? EISDIR : errno;
            ::close(fd);
            throw CFileException(error, path);
        }
        m_fd = fd;
        return;
    }

    // A link is followed: the file it leads to is replaced and the link stays a link.
    struct stat status {};
    bool exists = ::lstat(path.c_str(), &status) == 0;
    if (exists && S_ISLNK(status.st_mode)) {
        char* resolved = ::realpath(path.c_str(), nullptr);
        if (resolved == nullptr) {
            throw CFileException(errno, path);
        }
        m_strTarget = resolved;
        std::free(resolved);
        exists = ::stat(m_strTarget.c_str(), &status) == 0;
    } else {
        m_strTarget = path;
    }
    // Fail now, as opening the target itself would, when the target cannot be written. Only a
    // regular file can be replaced whole: a device or a FIFO would be swapped for a file, or
    // written to without a check that it holds what was written.
    if (exists) {
        if (S_ISDIR(status.st_mode)) {
            throw CFileException(EISDIR, path);
        }
        if (!S_ISREG(status.st_mode)) {
            throw CFileException(CFileException::notRegularFile, 0, path);
        }
        const int probe = ::open(m_strTarget.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (probe < 0) {
            throw CFileException(errno, path);
        }
        ::close(probe);
    }
    RemoveStaleTemporaries(m_strTarget);
    const int fd = CreateTemporary(m_strTarget, m_strTempPath);
    if (fd < 0) {
        throw CFileException(errno, path);
    }
    m_fd = fd;
    if (exists) {
        // The new version keeps the permissions of the one it replaces.
        (void)::fchmod(fd, status.st_mode & 07777);
    }
}

std::string CMirrorFile::ReadAll() {
    std::string content;
    struct stat status {};
    if (::fstat(m_fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_size > 0) {
        content.reserve(static_cast<std::size_t>(status.st_size));
    }
    char chunk[64 * 1024];
    for (;;) {
        const ssize_t got = ::read(m_fd, chunk, sizeof chunk);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            Fail(errno);
        }
        if (got == 0) {
            return content;
        }
        content.append(chunk, static_cast<std::size_t>(got));
    }
}

void CMirrorFile::Write(std::string_view data) {
    if (m_buffer.size() + data.size() > kBufferSize) {
        FlushBuffer();
    }
    if (data.size() > kBufferSize) {
        m_buffer.assign(data);
        FlushBuffer();
        return;
    }
    m_buffer.append(data);
}

void CMirrorFile::FlushBuffer() {
    std::size_t done = 0;
    while (done < m_buffer.size()) {
        const ssize_t put = ::write(m_fd, m_buffer.data() + done, m_buffer.size() - done);
        if (put < 0) {
            if (errno == EINTR) {
                continue;
            }
            Fail(errno);
        }
        done += static_cast<std::size_t>(put);
    }
    m_buffer.clear();
}

void CMirrorFile::Close() {
    if (m_fd < 0) {
        return;
    }
    if (m_mode == Mode::read) {
        ::close(m_fd);
        m_fd = -1;
        return;
    }
    FlushBuffer();
    if (!m_bSyncLater && ::fsync(m_fd) != 0) {
        Fail(errno);
    }
    const int fd = m_fd;
    m_fd = -1;
    if (::close(fd) != 0 || ::rename(m_strTempPath.c_str(), m_strTarget.c_str()) != 0) {
        const int error = errno;
        ::unlink(m_strTempPath.c_str());
        m_strTempPath.clear();
        throw CFileException(error, m_strPath);
    }
    m_strTempPath.clear();
    if (!m_bSyncLater) {
        SyncFolder(m_strTarget);
    }
}

void CMirrorFile::Abort() noexcept {
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (!m_strTempPath.empty()) {
        ::unlink(m_strTempPath.c_str());
        m_strTempPath.clear();
    }
    m_buffer.clear();
}

void CMirrorFile::Fail(int osError) {
    Abort();
    throw CFileException(osError, m_strPath);
}

}  // namespace zv
