#pragma once
// Where the tests find their child program: beside the test program.

#include <string>

namespace ostrel::test {

std::string child_program();
std::string test_dir();

}  // namespace ostrel::test
