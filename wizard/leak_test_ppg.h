// The Test page: captures the test series with the ullage under pressure and judges it GOOD or
// FAIL against the tank's reference. It starts only on a reference classified OK.
#pragma once

#include <string>

#include "analog_input_ppg.h"

namespace zv {

class CTestPpg : public CAnalogInputPpg {
    Q_OBJECT

public:
    CTestPpg(CTimerSource& timers, const CTickClock& clock, QWidget* parent = nullptr);

    void LoadSeries(const CSampleList& series) override;
    bool CanStart() override;
    // Start held back by a reference that is not OK says so in its tool tip.
    void UpdateButtons() override;
    std::string GetValueStatus(const double values[2], int band) override;
    // A test value is marked LEAK against the tank's reference level, else as a reference's.
    CSampleListCtrl::Marks SampleMarks(const CVerizoTest& evaluator,
                                       const double values[2]) const override;
    void ClearSeries() override;
    std::string ResetQuestion() const override;
    void StopCapture(bool cancelled) override;

protected:
    void BeginRun() override;
    void StoreSample(int sample, const double values[2]) override;

private:
    // The selected tank's verdict on the status line.
    void ShowResult();
};

}  // namespace zv
