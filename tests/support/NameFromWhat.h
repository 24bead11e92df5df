#pragma once
// Names the rows of a parameterised test after their `what` text: each
// character that is not a letter or a digit becomes '_'.

#include <gtest/gtest.h>

#include <cctype>
#include <string>

struct NameFromWhat {
  template <class Case>
  std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
    std::string name = info.param.what;
    for (char& c : name)
      if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
  }
};
