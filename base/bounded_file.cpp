/*
 * Reads a whole file into a string, refusing anything that is not a regular file or is over a byte
 * cap, and reports each failure as an error kind plus errno instead of throwing. ReadRegularFile
 * opens the path and checks type and size with fstat on the open descriptor. It then reads in 64
 * KiB chunks, checking the cap again on each chunk. CDescriptor closes the descriptor on every
 * return path, and Reason turns the stored error into words.
 */
#include "bounded_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>

namespace zv {
namespace {

// Owns one descriptor and closes it when it leaves scope; a negative value from a failed open is
// never closed. Copying is deleted so the close happens once.
class CDescriptor {
public:
    explicit CDescriptor(int fd) : m_fd(fd) {}
    ~CDescriptor() {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
    CDescriptor(const CDescriptor&) = delete;
    CDescriptor& operator=(const CDescriptor&) = delete;
    int Get() const { return m_fd; }

private:
    int m_fd;
};

// Whole mebibytes print as MB and anything else in bytes: 67108864 gives "64 MB", 1000000 gives
// "1000000 bytes".
std::string SizeText(std::size_t bytes) {
    constexpr std::size_t kMiB = 1024 * 1024;
    if (bytes >= kMiB && bytes % kMiB == 0) {
        return std::to_string(bytes / kMiB) + " MB";
    }
    return std::to_string(bytes) + " bytes";
}

}  // namespace

// maxBytes is not kept in the result, so callers must pass the cap used for the read or the
// tooLarge text will not match it.
std::string CFileReadResult::Reason(std::size_t maxBytes) const {
    switch (m_error) {
        case EFileReadError::none:
            return {};
        case EFileReadError::open:
        case EFileReadError::read:
            return std::strerror(m_nErrno);
        case EFileReadError::notRegular:
            return "not a regular file";
        case EFileReadError::tooLarge:
            return "larger than " + SizeText(maxBytes);
        case EFileReadError::noMemory:
            return "not enough memory to read it";
    }
    return {};
}

CFileReadResult ReadRegularFile(const std::string& path, std::size_t maxBytes, ELinks links) {
    CFileReadResult result;
    // Non-blocking, so that opening a FIFO with no writer returns at once instead of waiting.
    const int noFollow = links == ELinks::refuse ? O_NOFOLLOW : 0;
    CDescriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY | noFollow));
    if (fd.Get() < 0) {
        // With ELinks::refuse, O_NOFOLLOW makes a final symbolic link fail with ELOOP, which is
        // reported as notRegular and keeps no errno.
        if (errno == ELOOP && links == ELinks::refuse) {
            result.m_error = EFileReadError::notRegular;
            return result;
        }
        result.m_error = EFileReadError::open;
        result.m_nErrno = errno;
        return result;
    }
    struct stat info {};
    // fstat on the descriptor checks the very file that was opened, not whatever the path names by
    // then.
    if (::fstat(fd.Get(), &info) != 0) {
        result.m_error = EFileReadError::read;
        result.m_nErrno = errno;
        return result;
    }
    if (!S_ISREG(info.st_mode)) {
        result.m_error = EFileReadError::notRegular;
        return result;
    }
    if (info.st_size < 0 || static_cast<unsigned long long>(info.st_size) > maxBytes) {
        result.m_error = EFileReadError::tooLarge;
        return result;
    }
    try {
        result.m_strText.reserve(static_cast<std::size_t>(info.st_size));
        // The file may grow while it is read: the cap holds for what is read, not for the size
        // seen at the start.
        char buffer[64 * 1024];
        for (;;) {
            const ssize_t got = ::read(fd.Get(), buffer, sizeof buffer);
            if (got < 0) {
                if (errno == EINTR) {
                    continue;
                }
                result.m_error = EFileReadError::read;
                result.m_nErrno = errno;
                result.m_strText.clear();
                return result;
            }
            if (got == 0) {
                break;
            }
            // Checked before appending, so the text never passes maxBytes: with a cap of 100 and
            // 80 bytes held, a 30-byte chunk gives tooLarge.
            if (result.m_strText.size() + static_cast<std::size_t>(got) > maxBytes) {
                result.m_error = EFileReadError::tooLarge;
                result.m_strText.clear();
                return result;
            }
            result.m_strText.append(buffer, static_cast<std::size_t>(got));
        }
    } catch (const std::bad_alloc&) {
        result.m_error = EFileReadError::noMemory;
        result.m_strText = std::string();
    }
    return result;
}

}  // namespace zv
