// One page of Debian's headless Chromium, driven over its DevTools pipe: open a file or URL at
// a window size, evaluate script in it, take a screenshot, and hear what it logged as an error.
#pragma once

#include <sys/types.h>

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <string>
#include <vector>

#include "support/test_files.h"

namespace zv::testing {

class CChromiumPage {
public:
    // Starts the browser with a profile and a home of its own; Problem() says why it did not.
    CChromiumPage();
    ~CChromiumPage();
    CChromiumPage(const CChromiumPage&) = delete;
    CChromiumPage& operator=(const CChromiumPage&) = delete;

    const std::string& Problem() const { return m_strProblem; }

    // The size of the page's window in CSS pixels; a narrow one is a phone's.
    bool Resize(int width, int height);
    // Opens url and waits until it has loaded.
    bool Open(const std::string& url);
    // The value of a script expression (awaited when it is a promise); null on a failure.
    QJsonValue Evaluate(const std::string& expression);
    // The page as PNG, the whole of it when fullPage.
    QByteArray Screenshot(bool fullPage);
    // Errors the page logged: script exceptions, console errors, refused loads and policies.
    const std::vector<std::string>& Errors() const { return m_errors; }
    void ClearErrors() { m_errors.clear(); }

private:
    QJsonObject Call(const std::string& method, const QJsonObject& params, bool onPage = true);
    bool Receive(int timeoutMs);
    void Handle(const QJsonObject& message);

    CTestDir m_profile;
    pid_t m_pid = -1;
    int m_nToBrowser = -1;
    int m_nFromBrowser = -1;
    std::string m_strBuffer;
    std::vector<QJsonObject> m_replies;
    std::string m_strSession;
    int m_nNextId = 1;
    bool m_bLoaded = false;
    std::vector<std::string> m_errors;
    std::string m_strProblem;
};

}  // namespace zv::testing
