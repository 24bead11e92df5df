#pragma once
// Loads a component bundle through the component registry for a test; a bundle
// that does not load is a test failure with the registry's reason.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/host/ComponentBundle.h"

inline std::shared_ptr<ComponentBundle> LoadBundleOrFail(const char* folder)
{
  std::string error;
  auto bundle = ComponentBundle::Load(folder, &error);
  if (!bundle) ADD_FAILURE() << error;
  return bundle;
}
