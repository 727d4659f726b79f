/*
 * Drives one headless Chromium page over the DevTools protocol for the publishing tests. The
 * constructor starts the browser with its debugging pipe on descriptors 3 and 4, creates and
 * attaches a page session, and enables the domains whose events are watched. Call writes one
 * NUL-terminated JSON command and reads through Receive until the reply carrying its id arrives.
 * Receive hands each complete message to Handle, which queues replies and turns load and error
 * events into m_bLoaded and m_errors. m_strProblem is the shared failure state: once set, page
 * commands return empty objects.
 */
#include "chromium_page.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <chrono>
#include <cstring>

extern char** environ;

namespace zv::testing {
namespace {

// Fixed location of the browser; the constructor reports its absence in m_strProblem instead of
// failing.
constexpr const char* kChromium = "/usr/bin/chromium";
// Limit on one command's reply in Call and on the wait for a page load in Open: 30 seconds each.
constexpr int kDeadlineMs = 30000;

}  // namespace

CChromiumPage::CChromiumPage() {
    if (::access(kChromium, X_OK) != 0) {
        m_strProblem = std::string(kChromium) +
                       " is not installed; scripts/install-deps installs Debian's chromium";
        return;
    }
    int toBrowser[2];
    int fromBrowser[2];
    // O_CLOEXEC keeps the parent's pipe ends out of the child. The dup2 actions below give the
    // child copies on 3 and 4 without that flag, so those survive exec.
    if (::pipe2(toBrowser, O_CLOEXEC) != 0 || ::pipe2(fromBrowser, O_CLOEXEC) != 0) {
        m_strProblem = "no pipe to the browser";
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The browser reads its commands on descriptor 3 and answers on 4.
    posix_spawn_file_actions_adddup2(&actions, toBrowser[0], 3);
    posix_spawn_file_actions_adddup2(&actions, fromBrowser[1], 4);
    const int quiet = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    posix_spawn_file_actions_adddup2(&actions, quiet, 1);
    posix_spawn_file_actions_adddup2(&actions, quiet, 2);
    const std::string profile = "--user-data-dir=" + (m_profile / "profile").string();
    std::vector<std::string> arguments = {kChromium,
                                          "--headless",
                                          "--no-sandbox",
                                          "--disable-gpu",
                                          "--disable-quic",
                                          "--no-first-run",
                                          "--disable-background-networking",
                                          "--disable-component-update",
                                          "--disable-sync",
                                          "--disable-extensions",
                                          "--hide-scrollbars",
                                          "--font-render-hinting=none",
                                          "--remote-debugging-pipe",
                                          profile,
                                          "about:blank"};
    std::vector<char*> argv;
    for (std::string& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    // A home of its own: nothing of the person running the tests is read or written.
    std::vector<std::string> variables = {"HOME=" + m_profile.Path().string(),
                                          "XDG_CONFIG_HOME=" + (m_profile / "config").string(),
                                          "XDG_CACHE_HOME=" + (m_profile / "cache").string(),
                                          "LANG=C.UTF-8", "TZ=UTC"};
    // PATH is the only variable passed through from this process.
    if (const char* path = std::getenv("PATH")) {
        variables.push_back(std::string("PATH=") + path);
    }
    std::vector<char*> env;
    for (std::string& variable : variables) {
        env.push_back(variable.data());
    }
    env.push_back(nullptr);
    const int spawned = posix_spawn(&m_pid, kChromium, &actions, nullptr, argv.data(), env.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(quiet);
    ::close(toBrowser[0]);
    ::close(fromBrowser[1]);
    // The parent keeps only its own ends. Since the child's ends are closed here, a read on
    // m_nFromBrowser returns end of file once the browser exits.
    m_nToBrowser = toBrowser[1];
    m_nFromBrowser = fromBrowser[0];
    if (spawned != 0) {
        // A pid of -1 makes Call return empty objects at once and makes the destructor skip
        // waiting.
        m_pid = -1;
        m_strProblem = std::string("chromium did not start: ") + std::strerror(spawned);
        return;
    }
    // These are browser-level commands, so they pass false and carry no sessionId. flatten makes
    // the page session's messages travel on the same pipe, tagged with sessionId.
    const QJsonObject target =
        Call("Target.createTarget", QJsonObject{{"url", "about:blank"}}, false);
    const QJsonObject attached = Call(
        "Target.attachToTarget",
        QJsonObject{{"targetId", target["targetId"].toString()}, {"flatten", true}}, false);
    m_strSession = attached["sessionId"].toString().toStdString();
    // An empty session id means an earlier call failed or was refused; with the problem set, later
    // page commands do nothing.
    if (m_strSession.empty()) {
        m_strProblem = "chromium gave no page to drive";
        return;
    }
    // Enabling these domains makes the browser send the load, exception, console and log events
    // that Handle watches.
    for (const char* domain : {"Page.enable", "Runtime.enable", "Log.enable"}) {
        Call(domain, {});
    }
}

CChromiumPage::~CChromiumPage() {
    if (m_pid > 0) {
        // Browser.close is sent only when no problem was recorded; otherwise the process is just
        // waited for and, if needed, killed.
        if (m_strProblem.empty()) {
            QJsonDocument close(QJsonObject{{"id", m_nNextId++}, {"method", "Browser.close"}});
            const QByteArray bytes = close.toJson(QJsonDocument::Compact) + '\0';
            (void)::write(m_nToBrowser, bytes.constData(), static_cast<size_t>(bytes.size()));
        }
        int status = 0;
        // Polls up to 100 times at 50 ms intervals, 5 seconds in all, before SIGKILL and a
        // blocking wait that reaps the child.
        for (int waited = 0; waited < 100 && ::waitpid(m_pid, &status, WNOHANG) == 0; ++waited) {
            ::usleep(50000);
        }
        if (::waitpid(m_pid, &status, WNOHANG) == 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, &status, 0);
        }
    }
    for (const int fd : {m_nToBrowser, m_nFromBrowser}) {
        if (fd >= 0) {
            ::close(fd);
        }
    }
}

bool CChromiumPage::Receive(int timeoutMs) {
    for (;;) {
        // Messages are separated by a NUL byte. One complete message is handled per call, and any
        // bytes after it stay buffered for the next call.
        const std::size_t end = m_strBuffer.find('\0');
        if (end != std::string::npos) {
            const QJsonDocument message =
                QJsonDocument::fromJson(QByteArray::fromStdString(m_strBuffer.substr(0, end)));
            m_strBuffer.erase(0, end + 1);
            Handle(message.object());
            return true;
        }
        pollfd waiting{m_nFromBrowser, POLLIN, 0};
        // A timeout or poll error returns false without setting m_strProblem; Call and Open decide
        // what that means.
        if (::poll(&waiting, 1, timeoutMs) <= 0) {
            return false;
        }
        char chunk[65536];
        const ssize_t got = ::read(m_nFromBrowser, chunk, sizeof chunk);
        // Zero bytes means the browser closed its end; a read error is treated the same way.
        if (got <= 0) {
            m_strProblem = "chromium closed its pipe";
            return false;
        }
        m_strBuffer.append(chunk, static_cast<std::size_t>(got));
    }
}

void CChromiumPage::Handle(const QJsonObject& message) {
    // Only replies to commands carry an id, and they wait in m_replies until Call finds its own.
    // Everything else is an event.
    if (message.contains("id")) {
        m_replies.push_back(message);
        return;
    }
    const QString method = message["method"].toString();
    const QJsonObject params = message["params"].toObject();
    if (method == "Page.loadEventFired") {
        m_bLoaded = true;
    } else if (method == "Runtime.exceptionThrown") {
        m_errors.push_back("exception: " + QJsonDocument(params["exceptionDetails"].toObject())
                                               .toJson(QJsonDocument::Compact)
                                               .toStdString());
    } else if (method == "Runtime.consoleAPICalled" && params["type"].toString() == "error") {
        m_errors.push_back("console: " + QJsonDocument(params["args"].toArray())
                                             .toJson(QJsonDocument::Compact)
                                             .toStdString());
    } else if (method == "Log.entryAdded") {
        const QJsonObject entry = params["entry"].toObject();
        // Log entries count at warning level too, whereas console calls count only with type
        // error.
        if (entry["level"].toString() == "error" || entry["level"].toString() == "warning") {
            m_errors.push_back("log: " + entry["text"].toString().toStdString() + " " +
                               entry["url"].toString().toStdString());
        }
    }
}

QJsonObject CChromiumPage::Call(const std::string& method, const QJsonObject& params,
                                bool onPage) {
    // Browser-level calls (onPage false) still go out after a problem as long as the process
    // exists; page calls stop once anything has failed.
    if (m_pid <= 0 || (!m_strProblem.empty() && onPage)) {
        return {};
    }
    const int id = m_nNextId++;
    QJsonObject message{{"id", id}, {"method", QString::fromStdString(method)}, {"params", params}};
    if (onPage) {
        message["sessionId"] = QString::fromStdString(m_strSession);
    }
    const QByteArray bytes = QJsonDocument(message).toJson(QJsonDocument::Compact) + '\0';
    std::size_t done = 0;
    // write may take only part of the buffer, so the loop continues from where it stopped until
    // every byte, including the trailing NUL, is sent.
    while (done < static_cast<std::size_t>(bytes.size())) {
        const ssize_t put = ::write(m_nToBrowser, bytes.constData() + done, bytes.size() - done);
        if (put <= 0) {
            m_strProblem = "chromium does not take commands";
            return {};
        }
        done += static_cast<std::size_t>(put);
    }
    // One deadline covers the whole wait, so events arriving in between do not extend it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kDeadlineMs);
    for (;;) {
        for (auto it = m_replies.begin(); it != m_replies.end(); ++it) {
            // Replies to other ids stay queued. An error reply is recorded in m_errors and still
            // returns its result member.
            if ((*it)["id"].toInt() == id) {
                const QJsonObject reply = *it;
                m_replies.erase(it);
                if (reply.contains("error")) {
                    m_errors.push_back(method + ": " +
                                       QJsonDocument(reply["error"].toObject())
                                           .toJson(QJsonDocument::Compact)
                                           .toStdString());
                }
                return reply["result"].toObject();
            }
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              deadline - std::chrono::steady_clock::now())
                              .count();
        // A timeout marks the page broken, so every later page command returns an empty object
        // immediately.
        if (left <= 0 || !Receive(static_cast<int>(left))) {
            m_strProblem = "chromium did not answer " + method;
            return {};
        }
    }
}

bool CChromiumPage::Resize(int width, int height) {
    // Width decides mobile emulation: 375 gives true, 600 and above false.
    Call("Emulation.setDeviceMetricsOverride",
         QJsonObject{{"width", width},
                     {"height", height},
                     {"deviceScaleFactor", 1},
                     {"mobile", width < 600}});
    // Protocol errors go to m_errors, not m_strProblem, so this is false only when the browser
    // stopped answering or taking commands.
    return m_strProblem.empty();
}

bool CChromiumPage::Open(const std::string& url) {
    // Cleared before navigating, so a load event from the previous page cannot end the wait. A
    // load arriving while Call still waits for the navigate reply is kept.
    m_bLoaded = false;
    const QJsonObject navigated = Call("Page.navigate", QJsonObject{{"url", QString::fromStdString(url)}});
    if (navigated.contains("errorText")) {
        m_errors.push_back("navigate: " + navigated["errorText"].toString().toStdString());
        return false;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kDeadlineMs);
    // Ends when the load event arrives, the deadline passes or Receive fails; the last two return
    // false.
    while (!m_bLoaded && m_strProblem.empty()) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              deadline - std::chrono::steady_clock::now())
                              .count();
        if (left <= 0 || !Receive(static_cast<int>(left))) {
            return false;
        }
    }
    return m_bLoaded;
}

QJsonValue CChromiumPage::Evaluate(const std::string& expression) {
    const QJsonObject result =
        Call("Runtime.evaluate", QJsonObject{{"expression", QString::fromStdString(expression)},
                                             {"returnByValue", true},
                                             {"awaitPromise", true}});
    if (result.contains("exceptionDetails")) {
        m_errors.push_back("evaluate: " + expression);
        return QJsonValue::Null;
    }
    return result["result"].toObject()["value"];
}

QByteArray CChromiumPage::Screenshot(bool fullPage) {
    const QJsonObject shot = Call(
        "Page.captureScreenshot",
        QJsonObject{{"format", "png"}, {"captureBeyondViewport", fullPage}});
    // The image arrives base64-encoded, and a failed call leaves data missing, which decodes to an
    // empty array.
    return QByteArray::fromBase64(shot["data"].toString().toLatin1());
}

}  // namespace zv::testing
