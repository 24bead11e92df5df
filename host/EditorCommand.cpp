// `brindlemoor editor`: opens the component, asks it for its editor view as a
// host does (the Cocoa view property and the factory it names), applies
// parameter settings and scripted mouse events, lets the view's redraw timer
// run, and writes what the view shows as a PNG file.

#include <unistd.h>

#include <CLI/CLI.hpp>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "host/AtomicFile.h"
#include "host/Commands.h"
#include "host/Component.h"
#include "host/Interrupt.h"
#include "host/OutputTarget.h"
#include "host/StandardStreams.h"
#include "host/HostError.h"
#include "platform/graphics/IMouseMod.h"
#include "platform/lice/LICE_PNG.h"
#include "platform/view/HostView.h"
#include "platform/view/RunLoop.h"

namespace bmhost {

namespace {

struct EditorOptions {
  std::string output;                 // PNG file to write
  std::string component;              // bundle folder
  std::vector<std::string> settings;  // NAME=VALUE, applied before the view opens
  std::vector<std::string> clicks;    // X,Y
  std::vector<std::string> drags;     // X,Y,DY
  std::vector<std::string> wheels;    // X,Y,D
};

constexpr double kTick = 0.04;  // the view's redraw interval

// The comma-separated numbers of an event argument; exactly `count` finite ones.
std::vector<double> ParseNumbers(const std::string& option, const std::string& text, std::size_t count) {
  std::vector<double> values;
  std::size_t start = 0;
  while (true) {
    const std::size_t comma = text.find(',', start);
    const std::string piece = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    char* end = nullptr;
    const double v = std::strtod(piece.c_str(), &end);
    if (piece.empty() || *end != '\0' || !std::isfinite(v))
      throw HostError(ExitCode::kUsage, "--" + option + " '" + text + "': '" + piece + "' is not a number");
    values.push_back(v);
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  if (values.size() != count)
    throw HostError(ExitCode::kUsage, "--" + option + " '" + text + "' needs " + std::to_string(count) +
                                          " numbers separated by commas");
  return values;
}

// A position in the image (x from the left, y from the top) as the point the
// view receives: y counted from the view's bottom edge.
struct Point {
  double x, y;
};
Point ViewPoint(const View& view, double x, double y) { return Point{x, double(view.Height()) - y}; }

IMouseMod LeftButton() {
  IMouseMod m;
  m.L = true;
  return m;
}

void Click(View& view, const std::vector<double>& a) {
  const Point p = ViewPoint(view, a[0], a[1]);
  view.MouseDown(p.x, p.y, LeftButton(), 1);
  view.MouseUp(p.x, p.y, LeftButton());
}

// Press, move one pixel at a time by dy (positive down), release.
void Drag(View& view, const std::vector<double>& a) {
  const Point p = ViewPoint(view, a[0], a[1]);
  const double dy = std::trunc(a[2]);
  const int steps = int(std::fabs(dy) < 100000 ? std::fabs(dy) : 100000);
  const double step = dy < 0 ? 1.0 : -1.0;  // points grow upward
  view.MouseDown(p.x, p.y, LeftButton(), 1);
  double y = p.y;
  for (int i = 0; i < steps; ++i) {
    y += step;
    view.MouseDragged(p.x, y, LeftButton());
  }
  view.MouseUp(p.x, y, LeftButton());
}

void Wheel(View& view, const std::vector<double>& a) {
  const Point p = ViewPoint(view, a[0], a[1]);
  view.ScrollWheel(p.x, p.y, IMouseMod(), a[2]);
}

// One scripted mouse event: its kind and its numbers.
struct MouseEvent {
  std::string kind;            // click, drag or wheel
  std::vector<double> values;  // X,Y or X,Y,DY or X,Y,D
};

// Writes the image as a PNG to the output's descriptor, which stays the output's.
void WritePng(AtomicFile& out, const LICE_IBitmap& image) {
  errno = 0;
  const int fd = dup(out.Descriptor());
  std::FILE* stream = fd >= 0 ? fdopen(fd, "wb") : nullptr;
  if (stream == nullptr && fd >= 0) close(fd);
  bool ok = stream != nullptr && LICE_WritePNGToStream(stream, image);
  const int err = errno;
  if (stream != nullptr && std::fclose(stream) != 0) ok = false;
  if (!ok)
    throw HostError(ExitCode::kOutput, "cannot write '" + out.Destination() + "'" +
                                           (err != 0 ? std::string(": ") + std::strerror(err) : std::string()));
}

void RunEditor(const EditorOptions& o, const std::vector<MouseEvent>& events) {
  OutputTarget target = OutputTarget::Resolve(o.output);
  // The report keeps out of an image written to standard output; a standard
  // output that cannot take it is refused before anything is drawn.
  std::FILE* report = target.IsStandardOutput() ? stderr : stdout;
  if (report == stdout) RequireWritableStandardDescriptor(STDOUT_FILENO);
  OpenComponent c = OpenComponentAt(o.component);
  const ParamTable table = ReadParamTable(*c.host);
  ApplySettings(*c.host, table.Resolve(o.settings));

  HeadlessRunLoop loop;
  HostStatus status;
  std::unique_ptr<View> view = OpenCocoaView(*c.host, &loop, &status);
  if (!view) Require(status, "open its editor");
  loop.RunFor(kTick);  // first redraw: everything

  for (const MouseEvent& e : events) {
    if (e.kind == "click") Click(*view, e.values);
    if (e.kind == "drag") Drag(*view, e.values);
    if (e.kind == "wheel") Wheel(*view, e.values);
    loop.RunFor(kTick);
  }
  loop.RunFor(kTick);

  if (InterruptRequested())
    throw HostError(ExitCode::kInterrupted, "interrupted; '" + o.output + "' left as it was");
  AtomicFile out(std::move(target));
  WritePng(out, view->Image());
  out.Commit();

  std::string text = "wrote " + o.output + " (" + std::to_string(view->Width()) + "x" +
                     std::to_string(view->Height()) + ")\n";
  for (const ParamEntry& p : table.Entries()) {
    std::string name = p.name;
    if (name.size() < 9) name.resize(9, ' ');
    text += name + " " + ParameterValueText(*c.host, p.id) + "\n";
  }
  Print(report, text);
  view.reset();  // before the instance closes
}

}  // namespace

void AddEditorCommand(CLI::App& app) {
  static EditorOptions o;
  o.component = DefaultComponentPath();
  CLI::App* cmd = app.add_subcommand("editor", "Draw the effect's editor as a PNG image, after optional mouse input");
  cmd->add_option("-o,--output", o.output, "Output PNG file")->required()->type_name("FILE");
  CLI::Option* component = AddComponentOption(cmd, o.component);
  cmd->add_option("--set", o.settings, "Set a parameter first: NAME=VALUE (name in any case, _ for space, or id)")
      ->allow_extra_args(false)
      ->type_name("NAME=VALUE");
  struct EventOption {
    const char* kind;                       // click, drag or wheel
    const std::vector<std::string>* texts;  // the arguments given, in order
    CLI::Option* option;
    std::size_t count;                      // numbers each argument holds
  };
  static std::vector<EventOption> eventOptions;
  eventOptions = {
      {"click", &o.clicks,
       cmd->add_option("--click", o.clicks, "Click at X,Y (image pixels from the top-left corner)")
           ->allow_extra_args(false)
           ->type_name("X,Y"),
       2},
      {"drag", &o.drags,
       cmd->add_option("--drag", o.drags, "Press at X,Y, move by DY pixels (negative: up), release")
           ->allow_extra_args(false)
           ->type_name("X,Y,DY"),
       3},
      {"wheel", &o.wheels,
       cmd->add_option("--wheel", o.wheels, "Turn the wheel by D at X,Y")->allow_extra_args(false)->type_name("X,Y,D"),
       3},
  };
  cmd->callback([cmd, component] {
    if (o.output.empty()) throw HostError(ExitCode::kUsage, "empty file name for -o");
    CheckComponentName(component, o.component);
    // Mouse events in the order given on the command line, checked before
    // the component is opened.
    std::vector<MouseEvent> events;
    std::map<const CLI::Option*, std::size_t> used;
    for (const CLI::Option* opt : cmd->parse_order())
      for (const EventOption& e : eventOptions)
        if (e.option == opt) {
          const std::size_t i = used[opt]++;
          if (i < e.texts->size()) events.push_back({e.kind, ParseNumbers(e.kind, (*e.texts)[i], e.count)});
        }
    RunEditor(o, events);
  });
}

}  // namespace bmhost
