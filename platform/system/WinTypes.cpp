// The calling thread's last error, and the Windows codes that stand for the C library's errors.
#include "platform/system/WinTypes.h"

#include <cerrno>

namespace Platform
{

namespace
{
// Keeps one last-error code per thread, turns C library errors into such codes and puts codes into
// words. A failed call's errno goes through SetLastErrorFromErrno into the thread's slot, from
// where GetLastError reads it and DescribeError can explain it. The slot is thread-local, so a
// failure on one thread does not overwrite another's code, and a code stays until the next set.
thread_local DWORD tLastError = ERROR_SUCCESS;
}

DWORD GetLastError()
{
    return tLastError;
}

void SetLastError(DWORD error)
{
    tLastError = error;
}

// Several errno values share a code, so the mapping cannot be turned back.
DWORD ErrorFromErrno(int errnoValue)
{
    switch (errnoValue)
    {
    case 0:
        return ERROR_SUCCESS;
    // A missing parent folder also gives ENOENT, so it is reported as a missing file too.
    case ENOENT:
        return ERROR_FILE_NOT_FOUND;
    case ENOTDIR:
    case ELOOP:
        return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
        return ERROR_ACCESS_DENIED;
    case EMFILE:
    case ENFILE:
        return ERROR_TOO_MANY_OPEN_FILES;
    case EBADF:
        return ERROR_INVALID_HANDLE;
    case ENOMEM:
        return ERROR_NOT_ENOUGH_MEMORY;
    case EXDEV:
        return ERROR_NOT_SAME_DEVICE;
    case EBUSY:
    case ETXTBSY:
        return ERROR_SHARING_VIOLATION;
    // Gives 183 rather than ERROR_FILE_EXISTS (80); DescribeError words both alike.
    case EEXIST:
        return ERROR_ALREADY_EXISTS;
    case EINVAL:
        return ERROR_INVALID_PARAMETER;
    case ENOSPC:
    case EDQUOT:
        return ERROR_DISK_FULL;
    case EFBIG:
        return ERROR_FILE_TOO_LARGE;
    case ENAMETOOLONG:
        return ERROR_FILENAME_EXCED_RANGE;
    case ENOTEMPTY:
        return ERROR_DIR_NOT_EMPTY;
    case ENOSYS:
    // On Linux ENOTSUP has the same value as EOPNOTSUPP, so it is covered here and a label of its
    // own would be a duplicate case.
    case EOPNOTSUPP:
        return ERROR_NOT_SUPPORTED;
    default:
        return ERROR_GEN_FAILURE;
    }
}

void SetLastErrorFromErrno(int errnoValue)
{
    SetLastError(ErrorFromErrno(errnoValue));
}

std::string DescribeError(DWORD error)
{
    switch (error)
    {
    case ERROR_SUCCESS:
        return "no error";
    case ERROR_FILE_NOT_FOUND:
        return "the file does not exist";
    case ERROR_PATH_NOT_FOUND:
        return "the folder does not exist";
    case ERROR_TOO_MANY_OPEN_FILES:
        return "too many files are open";
    case ERROR_ACCESS_DENIED:
        return "access is denied";
    case ERROR_NOT_ENOUGH_MEMORY:
        return "there is not enough memory";
    case ERROR_WRITE_FAULT:
        return "the disk could not be written";
    case ERROR_READ_FAULT:
        return "the disk could not be read";
    case ERROR_SHARING_VIOLATION:
        return "the file is in use";
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
        return "the file exists already";
    case ERROR_DISK_FULL:
        return "the disk is full";
    case ERROR_FILENAME_EXCED_RANGE:
        return "the name is too long";
    case ERROR_FILE_TOO_LARGE:
        return "the file is larger than the system allows";
    case ERROR_DIRECTORY:
        return "the name is not a folder";
    case ERROR_CANTWRITE:
        return "the file cannot be written";
    default:
        // ERROR_GEN_FAILURE ends here, so an errno without a mapping reads as "error 31".
        return "error " + std::to_string(error);
    }
}

} // namespace Platform
