#include "report/write_failure.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace wurlo {
namespace {

// The one place each that turns an error into the user's words: the
// window's German and the command line's English, for every errno a write
// or a read meets in practice.
TEST(WriteFailure, EachErrorHasItsWordsInBothLanguages) {
    struct Row {
        int errnum;
        const char* german;
        const char* english;
    };
    const Row rows[] = {
        {ENOENT, "Ordner nicht gefunden", "no such folder"},
        {ENOTDIR, "Ordner nicht gefunden", "no such folder"},
        {EACCES, "keine Schreibberechtigung", "permission denied"},
        {EROFS, "keine Schreibberechtigung", "permission denied"},
        {EISDIR, "ein Ordner dieses Namens ist vorhanden", "a folder of that name exists"},
        {ENOSPC, "kein Platz auf dem Datenträger", "no space left on the device"},
        {ENAMETOOLONG, "ungültiger Dateiname", "invalid file name"},
        {ENOMEM, "Schreibfehler", "write error"},
        {EIO, "Schreibfehler", "write error"},
        {EMFILE, "Schreibfehler", "write error"},
        {EBUSY, "von einem anderen Programm geöffnet", "in use by another program"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.errnum);
        const Error error = Error::fromErrno(row.errnum, "x");
        EXPECT_EQ(germanWriteReason(error), row.german);
        EXPECT_EQ(englishWriteReason(error), row.english);
    }
    EXPECT_EQ(reportNotSavedStatus("/o/x__Parameter.txt", Error::fromErrno(ENOSPC, "x")),
              "Datei nicht gespeichert (kein Platz auf dem Datenträger): /o/x__Parameter.txt");
    EXPECT_EQ(englishFileNotWritten("t.csv", Error::fromErrno(EISDIR, "x")),
              "cannot write \"t.csv\": is a folder");
}

TEST(WriteFailure, AReadFailureNamesItsRealCause) {
    struct Row {
        Error error;
        const char* english;
    };
    const Row rows[] = {
        {Error::fromErrno(ENOENT, "x"), "no such file"},
        {Error(ErrorKind::IsAFolder, "x", EISDIR), "is a folder"},
        {Error(ErrorKind::NotAFile, "x"), "not a regular file"},
        {Error::fromErrno(EACCES, "x"), "permission denied"},
        {Error::fromErrno(EIO, "x"), "read error"},
        {Error::fromErrno(ENOMEM, "x"), "not enough memory"},
        {Error::fromErrno(EMFILE, "x"), "too many open files"},
        {Error::fromErrno(EINTR, "x"), "interrupted system call"},
        {Error(ErrorKind::Other, "x"), "read error"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.english);
        EXPECT_EQ(englishReadReason(row.error), row.english);
    }
}

}  // namespace
}  // namespace wurlo
