// The Beginning and Ending Pressure pages: the bottle and tank pressures the operator reads
// before and after the test series, each in an edit with a spin control.
#pragma once

#include "verizo_ppg.h"

class QLineEdit;

namespace zv {

// What the two pressure pages share; they differ only in their texts.
class CPressPpg : public CVerizoPpg {
    Q_OBJECT

public:
    QString ManualSection() const override {
        return QStringLiteral("Testing one tank step by step");
    }

    double m_dBottlePressure = 0.0;
    double m_dTankPressure = 0.0;

protected:
    CPressPpg(const QString& caption, const QString& bottleLabel, const QString& tankLabel,
              QWidget* parent);
    void DoDataExchange(CDataExchange& dx) override;

private:
    QLineEdit* m_pBottle;
    QLineEdit* m_pTank;
};

class CBeginPressPpg : public CPressPpg {
    Q_OBJECT

public:
    explicit CBeginPressPpg(QWidget* parent = nullptr);
};

class CEndPressPpg : public CPressPpg {
    Q_OBJECT

public:
    explicit CEndPressPpg(QWidget* parent = nullptr);
};

}  // namespace zv
