// Everything the window asks the user through a modal box: messages with an icon and a choice of
// buttons, and the open and save file dialogs. The window talks only to this interface so that
// tests can answer in place of the user.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

class QWidget;

namespace zv {

// What a file dialog shows and accepts.
struct CFileDialogOptions {
    // Pairs of description and pattern, in the order shown ("User Files (*.usr)", "*.usr").
    std::vector<std::pair<std::string, std::string>> m_filters;
    std::string m_strDefaultExtension;  // without the dot; added to a name typed without one
    std::string m_strInitialName;       // the name the dialog starts with
};

class CPrompter {
public:
    enum class Icon { None, Information, Warning, Question, Stop };
    // SaveDiscardCancel answers Yes for Save and No for Discard.
    enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel, SaveDiscardCancel };
    enum class Answer { Ok, Cancel, Yes, No };

    virtual ~CPrompter() = default;

    // A modal message box titled with the application's name.
    virtual Answer MessageBox(const std::string& text, Icon icon, Buttons buttons) = 0;
    // The chosen path, or none when the dialog was cancelled. The open dialog accepts names
    // of files that do not exist; the caller decides what to do with them.
    virtual std::optional<std::string> GetOpenFileName(const CFileDialogOptions& options) = 0;
    // The chosen path, or none when cancelled; the dialog confirms overwriting a file.
    virtual std::optional<std::string> GetSaveFileName(const CFileDialogOptions& options) = 0;
};

// The prompter on screen: Qt message boxes and file dialogs over the given parent window.
class CWidgetPrompter : public CPrompter {
public:
    explicit CWidgetPrompter(QWidget* parent);
    Answer MessageBox(const std::string& text, Icon icon, Buttons buttons) override;
    std::optional<std::string> GetOpenFileName(const CFileDialogOptions& options) override;
    std::optional<std::string> GetSaveFileName(const CFileDialogOptions& options) override;

private:
    QWidget* m_parent;
};

// The path with the default extension appended when its file name has no extension.
std::string ApplyDefaultExtension(const std::string& path, const std::string& extension);

}  // namespace zv
