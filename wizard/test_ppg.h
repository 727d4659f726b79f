// The Test page: captures the test series with the ullage under pressure and judges it GOOD or
// FAIL against the tank's reference. It starts only on a reference classified OK.
#pragma once

#include <string>

#include "analog_input_ppg.h"
#include "replay_file.h"

namespace zv {

class CTestPpg : public CAnalogInputPpg {
    Q_OBJECT

public:
    CTestPpg(CTimerSource& timers, const CTickClock& clock, QWidget* parent = nullptr);

    void LoadSeries(const CSampleList& series) override;
    bool CanStart() override;
    std::string GetValueStatus(const double values[2], int band) override;
    void ClearSeries() override;
    void StartCapture() override;
    void StopCapture(bool cancelled) override;

    bool IsReplaying() const { return m_pReplay != nullptr; }

protected:
    void OnInitDialog() override;
    void TakeSample(int sample, double values[2]) override;
    void StoreSample(int sample, const double values[2]) override;

private:
    CReplayFile m_pReplay = NoReplayFile();
};

}  // namespace zv
