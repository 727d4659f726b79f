// Reading a file handed to the program by someone else (a job, a companion, a recording, a board
// file): it must not block (a FIFO, a device), must not be a folder or a device, and must not
// exhaust memory (/dev/zero, a huge file).
#pragma once

#include <cstddef>
#include <string>

namespace zv {

enum class EFileReadError {
    none,
    open,        // the file cannot be opened (errno tells why)
    notRegular,  // a folder, a FIFO, a device or a socket
    tooLarge,    // larger than the cap
    read,        // a read failed (errno tells why)
    noMemory,    // the contents do not fit in memory
};

struct CFileReadResult {
    EFileReadError m_error = EFileReadError::none;
    int m_nErrno = 0;       // for open and read
    std::string m_strText;  // the whole file when m_error is none

    bool Ok() const { return m_error == EFileReadError::none; }
    // Why the file could not be read, in words: "not a regular file", "larger than 64 MB", ...
    std::string Reason(std::size_t maxBytes) const;
};

enum class ELinks { follow, refuse };

// Reads the whole of a regular file of at most maxBytes bytes. Symbolic links are followed (what
// they lead to must be a regular file too), or with ELinks::refuse a link is not a regular file.
CFileReadResult ReadRegularFile(const std::string& path, std::size_t maxBytes,
                                ELinks links = ELinks::follow);

}  // namespace zv
