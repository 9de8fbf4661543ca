// Runs ffmpeg's ebur128 filter over a raw recording and reads the figures of its summary.
#include "LoudnessMeter.h"

#include "ChildProcess.h"

#include <cstdlib>
#include <optional>

namespace {

// Starts ffmpeg as a child process that decodes the raw samples, discards the decoded output and
// leaves the figures on its error stream, which goes to a log file in scratchDir. Once the wait
// for the child is over, the log is read back and summaryValue picks three numbers out of it. Each
// failure returns early with error filled in and measured still false.
const char* const kFfmpegPath = "/usr/bin/ffmpeg";
const int kTimeoutMs = 60000;

// The number after `label` that follows `heading` in the summary, which comes after every
// per-frame line.
std::optional<double> summaryValue(const std::string& log, const std::string& heading,
                                   const std::string& label)
{
    // The last match is taken, so earlier text that contains the word is passed over.
    const size_t summary = log.rfind("Summary:");
    if (summary == std::string::npos) {
        return std::nullopt;
    }
    const size_t section = log.find(heading, summary);
    if (section == std::string::npos) {
        return std::nullopt;
    }
    // "Peak:" stands under two headings, so the search starts at the heading; the lower-case
    // "peak:" of the heading itself does not match.
    const size_t at = log.find(label, section);
    if (at == std::string::npos) {
        return std::nullopt;
    }
    const char* start = log.c_str() + at + label.size();
    char* end = nullptr;
    // strtod skips the spaces after the label and stops at the unit, so "  -14.2 LUFS" gives
    // -14.2; without a number, end stays at start.
    const double value = std::strtod(start, &end);
    if (end == start) {
        return std::nullopt;
    }
    return value;
}

} // namespace

Loudness measureLoudness(const std::string& rawPath, int rate, int channels,
                         const std::string& scratchDir)
{
    Loudness result;
    ChildProcess::Options options;
    // The per-frame lines go to the verbose level, so the log holds the summary alone.
    options.argv = {kFfmpegPath,
                    "-nostdin",
                    "-hide_banner",
                    "-nostats",
                    "-f",
                    "s16le",
                    "-ar",
                    std::to_string(rate),
                    "-ac",
                    std::to_string(channels),
                    "-i",
                    rawPath,
                    "-af",
                    "ebur128=peak=sample+true:framelog=verbose",
                    "-f",
                    "null",
                    "-"};
    options.environment = currentEnvironment({});
    options.stdoutPath = scratchDir + "/ffmpeg.out";
    options.stderrPath = scratchDir + "/ffmpeg.err";
    ChildProcess ffmpeg(options);
    if (!ffmpeg.started()) {
        result.error = "ffmpeg did not start: " + ffmpeg.launchError();
        return result;
    }
    const std::optional<ExitResult> exit = ffmpeg.waitExit(kTimeoutMs);
    // Read before the exit check, since the log also explains a failure.
    const std::string log = ffmpeg.stderrText();
    if (!exit || !exit->exited || exit->status != 0) {
        result.error = "ffmpeg failed: " + log;
        return result;
    }
    const auto integrated = summaryValue(log, "Integrated loudness:", "I:");
    const auto truePeak = summaryValue(log, "True peak:", "Peak:");
    const auto samplePeak = summaryValue(log, "Sample peak:", "Peak:");
    // All three must be present; a partial summary counts as no measurement.
    if (!integrated || !truePeak || !samplePeak) {
        result.error = "no ebur128 summary in ffmpeg's log: " + log;
        return result;
    }
    result.measured = true;
    result.integratedLufs = *integrated;
    result.truePeakDbtp = *truePeak;
    result.samplePeakDbfs = *samplePeak;
    return result;
}
