// The line naming the tank a capture page records.
#pragma once

#include <QLabel>
#include <QString>

class QResizeEvent;

namespace zv {

// One line that keeps to its width: a longer text ends in "...", and the whole of it shows as
// the tip.
class CTankTitleLabel : public QLabel {
public:
    explicit CTankTitleLabel(QWidget* parent);
    void SetFullText(const QString& text);
    const QString& FullText() const { return m_strFull; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void Elide();

    QString m_strFull;
};

}  // namespace zv
