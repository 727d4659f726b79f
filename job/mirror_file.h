// A job file opened so that a save can never leave it half written: writing goes to a
// temporary file in the target's folder, which is flushed to disk and renamed over the target
// only by Close; Abort (or destruction while open) removes it and leaves the target untouched.
// A reader therefore always sees a complete old or complete new file.
#pragma once

#include <string>
#include <string_view>

namespace zv {

class CMirrorFile {
public:
    enum class Mode { read, write };

    CMirrorFile() = default;
    ~CMirrorFile();
    CMirrorFile(const CMirrorFile&) = delete;
    CMirrorFile& operator=(const CMirrorFile&) = delete;

    // Throws CFileException (with the errno of the failure and path) when the file cannot be
    // opened: missing, a folder, no write access, folder missing, ... Writing follows a link to
    // the file it leads to, refuses anything but a regular file (a device, a FIFO), and first
    // removes the temporary files of the same target that a killed save left behind.
    void Open(const std::string& path, Mode mode);
    bool IsOpen() const { return m_fd >= 0; }
    const std::string& GetFilePath() const { return m_strPath; }

    // Write mode: the temporary file the new content goes to, for a writer that must open it by
    // name; whatever it writes there replaces the target at Close like Write's content.
    const std::string& GetTempPath() const { return m_strTempPath; }

    // Read mode: the whole content.
    std::string ReadAll();
    // Write mode: appends to the new content.
    void Write(std::string_view data);
    // Write mode: hands what was written so far to the temporary file.
    void Flush() { FlushBuffer(); }

    // Read mode: closes. Write mode: flushes to disk and replaces the target. Throws
    // CFileException on failure, after abandoning the new content.
    void Close();
    // Closes without replacing anything; the temporary file is removed. Never throws.
    void Abort() noexcept;

    // Write mode: Close replaces the target without first forcing the new content to disk, for
    // a writer of many files that forces them all at once (syncfs) before it records them as
    // written. A reader still sees the old or the new content, never a part.
    void SyncLater() { m_bSyncLater = true; }

private:
    void FlushBuffer();
    [[noreturn]] void Fail(int osError);

    int m_fd = -1;
    Mode m_mode = Mode::read;
    std::string m_strPath;
    std::string m_strTarget;  // the file replaced: path, or what the link at path leads to
    std::string m_strTempPath;
    std::string m_buffer;
    bool m_bSyncLater = false;
};

}  // namespace zv
