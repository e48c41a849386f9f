// A fatal run-time error with its DOS run-time error number: 2 file not found,
// 3 path not found, 5 access denied, 100 disk read error, 101 disk write
// error, 200 division by zero, 201 range check, 203 heap overflow,
// 204 invalid pointer. The outermost frame turns it into the error trap.
#pragma once
#include <stdexcept>
#include <string>

namespace qm {

struct RunError : std::runtime_error {
    RunError(int code, const std::string& what) : std::runtime_error(what), code(code) {}
    int code;
};

// DOS run-time error number for an errno value from a failed file call.
int DosErrorFromErrno(int err, bool writing);

}  // namespace qm
