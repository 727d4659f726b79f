// A prompter that answers in place of the user from prepared answers and records every box.
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "wizard/prompter.h"

namespace zv::testing {

class ScriptedPrompter : public CPrompter {
public:
    struct Shown {
        std::string text;
        Icon icon;
        Buttons buttons;
    };

    // Answers for the next message boxes; when none is left a box is answered Cancel (or Ok).
    std::deque<Answer> m_answers;
    // Paths for the next file dialogs; none (or nothing left) cancels the dialog.
    std::deque<std::optional<std::string>> m_openPaths;
    std::deque<std::optional<std::string>> m_savePaths;

    std::vector<Shown> m_shown;
    std::vector<CFileDialogOptions> m_openDialogs;
    std::vector<CFileDialogOptions> m_saveDialogs;

    Answer MessageBox(const std::string& text, Icon icon, Buttons buttons) override {
        m_shown.push_back({text, icon, buttons});
        if (m_answers.empty()) {
            return buttons == Buttons::Ok ? Answer::Ok : Answer::Cancel;
        }
        const Answer answer = m_answers.front();
        m_answers.pop_front();
        return answer;
    }
    std::optional<std::string> GetOpenFileName(const CFileDialogOptions& options) override {
        m_openDialogs.push_back(options);
        return Next(m_openPaths);
    }
    std::optional<std::string> GetSaveFileName(const CFileDialogOptions& options) override {
        m_saveDialogs.push_back(options);
        return Next(m_savePaths);
    }

    std::vector<std::string> Texts() const {
        std::vector<std::string> texts;
        for (const auto& shown : m_shown) {
            texts.push_back(shown.text);
        }
        return texts;
    }

private:
    static std::optional<std::string> Next(std::deque<std::optional<std::string>>& paths) {
        if (paths.empty()) {
            return std::nullopt;
        }
        auto path = paths.front();
        paths.pop_front();
        return path;
    }
};

}  // namespace zv::testing
