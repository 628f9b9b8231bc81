#include "base/error.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

namespace wurlo {
namespace {

TEST(Error, ErrnoValuesMapToTheirKinds) {
    struct Row {
        int errnum;
        ErrorKind kind;
    };
    const Row rows[] = {
        {ENOENT, ErrorKind::NotFound},    {ENOTDIR, ErrorKind::NotAFolder},
        {EISDIR, ErrorKind::IsAFolder},   {EACCES, ErrorKind::NoPermission},
        {EROFS, ErrorKind::NoPermission}, {ENOSPC, ErrorKind::NoSpace},
        {EFBIG, ErrorKind::NoSpace},      {ENAMETOOLONG, ErrorKind::NameTooLong},
        {ENOMEM, ErrorKind::NoMemory},    {EMFILE, ErrorKind::Transient},
        {EINTR, ErrorKind::Transient},    {EIO, ErrorKind::ReadFailed},
        {EXDEV, ErrorKind::Other},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.errnum);
        const Error e = Error::fromErrno(row.errnum, "x");
        EXPECT_EQ(e.kind(), row.kind);
        EXPECT_EQ(e.systemError(), row.errnum);
    }
}

TEST(Error, ResultHoldsEitherTheValueOrTheError) {
    Result<std::string> good(std::string("value"));
    ASSERT_TRUE(good.ok());
    EXPECT_EQ(*good, "value");

    Result<std::string> bad(Error(ErrorKind::Damaged, "table incomplete"));
    ASSERT_FALSE(bad.ok());
    EXPECT_EQ(bad.error().kind(), ErrorKind::Damaged);
    EXPECT_EQ(bad.error().message(), "table incomplete");

    const Status done;
    EXPECT_TRUE(done.ok());
    const Status failed = Error::fromErrno(ENOSPC, "disk full");
    ASSERT_FALSE(failed.ok());
    EXPECT_EQ(failed.error().kind(), ErrorKind::NoSpace);
}

}  // namespace
}  // namespace wurlo
