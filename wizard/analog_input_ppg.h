// The common base of the Reference and Test pages: the live trace, a timed series of samples
// from the board (or a replay file), the two band values with their labels, and the list of the
// series. Every step runs on the page's 100 ms timer, taking turns with the trace for the board;
// the board itself is reached on the acquisition thread, so a device that stalls never holds the
// window.
#pragma once

#include <QPointer>
#include <QString>
#include <cstdint>
#include <ctime>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "acquisition/sig_analog_input.h"
#include "acquisition/sig_analog_input_wnd.h"
#include "analysis/capture_run.h"
#include "analysis/engine_settings.h"
#include "analysis/recording.h"
#include "analysis/sample.h"
#include "analysis/verizo_engine.h"
#include "band_scope.h"
#include "base/output_file.h"
#include "job/tank_info.h"
#include "progress_bar.h"
#include "sample_list_ctrl.h"
#include "verizo_ppg.h"

class QCheckBox;
class QLabel;
class QPushButton;

namespace zv {

class CProfileReader;
class CPrompter;
class CTankInfo;
class CTankTitleLabel;
class CVerdictLabel;
class CTickClock;
class CTimerSource;

class CAnalogInputPpg : public CVerizoPpg, protected CCaptureSteps {
    Q_OBJECT

public:
    static constexpr int kTimerPeriod = 100;

    // timers and clock must outlive the page. replayKey names the "Settings" key of a
    // recording the page replays in place of the board.
    CAnalogInputPpg(const QString& caption, const char* replayKey, CTimerSource& timers,
                    const CTickClock& clock, QWidget* parent = nullptr);
    ~CAnalogInputPpg() override;

    // Takes the sheet's selected tank and lists the series (the tank's reference or test).
    virtual void LoadSeries(const CSampleList& series);
    virtual void UpdateButtons();
    virtual bool CanStart();
    virtual std::string GetValueStatus(const double values[2], int band);
    // The marks of a sample's values in the list as the evaluator labels them (LEAK, HIGH, LOW,
    // NOISEY); a value it calls OK has none.
    virtual CSampleListCtrl::Marks SampleMarks(const CVerizoTest& evaluator,
                                               const double values[2]) const;
    virtual void ClearSeries();
    // The question a Reset asks first; the empty text when it discards no result.
    virtual std::string ResetQuestion() const;
    virtual void StartCapture();
    virtual void CaptureTick();
    virtual void StopCapture(bool cancelled);

    // The files of the tester's own (its settings, its archive) no capture file may replace,
    // besides the board file and the recordings.
    void SetTesterFiles(std::vector<CProtectedFile> files) { m_testerFiles = std::move(files); }

    // Reads the engine, run and trace settings again once the page is set up and no run is in
    // progress; the board and a replayed recording stay as they were opened.
    void ReloadSettings();

    // The page is set up from the settings when it is first shown.
    void OnSetActive() override;
    QString ManualSection() const override {
        return QStringLiteral("Testing one tank step by step");
    }
    bool OnKillActive() override;

    void OnStartButton();
    void OnCancelButton();
    void OnResetButton();
    // The page's timer tick: a step when the turn is the page's, then tick again in 100 ms.
    void OnTimer();

    // A run is in progress from StartCapture to StopCapture.
    bool IsRunning() const { return m_run.IsRunning(); }
    bool IsInputReady() const { return m_bInputReady; }
    bool IsReplaying() const { return m_replay.has_value(); }
    bool IsInitialized() const { return m_bInitialized; }
    bool IsTimerRunning() const { return m_nTimer != 0; }

    // The controls, for the sheet and for tests.
    QPushButton* StartButton() const { return m_btnStart; }
    QPushButton* CancelButton() const { return m_btnCancel; }
    QPushButton* ResetButton() const { return m_btnReset; }
    QCheckBox* SaveSamplesBox() const { return m_btnSaveSamples; }
    QCheckBox* SaveTraceBox() const { return m_btnSaveTrace; }
    CSampleListCtrl& SampleList() { return *m_listSamples; }
    CSigAnalogInputWnd& Trace() { return *m_wndTrace; }
    // The latest acquisition's spectrum beside the trace, shown where the page has room for it.
    CSpectrumView& Spectrum() { return *m_wndSpectrum; }
    // The line naming the tank the page records into ("Tank 2: T2 Diesel"), unshortened.
    QString TankTitle() const;
    QString StatusText() const;
    CVerdictLabel& StatusLabel() { return *m_stcStatus; }
    QString ValueText(int band) const;
    QString ValueStatusText(int band) const;
    const CCaptureRun& Run() const { return m_run; }
    // The rates of the run just made when the board resampled its readings; none otherwise.
    std::optional<CResampledRun> ResampledRun() const;
    // What the page says of its input: why acquisitions fail, or that they are resampled.
    QString InputText() const;
    // The frequencies each band measures with the settings in force, as the line under the
    // values shows them after any note ("12.5 kHz: 11688 to 14130 Hz, 25 kHz: ...").
    QString BandEdgesText() const;
    CVerizoTest& Engine() { return m_test; }
    // The settings in force, read afresh as the pages' other settings are; the judge checks them
    // before any verdict.
    CEngineSettings Settings() const { return CEngineSettings::Read(Profile()); }
    CProgressBar* Progress() const { return m_pProgress.data(); }

protected:
    virtual void OnInitDialog();
    bool ConfirmReset();
    void DoDataExchange(CDataExchange& dx) override;

