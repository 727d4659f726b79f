/*
 * Keeps this installation's tester id in the settings store so that testers starting together on a
 * new installation end up with one id. EnsureTesterId first checks what the store already holds,
 * using KeptProblem and TesterIdIn. Only when the store loaded cleanly and holds no id does it
 * create the settings folder, take an exclusive flock on that folder through CFolderLock, reload
 * the store and check again. It then writes a fresh id with WriteChanges. The lock is held until
 * the function returns, so the reload, the second check and the write all run while other testers
 * wait.
 */
#include "tester_id.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include "job/run_identity.h"
#include "settings_store.h"

namespace zv {
namespace {

// The section and key of the id, shared by KeptProblem and by the write in EnsureTesterId.
constexpr const char* kSection = "Archive";
constexpr const char* kKey = "Tester";

// Holds the settings folder locked against other testers making their id at the same moment;
// gives up after a while rather than wait for a tester that hangs.
class CFolderLock {
public:
    // Opens the folder itself with O_DIRECTORY and retries a non-blocking exclusive flock every 10
    // ms for about 5 seconds; an error other than a busy lock or an interruption, or the deadline
    // passing, records strerror and closes the descriptor.
    explicit CFolderLock(const std::string& folder)
        : m_nFd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (m_nFd >= 0 && ::flock(m_nFd, LOCK_EX | LOCK_NB) != 0) {
            if ((errno != EWOULDBLOCK && errno != EINTR) ||
                std::chrono::steady_clock::now() > deadline) {
                m_strProblem = std::strerror(errno);
                ::close(m_nFd);
                m_nFd = -1;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // A failed open reaches here with a negative descriptor and no problem yet; the loop never
        // called flock, so errno still holds the open's error.
        if (m_nFd < 0 && m_strProblem.empty()) {
            m_strProblem = std::strerror(errno);
        }
    }
    // Closing the descriptor drops the flock; copying is deleted so that only one object closes
    // it.
    ~CFolderLock() {
        if (m_nFd >= 0) {
            ::close(m_nFd);  // releases the lock
        }
    }
    CFolderLock(const CFolderLock&) = delete;
    CFolderLock& operator=(const CFolderLock&) = delete;

    const std::string& Problem() const { return m_strProblem; }

private:
    int m_nFd;
    std::string m_strProblem;
};

// Why the settings keep no usable id; empty when they keep one or none at all.
std::string KeptProblem(const CSettingsStore& settings) {
    if (!settings.LoadError().empty()) {
        return settings.LoadError() + " Runs name no tester.";
    }
    // An empty value is no problem: it means no id is kept yet, so EnsureTesterId may make one.
    const std::string kept = settings.GetProfileString(kSection, kKey, "");
    if (!kept.empty() && !IsRunId(kept)) {
        return "the tester id [Archive] Tester in " + settings.FileName().toStdString() +
               " is no UUID (\"" + kept + "\"); runs name no tester until it is one.";
    }
    return {};
}

}  // namespace

std::string EnsureTesterId(CSettingsStore& settings, std::string& problem) {
    // A load error or a non-UUID value returns before anything is written, so such a file or value
    // is left as it is.
    problem = KeptProblem(settings);
    std::string id = TesterIdIn(settings);
    if (!id.empty() || !problem.empty()) {
        return id;
    }
    const QString folder = QFileInfo(settings.FileName()).absolutePath();
    if (!QDir().mkpath(folder)) {
        problem = "the settings folder " + folder.toStdString() +
                  " could not be made, so no tester id is kept; runs name no tester.";
        return {};
    }
    // Held until return, so the reload, the second check and the write below all happen under the
    // lock.
    const CFolderLock lock(folder.toStdString());
    if (!lock.Problem().empty()) {
        problem = "the settings folder " + folder.toStdString() +
                  " could not be locked to keep the tester id (" + lock.Problem() +
                  "); runs name no tester.";
        return {};
    }
    // Another tester may have made it while this one waited.
    settings.Reload();
    // Checked again on the reloaded file: an id another tester wrote meanwhile is returned rather
    // than replaced, and a file that has become unreadable stops the write.
    problem = KeptProblem(settings);
    id = TesterIdIn(settings);
    if (!id.empty() || !problem.empty()) {
        return id;
    }
    id = NewRunId();
    std::string error;
    // WriteChanges keeps every other line of the file; when it fails, the new id is dropped and
    // the caller gets an empty id.
    if (!settings.WriteChanges({{kSection, kKey, id}}, error)) {
        problem = error + " Runs name no tester.";
        return {};
    }
    return id;
}

}  // namespace zv
