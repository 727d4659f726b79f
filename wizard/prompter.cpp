/*
 * The on-screen side of the prompting interface. Message boxes map the interface's icons and
 * button sets onto QMessageBox, and the pressed button back onto four answers. Both file dialogs
 * run through one helper, which builds the name filter, accepts any file name and appends the
 * default extension to a name typed without one.
 */
#include "prompter.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QStringList>
#include <filesystem>

namespace zv {
namespace {

// Example: ("User Files", "*.usr") becomes "User Files (*.usr)", while ("User Files (*.usr)",
// "*.usr") is kept as is. Entries are joined with ";;", and an empty list gives an empty filter.
QString FilterText(const CFileDialogOptions& options) {
    QStringList filters;
    for (const auto& [description, pattern] : options.m_filters) {
        QString text = QString::fromStdString(description);
        // Qt takes the patterns from the parentheses; add them when the description has none.
        if (!text.contains('(')) {
            text += " (" + QString::fromStdString(pattern) + ")";
        }
        filters << text;
    }
    return filters.join(";;");
}

std::optional<std::string> RunFileDialog(QWidget* parent, const CFileDialogOptions& options,
                                         QFileDialog::AcceptMode mode) {
    QFileDialog dialog(parent, QCoreApplication::applicationName());
    dialog.setAcceptMode(mode);
    // The open dialog takes new names too: the same button opens and starts jobs.
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::ReadOnly, false);
    dialog.setNameFilter(FilterText(options));
    // Both the dialog's default suffix and ApplyDefaultExtension can add the extension, but the
    // latter leaves a name that already has one alone, so it is not added twice.
    dialog.setDefaultSuffix(QString::fromStdString(options.m_strDefaultExtension));
    if (!options.m_strInitialName.empty()) {
        dialog.selectFile(QString::fromStdString(options.m_strInitialName));
    }
    // A cancelled dialog, or an accepted one with no selection, yields no path.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    return ApplyDefaultExtension(dialog.selectedFiles().front().toStdString(),
                                 options.m_strDefaultExtension);
}

}  // namespace

CWidgetPrompter::CWidgetPrompter(QWidget* parent) : m_parent(parent) {}

CPrompter::Answer CWidgetPrompter::MessageBox(const std::string& text, Icon icon, Buttons buttons) {
    QMessageBox box(m_parent);
    box.setWindowTitle(QCoreApplication::applicationName());
    box.setText(QString::fromStdString(text));
    switch (icon) {
        case Icon::None:
            box.setIcon(QMessageBox::NoIcon);
            break;
        case Icon::Information:
            box.setIcon(QMessageBox::Information);
            break;
        case Icon::Warning:
            box.setIcon(QMessageBox::Warning);
            break;
        case Icon::Question:
            box.setIcon(QMessageBox::Question);
            break;
        case Icon::Stop:
            box.setIcon(QMessageBox::Critical);
            break;
    }
    switch (buttons) {
        case Buttons::Ok:
            box.setStandardButtons(QMessageBox::Ok);
            break;
        case Buttons::OkCancel:
            box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
            break;
        case Buttons::YesNo:
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
            break;
        case Buttons::YesNoCancel:
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
            break;
        case Buttons::SaveDiscardCancel:
            box.setStandardButtons(QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
            // Enter or Escape pressed on the way out goes back; only a choice saves or drops.
            box.setDefaultButton(QMessageBox::Cancel);
            box.setEscapeButton(QMessageBox::Cancel);
            break;
    }
    // Save counts as Yes and Discard as No; every other result, Cancel and Escape included, counts
    // as Cancel.
    switch (box.exec()) {
        case QMessageBox::Yes:
        case QMessageBox::Save:
            return Answer::Yes;
        case QMessageBox::No:
        case QMessageBox::Discard:
            return Answer::No;
        case QMessageBox::Ok:
            return Answer::Ok;
        default:
            return Answer::Cancel;
    }
}

std::optional<std::string> CWidgetPrompter::GetOpenFileName(const CFileDialogOptions& options) {
    return RunFileDialog(m_parent, options, QFileDialog::AcceptOpen);
}

std::optional<std::string> CWidgetPrompter::GetSaveFileName(const CFileDialogOptions& options) {
    return RunFileDialog(m_parent, options, QFileDialog::AcceptSave);
}

// Examples with "usr": "job" becomes "job.usr", "job.txt" is kept, and "dir.d/job" becomes
// "dir.d/job.usr", because only the file name is checked. A path ending in '/' or an empty
// extension is returned unchanged.
std::string ApplyDefaultExtension(const std::string& path, const std::string& extension) {
    if (extension.empty() || path.empty() || path.back() == '/') {
        return path;
    }
    if (std::filesystem::path(path).filename().has_extension()) {
        return path;
    }
    return path + "." + extension;
}

}  // namespace zv
