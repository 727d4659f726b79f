// The Reference page: captures the reference series with the tank at rest, keeps its last
// "Test-Ref" "Points" samples and classifies them OK, LOW, HIGH or NOISEY.
#pragma once

#include <string>

#include "analog_input_ppg.h"
#include "replay_file.h"

namespace zv {

class CReferencePpg : public CAnalogInputPpg {
    Q_OBJECT

public:
    CReferencePpg(CTimerSource& timers, const CTickClock& clock, QWidget* parent = nullptr);

    void LoadSeries(const CSampleList& series) override;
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
    int m_nKeep = 0;
    CReplayFile m_pReplay = NoReplayFile();
};

// Opens the page's replay file named by the setting, reporting a failure in an error box;
// none when no file is named or it cannot be opened. Shared by both capture pages.
CReplayFile OpenPageReplay(const std::string& path, CPrompter& prompter);

}  // namespace zv
