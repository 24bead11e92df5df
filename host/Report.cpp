/*
 * Builds what the user sees of a render: the bar text, the bar redrawn in place on a stream, and
 * the summary lines. ProgressBar draws only when the whole percentage changes, and it tracks
 * whether a bar stands, so Clear and the destructor erase it at most once.
 */
#include "host/Report.h"

#include <algorithm>
#include <cstdarg>

namespace bmhost {

namespace {

// printf into a std::string of whatever length the text needs.
std::string StrFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The text is measured with a null buffer first. The first vsnprintf uses up args, so the copy
// made by va_copy does the real write, with one more byte for the terminator that std::string
// already holds. A negative count from an encoding error gives an empty string.
std::string StrFormat(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list again;
  va_copy(again, args);
  const int n = std::vsnprintf(nullptr, 0, format, args);
  va_end(args);
  std::string text(n > 0 ? static_cast<size_t>(n) : 0, '\0');
  if (n > 0) std::vsnprintf(text.data(), text.size() + 1, format, again);
  va_end(again);
  return text;
}

}  // namespace

std::string FormatProgress(int64_t done, int64_t total, int width) {
  // A total of zero or less shows a full bar. For example, 30 done of 120 at width 40 gives a
  // fraction of 0.25, with 10 filled and 25 percent.
  const double fraction = total > 0 ? std::clamp(static_cast<double>(done) / static_cast<double>(total), 0.0, 1.0) : 1.0;
  const int filled = static_cast<int>(fraction * width);
  const int percent = static_cast<int>(fraction * 100.0);
  char pct[8];
  // The width of three keeps the bar from shifting, and eight bytes hold "100%" with its
  // terminator.
  std::snprintf(pct, sizeof pct, "%3d%%", percent);
  return "[" + std::string(static_cast<size_t>(filled), '#') +
         std::string(static_cast<size_t>(width - filled), ' ') + "] " + pct;
}

ProgressBar::ProgressBar(std::FILE* out, bool enabled, int64_t total)
    : mOut(out), mEnabled(enabled), mTotal(total) {}

ProgressBar::~ProgressBar() { Clear(); }

void ProgressBar::Update(int64_t done) {
  if (!mEnabled) return;
  // Since mLastPercent starts at -1, the first Update draws even at 0 percent; done is capped at
  // total, so the figure never passes 100.
  const int percent = mTotal > 0 ? static_cast<int>(100 * std::min(done, mTotal) / mTotal) : 100;
  if (percent == mLastPercent) return;
  mLastPercent = percent;
  std::fprintf(mOut, "\rrendering %s", FormatProgress(done, mTotal, 40).c_str());
  std::fflush(mOut);
  mShown = true;
}

void ProgressBar::Clear() {
  if (!mShown) return;
  std::fputs("\r\033[K", mOut);  // back to column 0, erase to end of line
  std::fflush(mOut);
  mShown = false;
}

double SpeedFactor(int64_t frames, int sampleRate, double seconds) {
  // No measured time or no rate gives 0, which FormatSummary prints as a time without a speed.
  if (seconds <= 0.0 || sampleRate <= 0) return 0.0;
  return static_cast<double>(frames) / sampleRate / seconds;
}

std::string FormatSummary(const RenderSummary& s) {
  const double duration = s.sampleRate > 0 ? static_cast<double>(s.frames) / s.sampleRate : 0.0;
  std::string out;
  out += StrFormat("input:    %s, %d channel%s, %d Hz, %.3f s, peak %s, RMS %s\n", s.inputName.c_str(),
                   s.channels, s.channels == 1 ? "" : "s", s.sampleRate, duration,
                   FormatDbfs(s.input.Peak()).c_str(), FormatDbfs(s.input.Rms()).c_str());
  out += StrFormat("output:   %s, 32-bit float, peak %s, RMS %s\n", s.outputName.c_str(),
                   FormatDbfs(s.output.Peak()).c_str(), FormatDbfs(s.output.Rms()).c_str());
  // A factor of 0 means no QUALITY parameter was found; an offline render reports the top of the
  // band rather than QUALITY.
  if (s.factor == 0) {
    // The component has no QUALITY parameter: no factor to report.
  } else if (s.offline)
    out += StrFormat("factor:   N = %u, the oversampling factor (offline render: top of the band at %d Hz)\n",
                     s.factor, s.sampleRate);
  else
    out += StrFormat("factor:   N = %u, the oversampling factor (QUALITY %g at %d Hz)\n", s.factor,
                     s.quality, s.sampleRate);
  const double speed = SpeedFactor(s.frames, s.sampleRate, s.seconds);
  if (speed > 0.0)
    out += StrFormat("time:     %.3f s, %.1f times faster than real time\n", s.seconds, speed);
  else
    out += StrFormat("time:     %.3f s\n", s.seconds);
  return out;
}

}  // namespace bmhost
