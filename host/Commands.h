#pragma once
// Registration point of the subcommands of `brindlemoor`.
//
// main() adds `render` and `info` itself. A subcommand kept in a source file of
// its own (host/EditorCommand.cpp) defines its Add...Command function below; the
// build compiles that file when it exists and main() calls the function. A
// subcommand's callback reports failure by throwing bmhost::HostError, which
// main() turns into one line on stderr and the error's exit status.

namespace CLI {
class App;
}

namespace bmhost {

// The component bundle the build made; --component overrides it.
const char* DefaultComponentPath();

// `brindlemoor editor`, defined in host/EditorCommand.cpp.
void AddEditorCommand(CLI::App& app);

}  // namespace bmhost
