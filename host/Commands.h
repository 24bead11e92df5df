#pragma once
// Registration point of the subcommands of `brindlemoor`.
//
// main() adds `render` and `info` itself. A subcommand kept in a source file of
// its own (host/EditorCommand.cpp) defines its Add...Command function below; the
// build compiles that file when it exists and main() calls the function. A
// subcommand's callback reports failure by throwing bmhost::HostError, which
// main() turns into one line on stderr and the error's exit status.

#include <string>

namespace CLI {
class App;
class Option;
}  // namespace CLI

namespace bmhost {

// A name given on the command line must name something: an empty one would
// otherwise read as not given (for the input, the demo; for --component, the
// built bundle). Throws HostError(kUsage, message) when `option` was given
// with an empty value.
void RequireName(const CLI::Option* option, const std::string& value, const std::string& message);

// Adds --component to a subcommand: the bundle folder, the built one unless
// given (an empty name is refused by CheckComponentName).
CLI::Option* AddComponentOption(CLI::App* command, std::string& component);
void CheckComponentName(const CLI::Option* option, const std::string& component);

// The component bundle the build made; --component overrides it.
const char* DefaultComponentPath();

// `brindlemoor editor`, defined in host/EditorCommand.cpp.
void AddEditorCommand(CLI::App& app);

}  // namespace bmhost
