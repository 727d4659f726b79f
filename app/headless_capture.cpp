#include "headless_capture.h"

#include <memory>

#include "acquisition/sig_analog_input.h"
#include "acquisition/sig_exception.h"
#include "acquisition/sim_boards.h"
#include "analysis/engine_settings.h"
#include "analysis/verizo_engine.h"
#include "base/framework_exceptions.h"
#include "base/profile_reader.h"

namespace zv {
namespace {

// The page's message, one line per line on a console.
std::string ConsoleText(const std::string& text) {
    std::string lines;
    for (const char c : text) {
        if (c != '\r') {
            lines += c;
        }
    }
    return lines;
}

}  // namespace

int RunHeadlessCapture(const CProfileReader& profile, const CCaptureRequest& request,
                       CRunTime& time, std::ostream& out, std::ostream& err) {
    const CEngineSettings settings = CEngineSettings::Read(profile);
    const auto problems = settings.Problems();
    if (!problems.empty()) {
        err << "Zevodu: the settings cannot be used: " << problems.front() << "\n";
        return 2;
    }
    // Each capture page opens its own channel from the "Input" settings.
    const int board = profile.GetProfileInt("Input", "Board", 0);
    const int channel = profile.GetProfileInt("Input", "Channel", 0);
    const int rate = profile.GetProfileInt("Input", "Rate", 62500);
    const int gain = profile.GetProfileInt("Input", "Gain", 3);
    CSigAnalogInput referenceInput;
    CSigAnalogInput testInput;
    try {
        SigInitLibrary();
        referenceInput.OpenChannel(board, channel, rate, gain);
        if (request.m_bTest) {
            testInput.OpenChannel(board, channel, rate, gain);
        }
    } catch (const CException& e) {
        err << "Zevodu: " << ConsoleText(FormatOpenFailureMessage(board, channel, rate, gain, e))
            << "\n";
        return 2;
    }

    // A capture file on the board's own recording would spoil what the board plays next time.
    for (const std::string& path : {request.m_strSpectrum, request.m_strRaw}) {
        if (path.empty()) {
            continue;
        }
        if (const std::string refusal = OutputRefusal(path, BoardInputFiles()); !refusal.empty()) {
            err << "Zevodu: " << refusal << "\n";
            return 2;
        }
    }

    referenceInput.SetHighestFrequency(settings.HighestBandFrequency());
    testInput.SetHighestFrequency(settings.HighestBandFrequency());
    // Said once, as the capture page says it: the readings are not the device's own.
    auto told = std::make_shared<long>(0);
    auto capture = [&request, &err, told](CSigAnalogInput& input) {
        return CRunInput{[&request](CVerizoTest& engine) { engine.SetRawPath(request.m_strRaw); },
                         [&input, &err, told](CVerizoTest& engine, int sample, double values[2]) {
                             engine.Acquire(input, sample, values);
                             if (input.GetDeviceRate() > 0 && input.GetDeviceRate() != *told) {
                                 *told = input.GetDeviceRate();
                                 err << "Zevodu: "
                                     << FormatResampledNote(input.GetDeviceRate(), input.GetRate())
                                     << ".\n";
                             }
                         }};
    };
    CRunInputs inputs;
    inputs.m_bRetry = true;
    inputs.m_reference = capture(referenceInput);
    if (request.m_bTest) {
        inputs.m_test = capture(testInput);
    }
    return RunCaptureRuns(profile, settings, inputs, request.m_strSpectrum, time, out, err);
}

}  // namespace zv
