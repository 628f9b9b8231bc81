#pragma once

// wurlo-cli --serve: the read-only web page over a vault index. The server
// answers GET and HEAD only; every page and question comes from the core
// (web/api_routes.h), the page's files from the program itself
// (web/web_assets.h). It runs until `stopRequested` says so, then ends the
// connections in hand and returns.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "base/error.h"
#include "rules/rule_set.h"
#include "web/listen_address.h"

namespace wurlo::web {

struct ServeOptions {
    std::string indexPath;
    ListenAddress address;
    std::optional<std::string> token;  // when set, every request must carry it
    // The rules the findings page checks the index against; none: the page
    // says that no rules file was given.
    std::shared_ptr<const rules::RuleSet> rules;
    int threads = 0;  // workers, each with its own connection; 0: from the cores
    std::function<bool()> stopRequested;
    // Told each line worth a log (English): where it listens, an index
    // replaced or gone.
    std::function<void(const std::string&)> say;
};

// Fails before serving when the index cannot be opened or the address
// cannot be had; ok after a requested stop.
[[nodiscard]] Status serveIndex(const ServeOptions& options);

}  // namespace wurlo::web
