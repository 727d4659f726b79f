/*
 * Keeps the full text apart from the shown text; each new text or resize re-elides the stored
 * string to the current width, and the tooltip shows it whole.
 */
#include "tank_title_label.h"

#include <QFontMetrics>

namespace zv {

CTankTitleLabel::CTankTitleLabel(QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
}

void CTankTitleLabel::SetFullText(const QString& text) {
    m_strFull = text;
    setToolTip(text);
    Elide();
}

void CTankTitleLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    Elide();
}

void CTankTitleLabel::Elide() {
    setText(fontMetrics().elidedText(m_strFull, Qt::ElideRight, width()));
}

}  // namespace zv
