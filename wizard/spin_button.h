// Up and down arrows attached to the right edge of an edit, like the platform's spin control
// with a buddy: each step reads the edit's pressure, moves it by a tenth and writes it back with
// one decimal; the arrow keys in the edit do the same.
#pragma once

#include <QWidget>

class QLineEdit;

namespace zv {

class CSpinButton : public QWidget {
    Q_OBJECT

public:
    // The range chosen for pressures; the edit itself stays free to hold typed fractions.
    static constexpr int kMinimum = 0;
    static constexpr int kMaximum = 9999;
    // A step is a tenth of a psi, the finest a gauge is read to.
    static constexpr double kStepsPerUnit = 10.0;

    CSpinButton(QLineEdit* buddy, QWidget* parent);

    void StepBy(int steps);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* m_pBuddy;
};

}  // namespace zv
