/*
 * Reads and replaces the small text files edited through dialogs. ReadEditedFile treats a file
 * whose open fails with ENOENT as absent, so a first edit starts from empty text, and turns any
 * other read failure into a sentence in error. ReplaceEditedFile makes the folder, refuses paths
 * that OutputRefusal rejects against inputs, then writes through CMirrorFile, telling watcher
 * after the flush and before Close.
 */
#include "edited_file.h"

#include <QDir>
#include <QFileInfo>
#include <cerrno>

#include "base/bounded_file.h"
#include "base/framework_exceptions.h"
#include "job/error_reporter.h"
#include "job/mirror_file.h"

namespace zv {

bool ReadEditedFile(const QString& path, const std::string& what, std::size_t maxBytes,
                    std::string& text, bool& exists, std::string& error) {
    const CFileReadResult result = ReadRegularFile(path.toStdString(), maxBytes);
    // Only a failed open with ENOENT counts as absent; exists is set before any return, so the
    // caller gets it on every path, including a refusal.
    exists = !(result.m_error == EFileReadError::open && result.m_nErrno == ENOENT);
    if (!exists) {
        text.clear();
        return true;
    }
    if (!result.Ok()) {
        error = "Cannot read " + what + " " + path.toStdString() + ": " + result.Reason(maxBytes) +
                "; it was left unchanged.";
        return false;
    }
    text = result.m_strText;
    return true;
}

bool ReplaceEditedFile(const QString& path, const std::string& what, const std::string& text,
                       std::string& error, const std::vector<CProtectedFile>& inputs,
                       CErrorReporter* watcher) {
    const std::string target = path.toStdString();
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        error = "Cannot create the folder of " + what + " " + target + ".";
        return false;
    }
    if (const std::string refusal = OutputRefusal(target, inputs); !refusal.empty()) {
        error = "Cannot write " + what + ": " + refusal;
        return false;
    }
    CMirrorFile file;
    try {
        file.Open(target, CMirrorFile::Mode::write);
        file.Write(text);
        file.Flush();
        if (watcher != nullptr) {
            watcher->ReportReplacing(target);
        }
        file.Close();
    } catch (const CException& failure) {
        // Abort on any CException from Open, Write, Flush or Close, so the target is not replaced
        // and error names the failure.
        file.Abort();
        error = "Cannot write " + what + ": " + failure.ErrorText();
        return false;
    }
    return true;
}

}  // namespace zv
