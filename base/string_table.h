// The tester's user-visible texts, loaded by their numbers through named ids. It sits in the
// lowest folder so every layer loads its texts from the one table.
#pragma once

#include <string>

namespace zv {

// The numbers are the table's own and stay fixed; a reference status or test result picks its
// word by offset (kIdsStatusOk + status); a test result through ResultWordId (job/judgement.h).
enum EStringId : int {
    kIdsAboutTip = 16,
    kIdsAboutMenu = 101,
    kIdsSheetTitle = 103,
    kIdsTitleDate = 104,   // a strftime format
    kIdsTankNumber = 105,  // one placeholder: the tank's number
    kIdsColumnStatus = 106,
    kIdsColumnTank = 107,
    kIdsColumnDescription = 108,
    kIdsSelectTank = 109,
    kIdsEngineMissing = 110,
    kIdsInitializing = 111,
    kIdsNoData = 112,
    kIdsSaveChanges = 113,
    kIdsUsingEngine = 114,        // one placeholder: the engine's version
    kIdsBoardNotInstalled = 115,  // one placeholder: the board number
    kIdsBand12k = 116,
    kIdsBand25k = 117,
    kIdsGeneratingGraph = 118,
    kIdsTimeRemaining = 119,
    kIdsStatusOk = 121,
    kIdsStatusLow = 122,
    kIdsStatusHigh = 123,
    kIdsStatusNoisey = 124,
    kIdsResultGood = 125,
    kIdsResultFail = 126,
    kIdsLeak = 127,
    kIdsRunning = 128,
    kIdsIncomplete = 129,
    kIdsResultInputFailed = 130,
    kIdsResultIncomplete = 131,
    kIdsUnusableSettings = 140,
    kIdsNewReference = 141,
    kIdsResetReference = 142,         // one placeholder: the reference's status
    kIdsResetReferenceAndTest = 143,  // one placeholder: the reference's status
    kIdsResetTest = 144,              // one placeholder: the test's result
    kIdsFileMenu = 160,
    kIdsOpenRecent = 161,
    kIdsNeedOkReference = 162,
    kIdsRefusedField = 163,  // one placeholder: the field's name; the refusal follows it
    kIdsRatioNotComputed = 5301,
    kIdsRatioReferenceNoNumber = 5303,
    kIdsRatioTestNoNumber = 5304,
    kIdsRatioOutOfRange = 5305,
    kIdsNoTemporaryFile = 5302,  // one placeholder: the folder
    kIdsTooManySamples = 5310,   // one placeholder: the most samples a report is made of
    // The record page: its headings, labels and units, from kIdsRecordTitle to
    // kIdsRecordSignatureDate.
    kIdsRecordTitle = 5320,
    kIdsRecordCustomer = 5321,
    kIdsRecordContractor = 5322,
    kIdsRecordSite = 5323,
    kIdsRecordTank = 5324,
    kIdsRecordResult = 5325,
    kIdsRecordThresholds = 5326,
    kIdsRecordReferenceSamples = 5327,
    kIdsRecordTestSamples = 5328,
    kIdsRecordName = 5329,
    kIdsRecordAddress = 5330,
    kIdsRecordCityLine = 5331,
    kIdsRecordTelephone = 5332,
    kIdsRecordOperator = 5333,
    kIdsRecordCertification = 5334,
    kIdsRecordExpiration = 5335,
    kIdsRecordTankNumber = 5336,
    kIdsRecordDescription = 5337,
    kIdsRecordTestDate = 5338,
    kIdsRecordTestTime = 5339,
    kIdsRecordTestResult = 5340,  // one placeholder: the result word
    kIdsRecordReferenceStatus = 5341,
    kIdsRecordPressures = 5344,
    kIdsRecordBeginning = 5345,
    kIdsRecordEnding = 5346,
    kIdsRecordBottle = 5347,
    kIdsRecordTankPressure = 5348,
    kIdsRecordPsi = 5349,  // one placeholder: the pressure
    kIdsRecordLeak = 5350,
    kIdsRecordMax = 5351,
    kIdsRecordLow = 5352,
    kIdsRecordHigh = 5353,
    kIdsRecordVar = 5354,
    kIdsRecordReferencePoints = 5355,
    kIdsRecordSampleNumber = 5358,
    kIdsRecordBand12k = 5359,
    kIdsRecordBand25k = 5360,
    kIdsRecordVersion = 5361,  // one placeholder: the version
    kIdsRecordSignature = 5362,
    kIdsRecordSignatureDate = 5363,
    kIdsRecordThresholdsAtPrinting = 5370,
    kIdsRecordBandEdges12k = 5375,
    kIdsRecordBandEdges25k = 5376,
    // After a band's edges in the test run, when the reference run laid it elsewhere: one
    // placeholder, the reference run's edges.
    kIdsRecordBandEdgesOfRuns = 5377,
    // The record's figures and what each is formed from; the report number and page line.
    kIdsRecordFigures = 5380,
    kIdsRecordTestMean = 5381,  // one placeholder: the number of test samples
    kIdsRecordTestMeanOne = 5382,
    kIdsRecordReferenceTrimmed = 5383,  // one placeholder: the number of reference samples
    kIdsRecordReferenceMean = 5384,     // one placeholder: the number of reference samples
    kIdsRecordReferenceOne = 5385,
    kIdsRecordReferenceNone = 5386,
    kIdsRecordRatio = 5387,
    kIdsRecordLevelSecond = 5388,
    kIdsRecordLevelLowest = 5389,
    kIdsRecordLeakLimit = 5390,    // one placeholder: the Leak threshold
    kIdsRecordLeakRule = 5393,
    // The report's print preview.
    kIdsPreviewTitle = 5394,
    kIdsPreviewPrint = 5395,
    kIdsPreviewZoomIn = 5396,
    kIdsPreviewZoomOut = 5397,
    kIdsPreviewClose = 5398,
    kIdsPreviewPrintFailed = 5399,
    kIdsReportNumber = 5391,       // one placeholder: the report number
    kIdsReportPageOfPages = 5392,  // in the spreadsheet's footer codes: &P the page, &N the pages
    // A recording that cannot be played: the first text names it, one of the next says why.
    kIdsRecordingUnplayable = 5400,  // one placeholder: the recording
    kIdsRecordingNoReading = 5401,
    kIdsRecordingBadReading = 5402,  // one placeholder: the line number
    kIdsRecordingBadAudio = 5403,
    kIdsRecordingCutShort = 5404,
    kIdsRecordingTooLong = 5405,  // one placeholder: the most readings a recording may hold
    // An output refused because it is an input: kIdsOutputIsInput, what the input is (one of
    // kIdsJobFileNamed to kIdsArchiveFileNamed), kIdsChooseAnotherName.
    kIdsOutputIsInput = 5408,  // one placeholder: the output
    kIdsChooseAnotherName = 5409,
    kIdsJobFileNamed = 5410,    // one placeholder: the file
    kIdsBoardFileNamed = 5411,  // one placeholder: the file
    kIdsRecordingNamed = 5412,  // one placeholder: the file
    kIdsRecordingDataBeyondFile = 5413,
    kIdsSettingsFileNamed = 5414,  // one placeholder: the file
    kIdsArchiveFileNamed = 5415,   // one placeholder: the file
    // Two placeholders each: the device's rate and the configured rate.
    kIdsResampled = 5420,
    kIdsRecordReferenceResampled = 5421,
    kIdsRecordTestResampled = 5422,
    kIdsInputFailed = 5423,   // one placeholder: why
    kIdsInputWaiting = 5424,  // one placeholder: whole seconds
    // The test archive in the window.
    kIdsArchiveFault = 5440,    // one placeholder: why
    kIdsArchiveWaiting = 5441,  // one placeholder: the number of records
    kIdsArchiveWaitingOne = 5442,
    kIdsArchiveMenu = 5443,
    kIdsArchiveHistoryMenu = 5444,
    kIdsRecordPreviousTest = 5445,  // one placeholder: date, time and verdict
    kIdsArchiveUnavailable = 5446,
    kIdsArchiveTitle = 5447,
    kIdsArchiveSearchLabel = 5448,
    kIdsArchiveHistoryTitle = 5449,  // one placeholder: the tank's number
    kIdsArchiveHistoryNoSite = 5450,
    kIdsArchiveFound = 5451,  // one placeholder: the number of runs
    kIdsArchiveHistoryNone = 5452,
    kIdsArchiveNoUserFile = 5453,
    kIdsArchiveNote = 5454,         // one placeholder: what the archive did with a text
    kIdsArchiveHistorySite = 5455,  // one placeholder: the site
    kIdsPreviousTestNotKnown = 5456,
    kIdsArchiveSearching = 5457,
    kIdsExportNoSamples = 5500,
    kIdsNotAPressure = 5530,  // one placeholder: the text typed
    // The Graphs page's charts.
    kIdsChartNoReference = 5531,
    kIdsChartNoTest = 5532,
    kIdsChartPointTip = 5533,   // "%d" the sample's number, then "%s" its ratio
    kIdsChartVerdict = 5534,    // one placeholder: the result word
    kIdsChartMeanRatio = 5535,  // one placeholder: the mean ratio's text
    kIdsChartNoRatio = 5536,
    // The window's own words: its title, what a save did, the tank list's reference status.
    kIdsTitleUntitled = 5600,
    kIdsJobSaved = 5601,  // one placeholder: the user file
    kIdsJobNotSaved = 5602,
    kIdsTankReferenceStatus = 5603,  // one placeholder: the reference's status word
    kIdsReady = 57345,
    kIdsCaps = 59137,
    kIdsNum = 59138,
    kIdsSaveChangesTo = 61699,  // one placeholder: the user file
    kIdsEnterNumber = 61715,
    kIdsMaxChars = 61720,    // one placeholder: the number of characters
    kIdsCreateFile = 61740,  // one placeholder: the path
};

// The text numbered id, or an empty text when there is none.
std::string LoadString(int id);

// The text numbered id with its placeholder ("%d", "%s" or "%1") replaced by value, as plain text:
// a value holding '%' stays as it is.
std::string FormatString(int id, const std::string& value);
std::string FormatString(int id, long long value);
// The text numbered id with its first two "%d" replaced by the values in order.
std::string FormatString(int id, long long first, long long second);

}  // namespace zv
