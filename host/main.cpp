// brindlemoor: the command line. Wiring of the subcommands and their options to
// the jobs that carry them out, and the one place that turns errors into
// messages and exit statuses.

#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cstdio>
#include <string>
#include <vector>

#include "host/Commands.h"
#include "host/HostError.h"
#include "host/InfoCommand.h"
#include "host/Interrupt.h"
#include "host/RenderJob.h"
#include "host/StandardStreams.h"

namespace {

// Prints "brindlemoor: <message>" as a single line on stderr; returns the
// exit status: the code's, or for an interrupt 128 + the signal's number. A
// reader of standard output that has gone ends the run without a message.
int Fail(bmhost::ExitCode code, std::string message) {
  if (code == bmhost::ExitCode::kReaderGone) return bmhost::kReaderGoneStatus;
  for (char& c : message)
    if (c == '\n' || c == '\r') c = ' ';
  std::fprintf(stderr, "brindlemoor: %s\n", message.c_str());
  return code == bmhost::ExitCode::kInterrupted ? bmhost::InterruptExitStatus() : static_cast<int>(code);
}

// What a command line that CLI11 refused is told. CLI11 checks the required
// options and the subcommand (and converts the values given) before it looks
// for the arguments it could not place, which would hide an unknown option
// behind a missing one ("render --bogus": "--output is required"). So the
// arguments that fit nowhere, in any subcommand given, are named first, in
// the order given; otherwise CLI11's own complaint.
std::string UsageMessage(const CLI::App& app, const CLI::ParseError& e) {
  const std::vector<std::string> unplaced = app.remaining(true);
  if (unplaced.empty()) return e.what();
  std::string message = unplaced.size() == 1 ? "The following argument was not expected:"
                                             : "The following arguments were not expected:";
  for (const std::string& arg : unplaced) message += " " + arg;
  return message;
}

void AddRenderCommand(CLI::App& app, bmhost::RenderOptions& o) {
  CLI::App* cmd = app.add_subcommand("render", "Render an audio file (or the built-in demo) through the effect");
  CLI::Option* input =
      cmd->add_option("input", o.input, "Input audio file, mono or stereo (default: the built-in demo)")
          ->type_name("FILE");
  CLI::Option* output =
      cmd->add_option("-o,--output", o.output, "Output WAV file, 32-bit float")->required()->type_name("FILE");
  CLI::Option* component = bmhost::AddComponentOption(cmd, o.component);
  cmd->add_option("--block", o.block, "Frames per render call")->capture_default_str()->type_name("N");
  cmd->add_option("--set", o.settings, "Set a parameter: NAME=VALUE (name in any case, _ for space, or id)")
      ->allow_extra_args(false)
      ->type_name("NAME=VALUE");
  cmd->add_flag("--offline", o.offline, "Declare offline rendering (top oversampling factor)");
  CLI::Option* stateIn =
      cmd->add_option("--state", o.stateIn, "Restore a saved state (.aupreset) before --set")->type_name("FILE");
  CLI::Option* stateOut =
      cmd->add_option("--save-state", o.stateOut, "Save the state (.aupreset) after rendering")->type_name("FILE");
  CLI::Option* rate = cmd->add_option("--rate", o.demoRate, "Sample rate of the demo, Hz")
                          ->capture_default_str()
                          ->type_name("HZ");
  cmd->callback([&o, rate, input, output, component, stateIn, stateOut] {
    using bmhost::RequireName;
    RequireName(input, o.input, "empty input file name; leave it out to render the demo");
    RequireName(output, o.output, "empty file name for -o");
    bmhost::CheckComponentName(component, o.component);
    RequireName(stateIn, o.stateIn, "empty file name for --state");
    RequireName(stateOut, o.stateOut, "empty file name for --save-state");
    if (!o.input.empty() && rate->count() > 0)
      throw bmhost::HostError(bmhost::ExitCode::kUsage, "--rate applies only to the demo, not to an input file");
    o.showProgress = isatty(STDERR_FILENO) != 0;
    const bmhost::RenderOutcome done = bmhost::RunRender(o);
    // The summary keeps out of audio or a state written to standard output.
    bmhost::Print(done.wroteStandardOutput ? stderr : stdout, bmhost::FormatSummary(done.summary));
  });
}

void AddInfoCommand(CLI::App& app, std::string& component) {
  CLI::App* cmd = app.add_subcommand("info", "Describe the component, its parameters and presets");
  CLI::Option* option = bmhost::AddComponentOption(cmd, component);
  cmd->callback([&component, option] {
    bmhost::CheckComponentName(option, component);
    const std::string description = bmhost::DescribeComponent(component);
    if (bmhost::InterruptRequested()) throw bmhost::HostError(bmhost::ExitCode::kInterrupted, "interrupted");
    bmhost::Print(stdout, description);
  });
}

int Run(int argc, char** argv) {
  CLI::App app{"Renders audio through the Brindlemoor effect component.", "brindlemoor"};
  app.require_subcommand(1);
  app.footer(
      "Exit status: 0 success, 1 internal error, 2 bad command line (option, parameter name or value),\n"
      "3 input audio file, 4 component bundle or a request the component refused, 5 output file,\n"
      "6 state file, 128 + N stopped by signal N (130: Ctrl-C); 141 the reader of standard output went away.");
  bmhost::RenderOptions render;
  render.component = bmhost::DefaultComponentPath();
  std::string infoComponent = bmhost::DefaultComponentPath();
  AddRenderCommand(app, render);
  AddInfoCommand(app, infoComponent);
#ifdef BRINDLEMOOR_HAS_EDITOR_COMMAND
  bmhost::AddEditorCommand(app);
#endif

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    if (e.get_exit_code() == 0) return app.exit(e);  // --help
    return Fail(bmhost::ExitCode::kUsage, UsageMessage(app, e) + " (see brindlemoor --help)");
  } catch (const bmhost::HostError& e) {
    return Fail(e.Code(), e.what());
  } catch (const std::exception& e) {
    return Fail(bmhost::ExitCode::kInternal, std::string("internal error: ") + e.what());
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // Before anything is opened: no file the run opens may take the number of a
  // standard descriptor that was closed.
  if (!bmhost::OpenClosedStandardDescriptors()) return static_cast<int>(bmhost::ExitCode::kInternal);
  bmhost::InstallInterruptHandlers();
  return bmhost::FinishStandardOutput(Run(argc, argv));
}
