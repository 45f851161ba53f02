#pragma once
// Default flags for a benchmark program: placed before the flags given on its command line, so
// that any of those wins (the library takes the last value of a flag).

#include <initializer_list>
#include <vector>

namespace ostrel {

class BenchmarkArguments {
public:
    BenchmarkArguments(int argc, char** argv, std::initializer_list<const char*> defaults) {
        arguments_.push_back(argv[0]);
        for (const char* flag : defaults) arguments_.push_back(const_cast<char*>(flag));
        for (int i = 1; i < argc; ++i) arguments_.push_back(argv[i]);
        argc_ = static_cast<int>(arguments_.size());
        arguments_.push_back(nullptr);
    }
    int& argc() { return argc_; }
    char** argv() { return arguments_.data(); }

private:
    std::vector<char*> arguments_;
    int argc_ = 0;
};

}  // namespace ostrel
