#pragma once

// One answer of the web server as plain values, so that every page and
// question can be made and tested without a socket: status, type, body and
// extra headers. Requests reach the answers as their path and parameters.

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace wurlo::web {

// A request's parameters; a name may come more than once ("p=A&p=B").
using QueryParameters = std::multimap<std::string, std::string>;

struct WebAnswer {
    int status = 200;
    std::string contentType = "application/json; charset=utf-8";
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;
};

// {"fehler": MESSAGE} with the status; the message in German, for the page.
[[nodiscard]] WebAnswer errorAnswer(int status, const std::string& germanMessage);

}  // namespace wurlo::web
