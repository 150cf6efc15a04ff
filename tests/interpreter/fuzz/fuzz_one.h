#pragma once
// One fuzzing input through the interpreter: the first byte picks the path (even: RunSource; odd:
// CompileUnit, then a call by name of each function the text declares), the rest is the source
// text. Every exception the interpreter raises is an expected outcome; what must never happen is a
// crash, a sanitizer report or a hang. A statement budget ends scripts that loop forever.

#include <cstddef>
#include <cstdint>

namespace interpreter::fuzzing {

void FuzzOne(const std::uint8_t* data, std::size_t size);

}  // namespace interpreter::fuzzing
