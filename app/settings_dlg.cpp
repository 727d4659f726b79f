/*
 * Builds a tabbed form from the SettingFields table and writes the values that were changed into
 * the settings store. Each group from SettingGroups becomes one page, with one row per field. A
 * switch is shown as a check box and any other kind as a line edit, and a path also gets a Browse
 * button. m_fields[i] holds the control for SettingFields()[i], so Show, Values, Field and Save
 * all match controls to fields by index. m_loaded holds the values as read, and Save compares
 * against it.
 */
#include "settings_dlg.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <cstdlib>

#include "settings_fields.h"
#include "settings_store.h"
#include "wizard/prompter.h"

namespace zv {
namespace {

using Kind = CSettingField::Kind;

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

// Gives "Section Key", used as the control's object and accessible name so that Field can find it,
// and as the label's tooltip.
QString FieldName(const CSettingField& field) {
    return QStringLiteral("%1 %2").arg(QString::fromUtf8(field.m_pszSection),
                                       QString::fromUtf8(field.m_pszKey));
}

// "unit, default 20": what the value means and what applies while it is not set.
QString UnitAndDefault(const CSettingField& field) {
    QString text = QString::fromUtf8(field.m_pszUnit);
    QString fallback;
    if (field.m_kind == Kind::Switch) {
        fallback =
            std::atoi(field.m_pszDefault) != 0 ? QStringLiteral("on") : QStringLiteral("off");
    } else if (*field.m_pszDefault == '\0') {
        fallback = QStringLiteral("empty");
    } else {
        fallback = QString::fromUtf8(field.m_pszDefault);
    }
    // For example, a unit "ms" with default "20" gives "ms, default 20", and a switch with no unit
    // and default "1" gives "default on".
    if (!text.isEmpty()) {
        text += QStringLiteral(", ");
    }
    return text + QStringLiteral("default ") + fallback;
}

// A field is one line: line breaks pasted into it become spaces.
std::string OneLine(std::string text) {
    // "a\r\nb" becomes "a  b", with each break character turned into its own space.
    for (char& c : text) {
        if (c == '\r' || c == '\n') {
            c = ' ';
        }
    }
    return text;
}

}  // namespace

CSettingsDlg::CSettingsDlg(CSettingsStore& store, CPrompter& prompter, QWidget* parent)
    : QDialog(parent), m_store(store), m_prompter(prompter) {
    setWindowTitle(QStringLiteral("Settings"));
    auto* layout = new QVBoxLayout(this);
    m_tabs = new QTabWidget(this);
    layout->addWidget(m_tabs);

    const auto& fields = SettingFields();
    // Every slot starts null and is filled when its field's group page places it.
    m_fields.resize(fields.size(), nullptr);
    for (const std::string& group : SettingGroups()) {
        auto* page = new QWidget(m_tabs);
        auto* form = new QFormLayout(page);
        // Each page walks the whole table, so the rows keep the table's order.
        for (std::size_t i = 0; i < fields.size(); ++i) {
            const CSettingField& field = fields[i];
            if (group != field.m_pszGroup) {
                continue;
            }
            auto* row = new QHBoxLayout;
            QWidget* control = nullptr;
            if (field.m_kind == Kind::Switch) {
                control = new QCheckBox(page);
            } else {
                auto* edit = new QLineEdit(page);
                // Room for about 12 average characters for numbers and 32 for text and paths.
                edit->setMinimumWidth(
                    edit->fontMetrics().averageCharWidth() *
                    (field.m_kind == Kind::Int || field.m_kind == Kind::Number ? 12 : 32));
                control = edit;
            }
            control->setObjectName(FieldName(field));
            control->setAccessibleName(FieldName(field));
            row->addWidget(control);
            if (field.m_kind == Kind::Path) {
                auto* browse = new QPushButton(QStringLiteral("Browse..."), page);
                browse->setAccessibleName(FieldName(field) + QStringLiteral(" Browse"));
                // A Path field is never a Switch, so the control here is the line edit made above.
                auto* edit = static_cast<QLineEdit*>(control);
                connect(browse, &QPushButton::clicked, this, [this, edit] {
                    CFileDialogOptions options;
                    options.m_filters = {{"Recordings (*.raw)", "*.raw"}, {"All Files (*)", "*"}};
                    options.m_strInitialName = edit->text().toStdString();
                    // Cancelling the file dialog gives no path, and the text stays as it was.
                    if (const auto path = m_prompter.GetOpenFileName(options)) {
                        edit->setText(Q(*path));
                    }
                });
                row->addWidget(browse);
            }
            auto* unit = new QLabel(UnitAndDefault(field), page);
            // The stretch gives the unit label the spare width, so the control keeps its own size.
            row->addWidget(unit, 1);
            // A field without a label of its own shows its section and key.
            const QString shown = field.m_pszLabel != nullptr ? QString::fromUtf8(field.m_pszLabel)
                                                              : FieldName(field);
            auto* label = new QLabel(shown + QStringLiteral(":"), page);
            // The setting's own name stays in reach for the manual and the settings file.
            label->setToolTip(FieldName(field));
            label->setBuddy(control);
            form->addRow(label, row);
            m_fields[i] = control;
        }
        m_tabs->addTab(page, Q(group));
    }

    auto* note = new QLabel(
        QStringLiteral("Saved values apply to the Reference and Test pages at once (outside a "
                       "run). The Input board, channel, rate and gain and the recordings replayed "
                       "on the Reference and Test pages take effect when the tester is started "
                       "again."),
        this);
    note->setWordWrap(true);
    layout->addWidget(note);

    auto* buttons = new QDialogButtonBox(
        QDialogButtonBox::Save | QDialogButtonBox::Cancel | QDialogButtonBox::RestoreDefaults,
        this);
    m_btnSave = buttons->button(QDialogButtonBox::Save);
    m_btnSave->setDefault(true);
    m_btnRestore = buttons->button(QDialogButtonBox::RestoreDefaults);
    m_btnRestore->setText(QStringLiteral("Restore &defaults"));
    layout->addWidget(buttons);
    connect(m_btnSave, &QPushButton::clicked, this, [this] {
        if (Save()) {
            accept();
        }
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_btnRestore, &QPushButton::clicked, this, &CSettingsDlg::RestoreDefaults);

    // This is the baseline: Save writes only the values that differ from it, and Values takes
    // stored switch numbers from it.
    m_loaded = ReadSettingValues(store);
    Show(m_loaded);
}

QWidget* CSettingsDlg::Field(const std::string& section, const std::string& key) const {
    const auto& fields = SettingFields();
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (section == fields[i].m_pszSection && key == fields[i].m_pszKey) {
            return m_fields[i];
        }
    }
    return nullptr;
}

void CSettingsDlg::Show(const std::vector<std::string>& values) {
    // Stops at the shorter of the two lists.
    for (std::size_t i = 0; i < m_fields.size() && i < values.size(); ++i) {
        if (auto* box = qobject_cast<QCheckBox*>(m_fields[i])) {
            // Any non-zero number checks the box; text that atoi reads as 0 leaves it clear.
            box->setChecked(std::atoi(values[i].c_str()) != 0);
        } else if (auto* edit = qobject_cast<QLineEdit*>(m_fields[i])) {
            edit->setText(Q(values[i]));
        }
    }
}

std::vector<std::string> CSettingsDlg::Values() const {
    std::vector<std::string> values;
    for (std::size_t i = 0; i < m_fields.size(); ++i) {
        if (auto* box = qobject_cast<QCheckBox*>(m_fields[i])) {
            // A switch that stays on keeps the number it was stored with.
            const bool wasOn = std::atoi(m_loaded[i].c_str()) != 0;
            // With "2" loaded and the box still checked, "2" stays and nothing is written; with
            // "0" loaded and the box now checked, "1" is stored.
            values.push_back(box->isChecked() ? (wasOn ? m_loaded[i] : "1") : "0");
        } else {
            std::string text = OneLine(static_cast<QLineEdit*>(m_fields[i])->text().toStdString());
            // Either decimal mark is read alike where a number is typed, as in the pressures.
            if (SettingFields()[i].m_kind == Kind::Number) {
                text = DecimalPointNumber(text);
            }
            values.push_back(std::move(text));
        }
    }
    return values;
}

// Only the form changes; m_loaded stays, so Save later writes just the defaults that differ from
// the stored values.
void CSettingsDlg::RestoreDefaults() {
    std::vector<std::string> defaults;
    for (const CSettingField& field : SettingFields()) {
        defaults.push_back(field.m_pszDefault);
    }
    Show(defaults);
}

bool CSettingsDlg::Save() {
    const std::vector<std::string> values = Values();
    // The problem names the index of the field it refuses, so the message can lead straight to
    // that field.
    if (const auto problem = CheckSettingValues(values)) {
        m_prompter.MessageBox(problem->m_strText, CPrompter::Icon::Warning, CPrompter::Buttons::Ok);
        QWidget* field = m_fields[problem->m_nField];
        // Each control was made with its page as parent, so this brings up the tab that holds the
        // field.
        m_tabs->setCurrentWidget(field->parentWidget());
        field->setFocus();
        if (auto* edit = qobject_cast<QLineEdit*>(field)) {
            edit->selectAll();
        }
        return false;
    }
    const auto& fields = SettingFields();
    std::vector<CSettingChange> changes;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        // Only the fields that changed are written, as section, key and value.
        if (values[i] != m_loaded[i]) {
            changes.push_back({fields[i].m_pszSection, fields[i].m_pszKey, values[i]});
        }
    }
    if (!changes.empty()) {
        std::string error;
        if (!m_store.WriteChanges(changes, error)) {
            m_prompter.MessageBox(error, CPrompter::Icon::Stop, CPrompter::Buttons::Ok);
            return false;
        }
        // The baseline moves only after a write that succeeded; a failed write keeps it, so the
        // next Save compares against the stored values again.
        m_loaded = values;
    }
    // Called on every successful Save, even one that wrote nothing.
    if (m_saved) {
        m_saved();
    }
    return true;
}

}  // namespace zv
