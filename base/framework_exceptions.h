// Exception classes for the failures the tester reports: thrown by value, caught by reference.
#pragma once

#include <exception>
#include <string>

namespace zv {

class CException : public std::exception {
public:
    // Copies at most maxLength - 1 characters of the message plus a terminating zero.
    // Sets *helpContext to 0 when asked for one. Returns false when there is no message.
    virtual bool GetErrorMessage(char* text, unsigned maxLength,
                                 unsigned* helpContext = nullptr) const;
    // The whole message as text.
    virtual std::string ErrorText() const = 0;
    const char* what() const noexcept override;

protected:
    static bool CopyMessage(const std::string& message, char* text, unsigned maxLength,
                            unsigned* helpContext);

private:
    mutable std::string m_what;
};

// An index or argument outside its allowed range.
class CInvalidArgException : public CException {
public:
    std::string ErrorText() const override;
};

// A file operation that failed, with the system error number and the file's path.
class CFileException : public CException {
public:
    enum Cause {
        none,
        genericException,
        fileNotFound,
        badPath,
        tooManyOpenFiles,
        accessDenied,
        invalidFile,
        removeCurrentDir,
        directoryFull,
        badSeek,
        hardIO,
        sharingViolation,
        lockViolation,
        diskFull,
        endOfFile,
        // Beyond the standard family: files handed over that are no job file at all.
        notRegularFile,  // a FIFO, a device, a socket
        tooLarge,        // larger than the cap of its kind
        noMemory,        // does not fit in memory
    };

    CFileException(int osError, std::string fileName);
    CFileException(Cause cause, int osError, std::string fileName);

    static Cause CauseFromErrno(int osError);
    std::string ErrorText() const override;

    Cause m_cause;
    int m_lOsError;
    std::string m_strFileName;
};

}  // namespace zv
