/*
 * Refuses command-line names given explicitly empty, and adds the shared --component option, whose
 * help shows as default whatever the string holds when added.
 */
#include "host/Commands.h"

#include <CLI/CLI.hpp>

#include "host/HostError.h"

namespace bmhost {

void RequireName(const CLI::Option* option, const std::string& value, const std::string& message) {
  // An option left out has a count of zero, so its empty default passes.
  if (option->count() > 0 && value.empty()) throw HostError(ExitCode::kUsage, message);
}

CLI::Option* AddComponentOption(CLI::App* command, std::string& component) {
  return command->add_option("--component", component, "Component bundle")->capture_default_str()->type_name("DIR");
}

void CheckComponentName(const CLI::Option* option, const std::string& component) {
  RequireName(option, component, "empty name for --component");
}

}  // namespace bmhost
