#include "board_form.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>
#include <map>

#include "acquisition/board_file_edit.h"
#include "wizard/prompter.h"

namespace zv {
namespace {

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

// The labels of the keys of a new board, each with a mnemonic of its own among the dialog's.
QString KeyLabel(const std::string& key) {
    static const std::map<std::string, const char*> labels = {
        {"Signal", "Si&gnal:"},     {"Recording", "&Recording:"}, {"Seed", "S&eed:"},
        {"Channels", "C&hannels:"}, {"Device", "&Device:"},       {"Channel", "C&hannel:"},
        {"Rate", "Ra&te:"},         {"Subdevice", "S&ubdevice:"}, {"Range", "Ran&ge:"},
        {"File", "&File:"},
    };
    const auto found = labels.find(key);
    return found != labels.end() ? QString::fromUtf8(found->second) : Q(key + ":");
}

std::string FieldText(const QWidget* field) {
    if (const auto* edit = qobject_cast<const QLineEdit*>(field)) {
        return edit->text().trimmed().toStdString();
    }
    return static_cast<const QComboBox*>(field)->currentText().trimmed().toStdString();
}

}  // namespace

CBoardForm::CBoardForm(std::string kind, const std::vector<CInputDevice>& devices,
                       CPrompter& prompter, QWidget* parent)
    : QWidget(parent), m_strKind(std::move(kind)) {
    auto* form = new QFormLayout(this);
    form->setContentsMargins(0, 0, 0, 0);
    for (const CBoardFormKey& key : BoardFormKeys(m_strKind)) {
        QWidget* field = nullptr;
        if (key.m_bDevice || key.m_pszChoices != nullptr) {
            auto* combo = new QComboBox(this);
            combo->setEditable(key.m_bDevice);
            if (key.m_bDevice) {
                for (const CInputDevice& device : devices) {
                    combo->addItem(Q(device.m_strDevice));
                    combo->setItemData(combo->count() - 1, Q(device.m_strDescription),
                                       Qt::ToolTipRole);
                }
            } else {
                combo->addItems(QString::fromUtf8(key.m_pszChoices).split('|'));
            }
            field = combo;
        } else {
            field = new QLineEdit(QString::fromUtf8(key.m_pszDefault), this);
        }
        field->setAccessibleName(Q(m_strKind + " " + key.m_pszKey));
        auto* row = new QHBoxLayout;
        row->addWidget(field, 2);
        if (const std::string name = key.m_pszKey; name == "Recording" || name == "File") {
            auto* browse = new QPushButton(QStringLiteral("Bro&wse..."), this);
            auto* edit = static_cast<QLineEdit*>(field);
            connect(browse, &QPushButton::clicked, this, [&prompter, edit] {
                CFileDialogOptions options;
                options.m_filters = {{"Recordings (*.raw *.wav *.flac)", "*.raw;*.wav;*.flac"},
                                     {"All Files (*)", "*"}};
                options.m_strInitialName = edit->text().toStdString();
                if (const auto path = prompter.GetOpenFileName(options)) {
                    edit->setText(Q(*path));
                }
            });
            row->addWidget(browse);
        }
        row->addWidget(new QLabel(QString::fromUtf8(key.m_pszHint), this));
        auto* label = new QLabel(KeyLabel(key.m_pszKey), this);
        label->setBuddy(field);
        form->addRow(label, row);
        m_fields.push_back(field);
    }
}

QWidget* CBoardForm::Field(const std::string& key) const {
    const auto& keys = BoardFormKeys(m_strKind);
    for (std::size_t i = 0; i < keys.size() && i < m_fields.size(); ++i) {
        if (key == keys[i].m_pszKey) {
            return m_fields[i];
        }
    }
    return nullptr;
}

QWidget* CBoardForm::Field(std::size_t index) const {
    return index < m_fields.size() ? m_fields[index] : nullptr;
}

std::vector<std::pair<std::string, std::string>> CBoardForm::Values() const {
    std::vector<std::pair<std::string, std::string>> values;
    const auto& keys = BoardFormKeys(m_strKind);
    for (std::size_t i = 0; i < keys.size() && i < m_fields.size(); ++i) {
        values.emplace_back(keys[i].m_pszKey, FieldText(m_fields[i]));
    }
    return values;
}

void CBoardForm::Show(const std::vector<std::string>& values) {
    for (std::size_t i = 0; i < values.size() && i < m_fields.size(); ++i) {
        const QString value = Q(values[i]);
        if (auto* edit = qobject_cast<QLineEdit*>(m_fields[i])) {
            edit->setText(value);
            continue;
        }
        auto* combo = static_cast<QComboBox*>(m_fields[i]);
        if (combo->isEditable()) {
            combo->setCurrentText(value);
        } else {
            combo->setCurrentIndex(std::max(0, combo->findText(value)));
        }
    }
}

void CBoardForm::Reset() {
    const auto& keys = BoardFormKeys(m_strKind);
    for (std::size_t i = 0; i < keys.size() && i < m_fields.size(); ++i) {
        if (auto* edit = qobject_cast<QLineEdit*>(m_fields[i])) {
            edit->setText(QString::fromUtf8(keys[i].m_pszDefault));
        } else if (keys[i].m_bDevice) {
            auto* combo = static_cast<QComboBox*>(m_fields[i]);
            combo->setCurrentIndex(combo->count() > 0 ? 0 : -1);
            if (combo->count() == 0) {
                combo->setCurrentText(QString());
            }
        } else {
            auto* combo = static_cast<QComboBox*>(m_fields[i]);
            combo->setCurrentIndex(
                std::max(0, combo->findText(QString::fromUtf8(keys[i].m_pszDefault))));
        }
    }
}

}  // namespace zv
