#include "base/error.h"

#include <cerrno>

namespace wurlo {

ErrorKind errorKindOfErrno(int errnum) {
    switch (errnum) {
        case ENOENT:
            return ErrorKind::NotFound;
        case ENOTDIR:
            return ErrorKind::NotAFolder;
        case EISDIR:
            return ErrorKind::IsAFolder;
        case EACCES:
        case EPERM:
        case EROFS:
            return ErrorKind::NoPermission;
        case ENOSPC:
#ifdef EDQUOT
        case EDQUOT:
#endif
        case EFBIG:
            return ErrorKind::NoSpace;
        case ENAMETOOLONG:
            return ErrorKind::NameTooLong;
        case ENOMEM:
            return ErrorKind::NoMemory;
        case EMFILE:
        case ENFILE:
        case EINTR:
        case EAGAIN:
            return ErrorKind::Transient;
        case EIO:
            return ErrorKind::ReadFailed;
        case EBUSY:
            return ErrorKind::Busy;
        default:
            return ErrorKind::Other;
    }
}

Error Error::fromErrno(int errnum, std::string message) {
    return Error(errorKindOfErrno(errnum), std::move(message), errnum);
}

}  // namespace wurlo
