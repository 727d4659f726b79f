#include "analog_input_ppg.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <algorithm>
#include <cmath>
#include <vector>

#include "acquisition/acquisition_turn.h"
#include "acquisition/recording_file.h"
#include "acquisition/sim_boards.h"
#include "acquisition/timer_source.h"
#include "analysis/engine_settings.h"
#include "base/c_locale.h"
#include "base/framework_exceptions.h"
#include "base/profile_reader.h"
#include "base/string_table.h"
#include "base/tick_clock.h"
#include "capture_layout.h"
#include "data_exchange.h"
#include "job/judgement.h"
#include "job/sample_file.h"
#include "job/tank_info.h"
#include "page_host.h"
#include "progress_bar.h"
#include "prompter.h"
#include "tank_title_label.h"
#include "verdict_label.h"

namespace zv {
namespace {

// Loads the recording named by a page's setting at the configured input rate, reporting a
// failure in one error box; none when no file is named or it cannot be played.
std::optional<CRecording> LoadPageReplay(const std::string& path, double rate,
                                         CPrompter& prompter) {
    if (path.empty()) {
        return std::nullopt;
    }
    try {
        return LoadRecording(path, rate);
    } catch (const CException& e) {
        prompter.MessageBox(e.ErrorText(), CPrompter::Icon::Stop, CPrompter::Buttons::Ok);
    }
    return std::nullopt;
}

// Hands over the readings of a scan made before, on the acquisition thread, as the board gave
// them.
class CScannedReadings : public CSigBlockSource {
public:
    explicit CScannedReadings(CWordArray readings) : m_readings(std::move(readings)) {}
    void ScanBlock(CWordArray& readings, int count, int) override {
        if (count < 0 || static_cast<std::size_t>(count) != m_readings.size()) {
            throw CInvalidArgException();
        }
        readings = std::move(m_readings);
    }

private:
    CWordArray m_readings;
};

// An acquisition under way this long is said on the input line.
constexpr std::int64_t kWaitingNoteMs = 1000;

// Hands the channel's readings to the engine and the spectrum view alike.
class CSpectrumFeed : public CSigBlockSource {
public:
    CSpectrumFeed(CSigBlockSource& source, CSpectrumView& view, int blockLength)
        : m_source(source), m_view(view), m_nBlockLength(blockLength) {}
    void ScanBlock(CWordArray& readings, int count, int options) override {
        m_source.ScanBlock(readings, count, options);
        m_view.SetReadings(readings, m_nBlockLength);
    }

private:
    CSigBlockSource& m_source;
    CSpectrumView& m_view;
    int m_nBlockLength;
};

}  // namespace

CAnalogInputPpg::CAnalogInputPpg(const QString& caption, const char* replayKey,
                                 CTimerSource& timers, const CTickClock& clock, QWidget* parent)
    : CVerizoPpg(caption, parent),
      m_strReplayKey(replayKey),
      m_timers(timers),
      m_clock(clock),
      m_run(*this, clock) {
    const CDialogUnits units(font());
    const QSize minimum = units.Rect(0, 0, 474, 138).size();
    setMinimumSize(minimum);
    auto* layout = new CCaptureLayout(this, minimum);
    // The list takes a quarter of the extra width and the Line In area the rest; both take all
    // the extra height. The buttons keep their size at the right, the value lines at the bottom.
    constexpr double kList = 0.25;
    const CCaptureLayout::CShare fixed;
    const CCaptureLayout::CShare right{1.0, 0.0, 0.0, 0.0};
    const CCaptureLayout::CShare overLineIn{kList, 0.0, 0.0, 0.0};
    const CCaptureLayout::CShare underList{0.0, 0.0, 1.0, 0.0};
    const CCaptureLayout::CShare underLineIn{kList, 0.0, 1.0, 0.0};
    auto place = [&](auto* control, const char* name, int x, int y, int width, int height,
                     CCaptureLayout::CShare share) {
        control->setObjectName(QString::fromLatin1(name));
        layout->Place(control, units.Rect(x, y, width, height), share);
        return control;
    };
    auto label = [&](const char* text, const char* name, int x, int y, int width, int height,
                     CCaptureLayout::CShare share) {
        return place(new QLabel(QString::fromUtf8(text), this), name, x, y, width, height, share);
    };

    m_stcTank = place(new CTankTitleLabel(this), "TankTitle", 7, 2, 460, 8, {0.0, 1.0, 0.0, 0.0});
    label("Samples:", "SamplesLabel", 7, 13, 40, 8, fixed);
    m_listSamples =
        place(new CSampleListCtrl(this), "SampleList", 7, 23, 111, 91, {0.0, kList, 0.0, 1.0});
    label("Line In:", "LineInLabel", 133, 13, 30, 8, overLineIn);
    m_wndTrace = new CSigAnalogInputWnd(timers, clock, this);
    m_wndTrace->setObjectName(QStringLiteral("Trace"));
    m_wndSpectrum = new CSpectrumView(this);
    m_wndSpectrum->setObjectName(QStringLiteral("Spectrum"));
    auto* spectrumLabel = new QLabel(QStringLiteral("Spectrum:"), this);
    spectrumLabel->setObjectName(QStringLiteral("SpectrumLabel"));
    layout->PlaceLineIn(m_wndTrace, m_wndSpectrum, spectrumLabel, units.Rect(133, 23, 271, 91),
                        units.Rect(133, 13, 40, 8), {kList, 1.0 - kList, 0.0, 1.0},
                        units.Rect(0, 0, 6, 0).width(), units.Rect(0, 0, 110, 0).width());
    m_btnReset = place(new QPushButton("&Reset", this), "ResetButton", 417, 23, 50, 14, right);
    m_btnStart = place(new QPushButton("S&tart", this), "StartButton", 417, 40, 50, 14, right);
    m_btnStart->setEnabled(false);
    m_btnCancel = place(new QPushButton("&Cancel", this), "CancelButton", 417, 58, 50, 14, right);
    m_btnCancel->setEnabled(false);
    m_btnSaveSamples =
        place(new QCheckBox("Save Sa&mples", this), "SaveSamplesBox", 408, 79, 61, 10, right);
    m_btnSaveSamples->hide();
    m_btnSaveTrace =
        place(new QCheckBox("Save Trac&e", this), "SaveTraceBox", 408, 91, 53, 10, right);
    m_btnSaveTrace->hide();
    // The status stands large on a plate of its colour, over both value lines' height.
    label("Status:", "StatusLabel", 7, 121, 26, 8, underList);
    m_stcStatus = place(new CVerdictLabel(this), "Status", 34, 115, 84, 21, {0.0, kList, 1.0, 0.0});
    label("12.5 kHz:", "Value12kLabel", 133, 118, 34, 8, underLineIn);
    m_stcValue[0] = place(new QLabel(this), "Value12k", 167, 118, 43, 8, underLineIn);
    m_stcValueStatus[0] = place(new QLabel(this), "ValueStatus12k", 216, 118, 45, 8, underLineIn);
    label("25 kHz:", "Value25kLabel", 283, 118, 28, 8, underLineIn);
    m_stcValue[1] = place(new QLabel(this), "Value25k", 311, 118, 43, 8, underLineIn);
    m_stcValueStatus[1] = place(new QLabel(this), "ValueStatus25k", 359, 118, 45, 8, underLineIn);
    // Says why acquisitions fail, or that the board's device keeps another rate and its
    // readings are resampled.
    m_stcInput =
        place(new QLabel(this), "InputLine", 133, 128, 271, 8, {kList, 1.0 - kList, 1.0, 0.0});
    for (QLabel* value : m_stcValue) {
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }

    connect(m_btnStart, &QPushButton::clicked, this, [this] { OnStartButton(); });
    connect(m_btnCancel, &QPushButton::clicked, this, [this] { OnCancelButton(); });
    connect(m_btnReset, &QPushButton::clicked, this, [this] { OnResetButton(); });
}

CAnalogInputPpg::~CAnalogInputPpg() {
    KillPageTimer();
    delete m_pProgress.data();
}

const CProfileReader& CAnalogInputPpg::Profile() const {
    static const CDefaultProfile defaults;
    return GetSheet() != nullptr ? GetSheet()->Profile() : defaults;
}

void CAnalogInputPpg::OnInitDialog() {
    // A recording named in the settings stands in for the board; then the board is not opened.
    // Without it (none named, or it cannot be played) the page opens the board as usual.
    const std::string replay = Profile().GetProfileString("Settings", m_strReplayKey, "");
    m_replay = LoadPageReplay(replay, Profile().GetProfileInt("Input", "Rate", 62500), Prompter());
    if (m_replay) {
        m_bInputReady = true;
    }
    OpenInput();
    InitSampleList();
    LoadTestSettings();
    UpdateButtons();
    const CProfileReader& profile = Profile();
    m_btnSaveSamples->setVisible(profile.GetProfileInt("Settings", "ShowSaveSamples", 0) != 0);
    m_btnSaveTrace->setVisible(profile.GetProfileInt("Settings", "ShowSaveTrace", 0) != 0);
    if (m_replay) {
        m_wndTrace->OpenReplay(*m_replay);
    }
}

void CAnalogInputPpg::ReloadSettings() {
    if (!m_bInitialized || IsRunning()) {
        return;
    }
    // An acquisition asked for with the settings before is of no use with these.
    DropAcquisition();
    LoadTraceSettings();
    LoadTestSettings();
    const CProfileReader& profile = Profile();
    m_btnSaveSamples->setVisible(profile.GetProfileInt("Settings", "ShowSaveSamples", 0) != 0);
    m_btnSaveTrace->setVisible(profile.GetProfileInt("Settings", "ShowSaveTrace", 0) != 0);
    UpdateButtons();
}

void CAnalogInputPpg::LoadTraceSettings() {
    const CProfileReader& profile = Profile();
    m_wndTrace->SetScale(profile.GetProfileInt("Input-Graph", "Low", 1792),
                         profile.GetProfileInt("Input-Graph", "High", 2303),
                         profile.GetProfileInt("Input-Graph", "Origin", 2048));
    m_wndTrace->SetWidth(profile.GetProfileInt("Input-Graph", "Width", 256));
    m_wndTrace->SetRefresh(profile.GetProfileInt("Input-Graph", "Refresh", 40));
    m_wndTrace->ShowRate(profile.GetProfileInt("Input-Graph", "FPS", 0) != 0);
}

void CAnalogInputPpg::OpenInput() {
    const CProfileReader& profile = Profile();
    const int board = profile.GetProfileInt("Input", "Board", 0);
    LoadTraceSettings();
    if (m_bInputReady || m_bOpening) {
        return;
    }
    int channel = 0;
    int rate = 0;
    int gain = 0;
    try {
        channel = profile.GetProfileInt("Input", "Channel", 0);
        rate = profile.GetProfileInt("Input", "Rate", 62500);
        gain = profile.GetProfileInt("Input", "Gain", 3);
    } catch (const CException&) {
        OnInputOpened(board, channel, rate, gain, std::current_exception());
        return;
    }
    // The proving reading waits on the device: the acquisition thread takes it.
    m_bOpening = true;
    auto error = std::make_shared<std::exception_ptr>();
    m_timers.Acquire(
        [input = m_pInput, board, channel, rate, gain, error] {
            try {
                input->OpenChannel(board, channel, rate, gain);
            } catch (...) {
                *error = std::current_exception();
            }
        },
        [page = QPointer<CAnalogInputPpg>(this), board, channel, rate, gain, error] {
            if (page) {
                page->OnInputOpened(board, channel, rate, gain, *error);
            }
        });
}

void CAnalogInputPpg::OnInputOpened(int board, int channel, int rate, int gain,
                                    std::exception_ptr error) {
    m_bOpening = false;
    if (!error) {
        m_wndTrace->AttachInput(m_pInput);
        m_bInputReady = true;
        if (m_bActive) {
            StartActiveInput();
        }
        UpdateButtons();
        return;
    }
    try {
        std::rethrow_exception(error);
    } catch (const CException& e) {
        // Without a channel the trace has nothing to refresh; it only shows why.
        m_wndTrace->Stop();
        m_wndTrace->SetWindowText(FormatBoardNotInstalled(board));
        Prompter().MessageBox(FormatOpenFailureMessage(board, channel, rate, gain, e),
                              CPrompter::Icon::Warning, CPrompter::Buttons::Ok);
    }
}

void CAnalogInputPpg::StartActiveInput() {
    m_wndTrace->Start();
    // The page timer also runs with unusable settings: it hands the acquisition turn back
    // to the trace, which would otherwise stop after its first refresh.
    KillPageTimer();
    m_nTimer = m_timers.SetTimer(kTimerPeriod, [this] { OnTimer(); });
    if (m_bSettingsUsable) {
        m_run.DueNow();
        CaptureTick();
    }
}

std::optional<CResampledRun> CAnalogInputPpg::ResampledRun() const {
    const long deviceRate = m_pInput->GetDeviceRate();
    if (m_replay || deviceRate <= 0) {
        return std::nullopt;
    }
    return CResampledRun{deviceRate, m_pInput->GetRate()};
}

void CAnalogInputPpg::SetInputNote(const std::string& note) {
    m_strInputNote = note;
    ShowInputLine();
}

void CAnalogInputPpg::ShowInputLine() {
    // A failure or a resampling comes first; the band edges follow, whole in the tip when the
    // line is cut.
    const std::string line =
        m_strInputNote.empty() ? m_strBandEdges : m_strInputNote + " \u00b7 " + m_strBandEdges;
    m_stcInput->setText(QString::fromStdString(line));
    m_stcInput->setToolTip(QString::fromStdString(line));
}

QString CAnalogInputPpg::BandEdgesText() const {
    return QString::fromStdString(m_strBandEdges);
}

QString CAnalogInputPpg::InputText() const {
    return QString::fromStdString(m_strInputNote);
}

void CAnalogInputPpg::InitSampleList() {
    m_listSamples->InsertColumns(QString::fromStdString(LoadString(kIdsBand12k)),
                                 QString::fromStdString(LoadString(kIdsBand25k)));
}

void CAnalogInputPpg::LoadTestSettings() {
    const CEngineSettings settings = CEngineSettings::Read(Profile());
    m_run.SetLength(settings.m_nPoints, settings.m_nDelay);
    settings.ApplyTo(m_test);
    m_wndSpectrum->SetSettings(settings);
    // A band is named for a frequency; the user sees which frequencies it really sums.
    m_strBandEdges.clear();
    for (int band = 0; band < 2; ++band) {
        m_strBandEdges += (band == 0 ? "" : ", ") +
                          LoadString(band == 0 ? kIdsBand12k : kIdsBand25k) + ": " +
                          FormatBandEdges(settings.BandEdges(band));
    }
    ShowInputLine();
    m_pInput->SetHighestFrequency(settings.HighestBandFrequency());
    // Such settings would fail every acquisition without a word: say so once, and measure not.
    const std::vector<std::string> problems = settings.Problems();
    m_bSettingsUsable = problems.empty();
    if (!m_bSettingsUsable) {
        std::string text = LoadString(kIdsUnusableSettings);
        for (const std::string& problem : problems) {
            text += "\n\n" + problem;
        }
        Prompter().MessageBox(text, CPrompter::Icon::Warning, CPrompter::Buttons::Ok);
    }
}

void CAnalogInputPpg::DoDataExchange(CDataExchange& dx) {
    CVerizoPpg::DoDataExchange(dx);
    if (!dx.m_bSaveAndValidate) {
        UpdateButtons();
    }
}

void CAnalogInputPpg::LoadSeries(const CSampleList& series) {
    m_pTank = GetSheet() != nullptr ? GetSheet()->GetCurTank() : nullptr;
    ListSeries(series);
    ShowTankTitle();
}

void CAnalogInputPpg::ListSeries(const CSampleList& series) {
    if (m_pTank == nullptr) {
        m_listSamples->SetSamples(series);
        return;
    }
    // Marked as the verdict is judged: with the thresholds the tank keeps, else those in force.
    const CJudge judge = JudgeFor(*m_pTank, Settings());
    if (!judge.Usable()) {
        m_listSamples->SetSamples(series);
        return;
    }
    m_listSamples->SetSamples(series, [this, &judge](const CSample& sample) {
        const double values[2] = {sample.m_dBand12k, sample.m_dBand25k};
        return SampleMarks(judge.Evaluator(), values);
    });
}

CSampleListCtrl::Marks CAnalogInputPpg::SampleMarks(const CVerizoTest& evaluator,
                                                    const double values[2]) const {
    CSampleListCtrl::Marks marks;
    for (int band = 0; band < 2; ++band) {
        const std::string word = evaluator.GetBandStatus(values, band);
        if (word != LoadString(kIdsStatusOk)) {
            marks[static_cast<std::size_t>(band)] = word;
        }
    }
    return marks;
}

void CAnalogInputPpg::ShowTankTitle() {
    // A description may hold line breaks; the title keeps to one line.
    const std::string title = GetSheet() != nullptr ? GetSheet()->CurTankTitle() : std::string();
    m_stcTank->SetFullText(QString::fromStdString(title).simplified());
}

QString CAnalogInputPpg::TankTitle() const {
    return m_stcTank->FullText();
}

void CAnalogInputPpg::UpdateButtons() {
    const bool rows = m_listSamples->GetItemCount() > 0;
    m_btnReset->setEnabled(rows && !IsRunning());
    m_btnStart->setEnabled(CanStart());
    m_btnCancel->setEnabled(IsRunning());
}

bool CAnalogInputPpg::CanStart() {
    // A run stores into the selected tank: without one there is nothing to start.
    return m_listSamples->GetItemCount() == 0 && !IsRunning() && m_bInputReady &&
           m_bSettingsUsable && m_pTank != nullptr;
}

bool CAnalogInputPpg::PrepareSample(int) {
    if (m_replay || m_acquired) {
        return true;
    }
    if (!m_bAcquiring) {
        RequestAcquisition();
    }
    return m_acquired.has_value();
}

void CAnalogInputPpg::RequestAcquisition() {
    m_bAcquiring = true;
    m_nAcquiringSince = m_clock.NowMs();
    const unsigned ticket = ++m_nAcquisition;
    auto acquired = std::make_shared<CAcquired>();
    m_bRequesting = true;
    m_timers.Acquire(
        [input = m_pInput, acquired, blocks = m_test.GetBlocks(), length = m_test.GetLength()] {
            try {
                acquired->m_readings = CVerizoTest::ScanReadings(*input, blocks, length);
            } catch (...) {
                acquired->m_error = std::current_exception();
            }
        },
        [page = QPointer<CAnalogInputPpg>(this), ticket, acquired] {
            if (page) {
                page->OnAcquired(ticket, std::move(*acquired));
            }
        });
    m_bRequesting = false;
}

void CAnalogInputPpg::OnAcquired(unsigned ticket, CAcquired acquired) {
    if (!m_bAcquiring || ticket != m_nAcquisition) {
        return;
    }
    m_bAcquiring = false;
    m_acquired = std::move(acquired);
    // The run takes it now rather than at the page's next tick.
    if (!m_bRequesting && m_bActive && m_bSettingsUsable) {
        CaptureTick();
    }
}

void CAnalogInputPpg::DropAcquisition() {
    if (m_bAcquiring) {
        ++m_nAcquisition;
        m_bAcquiring = false;
    }
    m_acquired.reset();
}

void CAnalogInputPpg::ShowWaiting() {
    const std::int64_t waited = m_clock.NowMs() - m_nAcquiringSince;
    if (m_bAcquiring && waited >= kWaitingNoteMs) {
        SetInputNote(FormatString(kIdsInputWaiting, static_cast<int>(waited / 1000)));
    }
}

void CAnalogInputPpg::TakeSample(int sample, double values[2]) {
    if (m_replay) {
        // A copy keeps the recording's place, so the same readings can be read again for the
        // spectrum once the engine has taken them.
        CRecording replayed = *m_replay;
        m_test.Replay(*m_replay, sample, values);
        m_replayed.resize(static_cast<std::size_t>(m_test.GetBlocks()) *
                          static_cast<std::size_t>(m_test.GetLength()));
        for (std::uint16_t& reading : m_replayed) {
            reading = replayed.Next();
        }
        m_wndSpectrum->SetReadings(m_replayed, m_test.GetLength());
        SetInputNote({});
    } else {
        if (!m_acquired) {
            throw CInvalidArgException();  // PrepareSample comes first
        }
        CAcquired acquired = std::move(*m_acquired);
        m_acquired.reset();
        if (acquired.m_error) {
            std::rethrow_exception(acquired.m_error);
        }
        CScannedReadings scanned(std::move(acquired.m_readings));
        CSpectrumFeed feed(scanned, *m_wndSpectrum, m_test.GetLength());
        m_test.Acquire(feed, sample, values);
        const std::optional<CResampledRun> resampled = ResampledRun();
        SetInputNote(resampled ? FormatResampledNote(resampled->m_nDeviceRate, resampled->m_nRate)
                               : std::string());
    }
    // Shown, labelled and judged as the job's files will keep it.
    HoldAsStored(values);
}

void CAnalogInputPpg::StoreSample(int, const double values[2]) {
    const int row = m_listSamples->AddSample(m_listSamples->GetItemCount(), values,
                                             SampleMarks(m_test, values));
    m_listSamples->EnsureVisible(row);
    SetModified(true);
}

std::string CAnalogInputPpg::GetValueStatus(const double*, int) {
    return {};
}

void CAnalogInputPpg::ClearSeries() {
    if (m_listSamples->GetItemCount() > 0) {
        m_listSamples->DeleteAllItems();
        SetStatusText(0);
        SetModified(true);
    }
}

std::string CAnalogInputPpg::CaptureFileOnRecording(const std::string& path) const {
    // Every board's recording and the board file, not only the board in use: the Input dialog
    // may switch boards before the next run.
    std::vector<CProtectedFile> inputs = BoardInputFiles();
    inputs.insert(inputs.end(), m_testerFiles.begin(), m_testerFiles.end());
    if (m_replay) {
        inputs.push_back(
            {m_replay->GetFileName(), FormatString(kIdsRecordingNamed, m_replay->GetFileName())});
    }
    std::vector<std::string> files;
    if (m_btnSaveSamples->isChecked()) {
        files.push_back(path + ".raw");
    }
    if (m_btnSaveTrace->isChecked()) {
        files.push_back(path + ".ult");
    }
    for (const std::string& file : files) {
        if (std::string refusal = OutputRefusal(file, inputs); !refusal.empty()) {
            return refusal;
        }
    }
    return {};
}

void CAnalogInputPpg::StartCapture() {
    // The run's samples are scanned after it starts, not before.
    DropAcquisition();
    // Every run replays its recording from the start.
    if (m_replay) {
        m_replay->Rewind();
    }
    if (m_btnSaveSamples->isChecked() || m_btnSaveTrace->isChecked()) {
        CFileDialogOptions options;
        options.m_filters = {{"All Files (*.*)", "*.*"}};
        const std::optional<std::string> path = Prompter().GetSaveFileName(options);
        if (!path) {
            return;
        }
        if (const std::string clash = CaptureFileOnRecording(*path); !clash.empty()) {
            Prompter().MessageBox(clash, CPrompter::Icon::Stop, CPrompter::Buttons::Ok);
            return;
        }
        try {
            if (m_btnSaveSamples->isChecked()) {
                m_test.SetRawPath(*path + ".raw");
            }
            if (m_btnSaveTrace->isChecked()) {
                m_test.SetSpectrumPath(*path + ".ult");
            }
        } catch (const CException&) {
            // The run does not start; a file set already is not left to the idle measurements.
            m_test.SetRawPath("");
            m_test.SetSpectrumPath("");
            return;
        }
    }
    BeginRun();
    m_run.Begin();
    m_pProgress =
        new CProgressBar(QString::fromStdString(m_run.GetProgressText()), 100, 100, false, 0);
    m_pProgress->SetBarRange(0, m_run.GetProgressUpper(), 1);
    if (GetSheet() != nullptr) {
        GetSheet()->EnableTankSelection(false);
    }
    const CProfileReader& profile = Profile();
    m_test.SetShape(profile.GetProfileInt("Test", "Samples", 10),
                    profile.GetProfileInt("Test", "Count", 1024));
    SetStatusText(kIdsRunning);
    CaptureTick();
}

std::time_t CAnalogInputPpg::Now() const {
    return GetSheet() != nullptr ? GetSheet()->Now() : std::time(nullptr);
}

void CAnalogInputPpg::CaptureTick() {
    try {
        m_run.Tick();
    } catch (const CException& e) {
        // The acquisition failed: nothing stored; the same one is tried again, and the page
        // says why until one succeeds.
        SetInputNote(FormatString(kIdsInputFailed, e.ErrorText()));
    }
}

void CAnalogInputPpg::StopCapture(bool cancelled) {
    DropAcquisition();
    delete m_pProgress.data();
    m_run.End();
    UpdateButtons();
    if (GetSheet() != nullptr) {
        GetSheet()->EnableTankSelection(true);
    }
    m_test.SetShape(2, Profile().GetProfileInt("Test", "Count", 1024));
    const bool captured = !m_test.GetRawPath().empty() || !m_test.GetSpectrumPath().empty();
    m_test.SetRawPath("");
    m_test.SetSpectrumPath("");
    // Capture files that lost lines are said once, when the run ends; the samples are kept.
    if (const std::string failure = m_test.TakeCaptureFileError(); captured && !failure.empty()) {
        Prompter().MessageBox(failure, CPrompter::Icon::Stop, CPrompter::Buttons::Ok);
    }
    // Cut short, even before its first sample: the status says so rather than nothing.
    if (cancelled) {
        SetStatusText(kIdsIncomplete);
    }
}

void CAnalogInputPpg::ShowValues(const double values[2]) {
    ShowValue(values, 0);
    ShowValue(values, 1);
}

void CAnalogInputPpg::ShowValue(const double values[2], int band) {
    m_stcValue[band]->setText(QString::fromStdString(FormatC("%.4lf", values[band])));
    m_stcValueStatus[band]->setText(QString::fromStdString(GetValueStatus(values, band)));
}

void CAnalogInputPpg::CompleteRun() {
    StopCapture(false);
}

void CAnalogInputPpg::ShowRemaining(const std::string& text, int position) {
    if (m_pProgress == nullptr) {
        return;
    }
    m_pProgress->SetBarText(QString::fromStdString(text));
    m_pProgress->SetBarPos(position);
}

void CAnalogInputPpg::SetStatusText(int id) {
    m_stcStatus->SetStatus(id);
}

QString CAnalogInputPpg::StatusText() const {
    return m_stcStatus->Text();
}

QString CAnalogInputPpg::ValueText(int band) const {
    return m_stcValue[band]->text();
}

QString CAnalogInputPpg::ValueStatusText(int band) const {
    return m_stcValueStatus[band]->text();
}

void CAnalogInputPpg::OnSetActive() {
    if (!m_bInitialized) {
        m_bInitialized = true;
        OnInitDialog();
    }
    // The description may have been edited on the Tanks page since the tank was selected.
    ShowTankTitle();
    // A board still being opened starts the trace and the timer when it is ready.
    m_bActive = true;
    if (m_bInputReady) {
        StartActiveInput();
    }
    UpdateButtons();
    CVerizoPpg::OnSetActive();
}

bool CAnalogInputPpg::OnKillActive() {
    if (IsRunning()) {
        StopCapture(true);
    }
    m_bActive = false;
    DropAcquisition();
    KillPageTimer();
    m_wndTrace->Stop();
    return CVerizoPpg::OnKillActive();
}

void CAnalogInputPpg::KillPageTimer() {
    if (m_nTimer != 0) {
        m_timers.KillTimer(m_nTimer);
        m_nTimer = 0;
    }
}

void CAnalogInputPpg::OnTimer() {
    if (m_nTimer == 0) {
        return;
    }
    KillPageTimer();
    ShowWaiting();
    if (GetAcquisitionTurn() == kTurnPage) {
        SetAcquisitionTurn(kTurnBusy);
        if (m_bSettingsUsable) {
            CaptureTick();
        }
        SetAcquisitionTurn(kTurnTrace);
    }
    m_nTimer = m_timers.SetTimer(kTimerPeriod, [this] { OnTimer(); });
}

void CAnalogInputPpg::OnStartButton() {
    if (CanStart()) {
        StartCapture();
    }
    UpdateButtons();
}

void CAnalogInputPpg::OnCancelButton() {
    if (IsRunning()) {
        StopCapture(true);
    }
    UpdateButtons();
}

bool CAnalogInputPpg::ConfirmReset() {
    const std::string question = ResetQuestion();
    return question.empty() ||
           Prompter().MessageBox(question, CPrompter::Icon::Question,
                                 CPrompter::Buttons::OkCancel) == CPrompter::Answer::Ok;
}

std::string CAnalogInputPpg::ResetQuestion() const {
    return {};
}

void CAnalogInputPpg::OnResetButton() {
    if (m_listSamples->GetItemCount() > 0 && !IsRunning() && ConfirmReset()) {
        ClearSeries();
    }
    UpdateButtons();
}

}  // namespace zv
