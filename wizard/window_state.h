// What the window remembers from one run of the program to the next: the jobs opened last
// (File > Open Recent) and where the window stood. It is kept apart from the settings, which the
// tester only reads, in the per-user state folder ($XDG_STATE_HOME/Tenvik/<application>.state).
#pragma once

#include <string>
#include <vector>

namespace zv {

class CWindowState {
public:
    // How many jobs Open Recent lists.
    static constexpr std::size_t kMaxRecentJobs = 8;

    // The state kept in the given file; nothing is read until Load.
    explicit CWindowState(std::string path);

    // Reads the file. A missing file is an empty state; one that cannot be read (not a regular
    // file, too large, unreadable) is an empty state too, and Error says why.
    void Load();
    // Writes the file safely (a complete old or new file, never half of one), creating its
    // folder. False when it could not be written; Error says why.
    bool Save();
    const std::string& Error() const { return m_strError; }
    const std::string& Path() const { return m_strPath; }

    // The recent jobs, the latest first.
    const std::vector<std::string>& RecentJobs() const { return m_recentJobs; }
    // Puts path first, dropping an older entry of it and the oldest beyond the limit.
    void AddRecentJob(const std::string& path);
    void RemoveRecentJob(const std::string& path);

    // The window's geometry as the window layer encodes it (plain text); empty when none.
    const std::string& Geometry() const { return m_strGeometry; }
    void SetGeometry(const std::string& geometry);

private:
    std::string m_strPath;
    std::string m_strError;
    std::vector<std::string> m_recentJobs;
    std::string m_strGeometry;
};

// The state file of the application: $XDG_STATE_HOME/Tenvik/<application>.state, with
// ~/.local/state standing in when XDG_STATE_HOME is unset or not an absolute path. Empty when
// neither that nor HOME is known.
std::string DefaultWindowStatePath(const std::string& application);

}  // namespace zv
