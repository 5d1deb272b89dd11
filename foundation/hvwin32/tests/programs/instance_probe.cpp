// Answers each line of input with its instance id and the instance count.

#include <iostream>
#include <string>

#include "hvwin32/process.h"

int main() {
  for (std::string line; std::getline(std::cin, line);) {
    std::cout << halvo::win32::GetInstanceId() << " of " << halvo::win32::GetInstanceCount() << std::endl;
  }
}
