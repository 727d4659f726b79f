/*
 * Builds a placeholder tab whose vertical layout holds a single centred, word-wrapped, disabled
 * label carrying the given text.
 */
#include "pending_ppg.h"

#include <QLabel>
#include <QVBoxLayout>

namespace zv {

CPendingPpg::CPendingPpg(const QString& caption, const QString& whatComesHere, QWidget* parent)
    : CVerizoPpg(caption, parent) {
    auto* layout = new QVBoxLayout(this);
    auto* text = new QLabel(whatComesHere, this);
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignCenter);
    // Disabled, so the text is drawn greyed out.
    text->setEnabled(false);
    layout->addWidget(text);
}

}  // namespace zv
