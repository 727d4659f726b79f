#include "edited_file.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <cerrno>

#include "base/bounded_file.h"

namespace zv {

bool ReadEditedFile(const QString& path, const std::string& what, std::size_t maxBytes,
                    std::string& text, bool& exists, std::string& error) {
    const CFileReadResult result = ReadRegularFile(path.toStdString(), maxBytes);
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
                       std::string& error) {
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        error = "Cannot create the folder of " + what + " " + path.toStdString() + ".";
        return false;
    }
    QSaveFile file(path);
    const bool written = file.open(QIODevice::WriteOnly) &&
                         file.write(text.data(), static_cast<qint64>(text.size())) ==
                             static_cast<qint64>(text.size()) &&
                         file.commit();
    if (!written) {
        error = "Cannot write " + what + " " + path.toStdString() + ": " +
                file.errorString().toStdString();
        return false;
    }
    return true;
}

}  // namespace zv
