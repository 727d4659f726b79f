// The box shown once at start-up: it names the product and goes away by itself after a while
// (2.5 seconds) or when Exit is pressed; start-up then goes on with the test sheet.
#pragma once

#include <QDialog>

namespace zv {

class CSplashDlg : public QDialog {
    Q_OBJECT

public:
    static constexpr int kDefaultShowMs = 2500;

    explicit CSplashDlg(QWidget* parent = nullptr, int showMs = kDefaultShowMs);

protected:
    void showEvent(QShowEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    int m_nShowMs;
    int m_nTimerId = 0;
};

}  // namespace zv
