// Where the job files report the failures they go on after. The window shows each text in a
// message box with the stop icon; tests collect the texts.
#pragma once

#include <string>

namespace zv {

class CException;

class CErrorReporter {
public:
    virtual ~CErrorReporter() = default;
    // One complete, user-visible message ("Access to /home/tech/jobs/Smith.ul1 was denied.").
    virtual void ReportError(const std::string& text) = 0;
    // Reports the exception's message.
    void ReportException(const CException& error);
    // A save has written the whole new content of path, which is about to replace the old one.
    // Nothing to show; a test stops or kills the save here to see what a crash leaves.
    virtual void ReportReplacing(const std::string& path) { (void)path; }
};

}  // namespace zv
