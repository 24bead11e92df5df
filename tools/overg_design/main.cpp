// Prints the oversampling low-pass coefficient table as C++ source, to standard
// output or to the file named by the only argument.
#include <cstdio>
#include <exception>
#include <fstream>
#include <iostream>

#include "tools/overg_design/OverGDesign.h"

int main(int argc, char** argv)
{
  if (argc > 2) {
    std::cerr << "usage: " << argv[0] << " [output.cpp]\n";
    return 2;
  }
  std::string source;
  try {
    source = overg_design::TableSource();
  } catch (const std::exception& e) {
    std::cerr << argv[0] << ": " << e.what() << "\n";
    return 1;
  }
  if (argc == 2) {
    std::ofstream file(argv[1], std::ios::binary | std::ios::trunc);
    file << source;
    file.close();
    if (!file) {
      std::cerr << argv[0] << ": cannot write " << argv[1] << "\n";
      return 1;
    }
  } else {
    std::cout << source;
    std::cout.flush();
    if (!std::cout) return 1;
  }
  return 0;
}
