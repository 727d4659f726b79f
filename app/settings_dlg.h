// The "Settings" dialog: every setting of the per-user file, group by group, with its unit and
// default. Nothing is written until Save, and only values that pass the same check the capture
// pages make; the file keeps every line the dialog does not change.
#pragma once

#include <QDialog>
#include <functional>
#include <string>
#include <vector>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QWidget;

namespace zv {

class CPrompter;
class CSettingsStore;

class CSettingsDlg : public QDialog {
    Q_OBJECT

public:
    CSettingsDlg(CSettingsStore& store, CPrompter& prompter, QWidget* parent = nullptr);

    // Called after the values were written (the pages then read them again).
    void SetSavedHandler(std::function<void()> saved) { m_saved = std::move(saved); }

    // The control of a setting: a line edit, or a check box for a switch (tests).
    QWidget* Field(const std::string& section, const std::string& key) const;
    QTabWidget* Groups() const { return m_tabs; }
    QPushButton* SaveButton() const { return m_btnSave; }
    QPushButton* RestoreButton() const { return m_btnRestore; }

    // Checks the values and writes the changed ones; false (after saying why, with the field
    // focused) when a value is refused or the file cannot be written.
    bool Save();
    // Puts every default into the fields; nothing is written until Save.
    void RestoreDefaults();

private:
    std::vector<std::string> Values() const;
    void Show(const std::vector<std::string>& values);

    CSettingsStore& m_store;
    CPrompter& m_prompter;
    std::function<void()> m_saved;
    std::vector<QWidget*> m_fields;  // one per SettingFields() entry
    std::vector<std::string> m_loaded;
    QTabWidget* m_tabs = nullptr;
    QPushButton* m_btnSave = nullptr;
    QPushButton* m_btnRestore = nullptr;
};

}  // namespace zv
