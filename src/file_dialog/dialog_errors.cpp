#include "file_dialog/dialog_errors.h"

#include <cerrno>

namespace quarrix {

int dialog_error_code(int host_errno) {
  switch (host_errno) {
    case ENOENT:
    case ENOTDIR:
    // A directory that may not be entered or listed leaves the dialog where it was,
    // exactly as a missing one does.
    case EACCES:
    case EPERM:
      return dialog_code::path_not_found;
    case EIO:
    case ENOMEDIUM:
      return dialog_code::not_ready;
    case ENODEV:
    case ENXIO:
      return dialog_code::device_unavailable;
    case EROFS:
      return dialog_code::permission_denied;
    default:
      return dialog_code::host_failure_base + host_errno;
  }
}

bool is_tolerated(int code) {
  switch (code) {
    case dialog_code::illegal_call:
    case dialog_code::beyond_list:
    case dialog_code::device_unavailable:
    case dialog_code::not_ready:
    case dialog_code::path_not_found:
      return true;
    default:
      return false;
  }
}

}  // namespace quarrix
