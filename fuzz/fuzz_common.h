#pragma once
// What every fuzz target of fuzz/ shares: how a finding ends the run, the paths of the fuzzer's own
// arguments, and a scratch folder that the target works in.

#include <filesystem>
#include <string>

namespace fuzz {

// Reports a finding the sanitizers cannot see (an exception the target must not let out, a broken
// promise of the code under test) and aborts, so that libFuzzer keeps the input.
[[noreturn]] void Finding(const std::string& what);

// A target that changes the current folder first makes the paths on the fuzzer's command line
// (corpus folders, -dict=, -artifact_prefix=, -exact_artifact_path=) absolute, so that the fuzzer
// still reads its corpus and writes its findings where it was told to.
void MakePathArgumentsAbsolute(int argc, char** argv);

// A new empty folder under TMPDIR, named after `prefix`, removed when the process ends normally.
std::filesystem::path MakeScratchFolder(const std::string& prefix);

}  // namespace fuzz
