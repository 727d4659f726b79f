/*
 * Builds the messages of the exception classes. Each subclass makes its full text in ErrorText,
 * and the base class hands that text out through what() and through GetErrorMessage, which copies
 * it into a caller's fixed buffer. CFileException turns a system errno into a Cause and renders a
 * sentence for that cause with the file name put in for "%1".
 */
#include "framework_exceptions.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

namespace zv {

// *helpContext is zeroed even when nothing is copied. The message is cut to maxLength - 1 bytes to
// leave room for the zero: "Access denied" with maxLength 5 gives "Acce".
bool CException::CopyMessage(const std::string& message, char* text, unsigned maxLength,
                             unsigned* helpContext) {
    if (helpContext != nullptr) {
        *helpContext = 0;
    }
    if (text == nullptr || maxLength == 0) {
        return false;
    }
    const std::size_t length = std::min<std::size_t>(message.size(), maxLength - 1);
    std::memcpy(text, message.data(), length);
    text[length] = '\0';
    return true;
}

bool CException::GetErrorMessage(char* text, unsigned maxLength, unsigned* helpContext) const {
    return CopyMessage(ErrorText(), text, maxLength, helpContext);
}

// what() may not throw, yet building the text can, so a failure falls back to a fixed literal. The
// text is kept in m_what so the returned pointer stays valid until the next call or the object's
// end.
const char* CException::what() const noexcept {
    try {
        m_what = ErrorText();
    } catch (...) {
        return "exception";
    }
    return m_what.c_str();
}

std::string CInvalidArgException::ErrorText() const {
    return "Encountered an improper argument.";
}

// The cause comes from the errno: ENOENT becomes fileNotFound.
CFileException::CFileException(int osError, std::string fileName)
    : CFileException(CauseFromErrno(osError), osError, std::move(fileName)) {}

CFileException::CFileException(Cause cause, int osError, std::string fileName)
    : m_cause(cause), m_lOsError(osError), m_strFileName(std::move(fileName)) {}

// Several errnos share a cause, and unlisted ones become genericException. The causes
// removeCurrentDir, directoryFull, endOfFile, notRegularFile, tooLarge and noMemory never come
// from here and must be given to the three-argument constructor.
CFileException::Cause CFileException::CauseFromErrno(int osError) {
    switch (osError) {
        case 0:
            return none;
        case ENOENT:
            return fileNotFound;
        case ENOTDIR:
        case ENAMETOOLONG:
        case ELOOP:
            return badPath;
        case EMFILE:
        case ENFILE:
            return tooManyOpenFiles;
        case EACCES:
        case EPERM:
        case EROFS:
        case EISDIR:
            return accessDenied;
        case EBADF:
            return invalidFile;
        case ESPIPE:
            return badSeek;
        case EIO:
            return hardIO;
        case EBUSY:
        case ETXTBSY:
            return sharingViolation;
        case ENOLCK:
        case EDEADLK:
            return lockViolation;
        case ENOSPC:
        case EDQUOT:
        case EFBIG:
            return diskFull;
        default:
            return genericException;
    }
}

// Every pattern holds "%1" once, and it is replaced by the path, or by "an unnamed file" when the
// path is empty: fileNotFound with "/tmp/a.job" gives "/tmp/a.job was not found." The none cause
// reads like genericException.
std::string CFileException::ErrorText() const {
    const char* pattern = nullptr;
    switch (m_cause) {
        case fileNotFound:
            pattern = "%1 was not found.";
            break;
        case badPath:
            pattern = "%1 contains an incorrect path.";
            break;
        case tooManyOpenFiles:
            pattern = "Could not open %1 because there are too many open files.";
            break;
        case accessDenied:
            pattern = "Access to %1 was denied.";
            break;
        case invalidFile:
            pattern = "An incorrect file handle was associated with %1.";
            break;
        case removeCurrentDir:
            pattern = "Could not remove %1 because it is the current directory.";
            break;
        case directoryFull:
            pattern = "Could not create %1 because the directory is full.";
            break;
        case badSeek:
            pattern = "Seek failed on %1";
            break;
        case hardIO:
            pattern = "Encountered a hardware I/O error while accessing %1.";
            break;
        case sharingViolation:
            pattern = "Encountered a sharing violation while accessing %1.";
            break;
        case lockViolation:
            pattern = "Encountered a locking violation while accessing %1.";
            break;
        case diskFull:
            pattern = "Disk full while accessing %1.";
            break;
        case endOfFile:
            pattern = "Attempted to access %1 past its end.";
            break;
        case notRegularFile:
            pattern = "%1 is not a regular file.";
            break;
        case tooLarge:
            pattern = "%1 is too large to be read.";
            break;
        case noMemory:
            pattern = "There is not enough memory to read %1.";
            break;
        case none:
        case genericException:
            pattern = "An unexpected error occurred while accessing %1.";
            break;
    }
    std::string text = pattern;
    const std::size_t at = text.find("%1");
    const std::string name = m_strFileName.empty() ? std::string("an unnamed file") : m_strFileName;
    text.replace(at, 2, name);
    return text;
}

}  // namespace zv