    // The run is about to take its first sample: the tank's series gets its run.
    virtual void BeginRun() {}
    // When the run began or ended, by the sheet's clock.
    std::time_t Now() const;

    void OpenInput();
    void InitSampleList();
    void LoadTestSettings();
    void LoadTraceSettings();
    // Shows the string-table text in the status line; 0 empties it.
    void SetStatusText(int id);
    // Asks the sheet for the selected tank's title and shows it.
    void ShowTankTitle();
    // Lists the series with each value marked by the thresholds that judge the tank.
    void ListSeries(const CSampleList& series);
    void ShowValue(const double values[2], int band);

    // The run's steps (see CCaptureRun).
    bool PrepareSample(int sample) override;
    void TakeSample(int sample, double values[2]) override;
    void StoreSample(int sample, const double values[2]) override;
    void ShowValues(const double values[2]) override;
    void CompleteRun() override;
    void ShowRemaining(const std::string& text, int position) override;

    const CProfileReader& Profile() const;

    // Shared with the acquisition thread, which may still scan it when the page is gone.
    std::shared_ptr<CSigAnalogInput> m_pInput = std::make_shared<CSigAnalogInput>();
    bool m_bInputReady = false;
    std::optional<CRecording> m_replay;
    CVerizoTest m_test;
    CTankInfo* m_pTank = nullptr;

private:
    // An acquisition scanned on the acquisition thread: its readings, or why it failed.
    struct CAcquired {
        CWordArray m_readings;
        std::exception_ptr m_error;
    };
    // Scans the next acquisition on the acquisition thread.
    void RequestAcquisition();
    void OnAcquired(unsigned ticket, CAcquired acquired);
    // Forgets the acquisition under way and one finished: the run that asked for it is over.
    void DropAcquisition();
    // Says so on the input line while an acquisition has been under way for a while.
    void ShowWaiting();
    void OnInputOpened(int board, int channel, int rate, int gain, std::exception_ptr error);
    // Starts the trace and the page's timer once the page is active and its input ready.
    void StartActiveInput();

    // The line under the values: note (empty: none), then the band edges.
    void SetInputNote(const std::string& note);
    void ShowInputLine();
    void KillPageTimer();
    // Why the capture files named by path cannot be written: one of them is a recording the page
    // or a board plays, or the board file, which they would append to, or no regular file (a
    // FIFO would hang the page). Empty when they can.
    std::string CaptureFileOnRecording(const std::string& path) const;

    std::string m_strReplayKey;
    std::vector<CProtectedFile> m_testerFiles;
    CTimerSource& m_timers;
    const CTickClock& m_clock;
    QCheckBox* m_btnSaveTrace;
    QCheckBox* m_btnSaveSamples;
    QPushButton* m_btnCancel;
    QPushButton* m_btnStart;
    QPushButton* m_btnReset;
    CSigAnalogInputWnd* m_wndTrace;
    CSpectrumView* m_wndSpectrum;
    CTankTitleLabel* m_stcTank;
    CWordArray m_replayed;  // the replayed readings, kept for the spectrum
    CSampleListCtrl* m_listSamples;
    CVerdictLabel* m_stcStatus;
    QLabel* m_stcInput;
    std::string m_strInputNote;
    std::string m_strBandEdges;
    QLabel* m_stcValue[2];
    QLabel* m_stcValueStatus[2];
    CCaptureRun m_run;
    int m_nTimer = 0;
    bool m_bActive = false;
    bool m_bOpening = false;  // the board is being opened on the acquisition thread
    bool m_bAcquiring = false;
    bool m_bRequesting = false;  // inside RequestAcquisition, where a result may come at once
    std::int64_t m_nAcquiringSince = 0;
    unsigned m_nAcquisition = 0;  // the ticket of the latest acquisition asked for
    std::optional<CAcquired> m_acquired;
    // The run's bar in the status bar. The status bar is its Qt parent too, so the pointer
    // forgets a bar that goes with the status bar before the page.
    QPointer<CProgressBar> m_pProgress;
    bool m_bInitialized = false;
    bool m_bSettingsUsable = true;  // false when the settings would make every acquisition fail
};

}  // namespace zv
