#include "cli/run_control.h"

#include <cerrno>
#include <cstdio>
#include <iostream>
#include <optional>
#include <streambuf>

#include "base/system.h"
#include "report/write_failure.h"

namespace wurlo::cli {
namespace {

// std::cout's buffer: bytes go to stdout in pieces, and the first write
// that fails is kept with the system's error number seen at that moment.
// Later output is dropped; the stream itself stays usable.
class StdoutSink : public std::streambuf {
public:
    StdoutSink() { setp(m_buffer, m_buffer + sizeof m_buffer); }

    [[nodiscard]] const std::optional<Error>& failure() const { return m_failure; }

protected:
    int_type overflow(int_type c) override {
        if (!flushBuffer()) return traits_type::not_eof(c);
        if (!traits_type::eq_int_type(c, traits_type::eof())) {
            *pptr() = traits_type::to_char_type(c);
            pbump(1);
        }
        return traits_type::not_eof(c);
    }

    int sync() override {
        flushBuffer();
        return 0;
    }

private:
    bool flushBuffer() {
        const std::size_t size = static_cast<std::size_t>(pptr() - pbase());
        setp(m_buffer, m_buffer + sizeof m_buffer);
        if (m_failure) return false;
        if (size == 0) return true;
        errno = 0;
        const bool written = std::fwrite(m_buffer, 1, size, stdout) == size && std::fflush(stdout) == 0;
        if (!written) {
            const int err = errno != 0 ? errno : EIO;
            m_failure = Error::fromErrno(err, "cannot write to stdout");
        }
        return written;
    }

    char m_buffer[64 * 1024];
    std::optional<Error> m_failure;
};

// Never destroyed: the streams flush std::cout once more at exit.
StdoutSink& sink() {
    static StdoutSink* const instance = new StdoutSink;
    return *instance;
}

[[nodiscard]] bool stdoutClosed() {
    const std::optional<Error>& failure = sink().failure();
    return failure && failure->systemError() == EPIPE;
}

}  // namespace

void beginRunControl() {
    catchStopSignals();
    useStandardStreamsAsBytes();
    std::cout.rdbuf(&sink());
}

bool runStopRequested() {
    return stopSignal() != StopSignal::None || sink().failure().has_value();
}

Status stdoutStatus() {
    if (const std::optional<Error>& failure = sink().failure()) return *failure;
    return {};
}

std::string stoppedLine(int64_t done, int64_t total, const std::string& unit) {
    std::string why;
    switch (stopSignal()) {
        case StopSignal::Interrupt:
            why = "interrupted";
            break;
        case StopSignal::Terminate:
            why = "terminated";
            break;
        case StopSignal::HangUp:
            why = "hung up";
            break;
        case StopSignal::None:
            if (stdoutClosed())
                why = "output closed";
            else if (sink().failure())
                why = "cannot write to stdout";
            break;
    }
    if (why.empty()) return {};
    return "wurlo-cli: stopped (" + why + ") after " + std::to_string(done) + " of " + std::to_string(total) +
           " " + unit + (total == 1 ? "\n" : "s\n");
}

int exitCodeAfterRun(ExitCode code) {
    std::cout.flush();
    switch (stopSignal()) {
        case StopSignal::Interrupt:
            return 130;
        case StopSignal::Terminate:
            return 143;
        case StopSignal::HangUp:
            return 129;
        case StopSignal::None:
            break;
    }
    if (stdoutClosed()) return 141;
    if (const std::optional<Error>& failure = sink().failure()) {
        std::cerr << "wurlo-cli: cannot write to stdout: " << englishWriteReason(*failure) << '\n';
        return code == ExitCode::Ok ? static_cast<int>(ExitCode::Failure) : static_cast<int>(code);
    }
    return static_cast<int>(code);
}

}  // namespace wurlo::cli
