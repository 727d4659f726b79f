// The Reference page: captures the reference series with the tank at rest, keeps its last
// "Test-Ref" "Points" samples and classifies them OK, LOW, HIGH or NOISEY.
#pragma once

#include <string>

#include "analog_input_ppg.h"

namespace zv {

class CReferencePpg : public CAnalogInputPpg {
    Q_OBJECT

public:
    CReferencePpg(CTimerSource& timers, const CTickClock& clock, QWidget* parent = nullptr);

    void LoadSeries(const CSampleList& series) override;
    std::string GetValueStatus(const double values[2], int band) override;
    void ClearSeries() override;
    std::string ResetQuestion() const override;
    void StartCapture() override;
    void StopCapture(bool cancelled) override;

protected:
    void BeginRun() override;
    void StoreSample(int sample, const double values[2]) override;

private:
    int m_nKeep = 0;
};

}  // namespace zv
