// The status of a capture page as the technician must see it from a step away: the word
// ("GOOD", "FAIL", "OK", "LOW", "Running...") large and bold on a coloured plate, green for a
// reference or test that passed, red for one that did not, amber while a run goes on or when it
// was cut short. The word always says it; the colour only repeats it.
#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

namespace zv {

class CVerdictLabel : public QWidget {
    Q_OBJECT

public:
    // How a status reads: passed, failed, going on or cut short; none shows nothing.
    enum class EKind { None, Passed, Failed, Pending };

    explicit CVerdictLabel(QWidget* parent = nullptr);

    // The status of string number id; 0 shows nothing.
    void SetStatus(int id);
    const QString& Text() const { return m_strText; }
    EKind Kind() const { return m_kind; }
    // The plate's colour of a kind; invalid for none.
    static QColor PlateColor(EKind kind);
    // The kind of a status string id.
    static EKind KindOf(int id);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_strText;
    EKind m_kind = EKind::None;
};

}  // namespace zv
