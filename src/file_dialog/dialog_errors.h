#pragma once

namespace quarrix {

// Error codes of the dialog's handler.
namespace dialog_code {
constexpr int illegal_call = 5;
constexpr int beyond_list = 9;
constexpr int device_unavailable = 68;
constexpr int permission_denied = 70;
constexpr int not_ready = 71;
constexpr int path_not_found = 76;
// A host failure outside the family gets this base plus its errno, so it can never be
// taken for a tolerated code.
constexpr int host_failure_base = 1000;
}  // namespace dialog_code

// The code a host errno is reported as.
int dialog_error_code(int host_errno);

// Codes after which the dialog skips the failed step and goes on.
bool is_tolerated(int code);

// Ends the dialog from any depth with the code of an intolerable failure.
struct DialogAbort {
  int code;
};

}  // namespace quarrix
