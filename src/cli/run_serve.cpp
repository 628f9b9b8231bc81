// wurlo-cli --serve: the web page over an index until Ctrl+C or a
// termination. The server lives in the core's web library (web/); this
// file turns the options into its settings and says on stderr what it does.

#include <iostream>
#include <memory>
#include <mutex>

#include "cli/line_text.h"
#include "cli/modes.h"
#include "cli/run_control.h"
#include "rules/rules_parser.h"
#include "text/path_text.h"
#include "web/access_token.h"
#include "web/listen_address.h"
#include "web/web_server.h"

namespace wurlo::cli {

ExitCode runServe(const CliArgs& args) {
    web::ServeOptions options;
    options.indexPath = *args.serveIndex;
    if (args.listen) {
        Result<web::ListenAddress> address = web::parseListenAddress(*args.listen);
        if (!address) {
            std::cerr << "wurlo-cli: " << address.error().message() << "\n\n" << usageText();
            return ExitCode::Usage;
        }
        options.address = *address;
    }
    if (args.tokenFile) {
        Result<std::string> token = web::readAccessToken(*args.tokenFile);
        if (!token) {
            std::cerr << "wurlo-cli: " << token.error().message() << '\n';
            return ExitCode::Failure;
        }
        options.token = *token;
    }
    if (args.checkRules) {
        // As with --check: a rules file that does not parse is a usage error.
        Result<rules::RuleSet> rules = rules::readRulesFile(toFsPath(*args.checkRules));
        if (!rules) {
            std::cerr << "wurlo-cli: " << lineText(rules.error().message()) << '\n';
            return ExitCode::Usage;
        }
        options.rules = std::make_shared<const rules::RuleSet>(std::move(*rules));
    }
    static std::mutex sayLock;
    options.say = [](const std::string& line) {
        const std::lock_guard<std::mutex> hold(sayLock);
        std::cerr << "wurlo-cli: " << line << std::endl;
    };
    options.stopRequested = runStopRequested;
    const Status served = web::serveIndex(options);
    if (!served) {
        std::cerr << "wurlo-cli: " << served.error().message() << '\n';
        return ExitCode::Failure;
    }
    std::cerr << "wurlo-cli: the server has stopped\n";
    return ExitCode::Ok;
}

}  // namespace wurlo::cli
