#pragma once

// The JSON API under /api/ (docs/WEB.md), each route answered from the
// core: the index's questions, the model's facts, the bill of materials,
// and the same tables as CSV or workbook downloads (the command line's
// writers). Nothing of a request reaches the file system but through the
// index: a model is named, the index gives its file.

#include <filesystem>
#include <optional>
#include <string>

#include "rules/rule_set.h"
#include "web/index_readers.h"
#include "web/web_answer.h"

namespace wurlo::web {

struct ApiContext {
    IndexReaders& readers;
    std::filesystem::path scratchFolder;    // for workbooks while they are made; the server's own
    const rules::RuleSet* rules = nullptr;  // the findings page's; none given
};

// `path` begins with "/api/". `ifNoneMatch` is the request's If-None-Match.
[[nodiscard]] WebAnswer answerApi(const std::string& path, const QueryParameters& parameters,
                                  const std::string& ifNoneMatch, ApiContext& context);

// A preview picture (JPEG) under its content hash: cached for a year, since
// the hash names its content; 304 when the browser holds it already.
[[nodiscard]] WebAnswer pictureAnswer(std::string jpeg, const std::string& hash,
                                      const std::string& ifNoneMatch);

}  // namespace wurlo::web
