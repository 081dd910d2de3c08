/*
 * Puts the problem records of a run into English at three levels: one record, the counts for a
 * whole log, and a message for a person that joins both. problemMessage builds on the other two
 * functions, so a change to their wording shows there too. The log is only read.
 */
#include "viewer/cli/ProblemReport.h"

#include <vector>

namespace viewer::cli {

namespace {

using Kind = ProblemRecord::Kind;
using Subject = ProblemRecord::Subject;

std::string counted(int n, const char* noun, const char* what) {
    return std::to_string(n) + " " + noun + (n == 1 ? "" : "s") + " " + what;
}

}  // namespace

std::string describeProblem(const ProblemRecord& p) {
    std::string where;
    // A page number of zero or less means there is no page to name. The image number is then left
    // out as well, even if the record has one.
    if (p.page <= 0) {
        where = p.subject == Subject::Page ? "a page" : "an image";
    } else {
        where = "page " + std::to_string(p.page);
        if (p.subject == Subject::Image) {
            where += p.image > 0 ? ", image " + std::to_string(p.image) : ", an image";
        }
    }
    const char* what = p.kind == Kind::Skipped   ? " skipped: "
                       : p.kind == Kind::Damaged ? " written but damaged: "
                                                 : " written, but ";
    return where + what + p.reason;
}

std::string problemSummary(const ProblemLog& log) {
    std::vector<std::string> parts;
    if (int n = log.count(Subject::Image, Kind::Skipped); n > 0) {
        parts.push_back(counted(n, "image", "skipped"));
    }
    if (int n = log.count(Subject::Image, Kind::Damaged); n > 0) {
        parts.push_back(counted(n, "image", "written but damaged"));
    }
    // Damaged pages and records of the remaining kind are not counted here, so the summary can be
    // empty while the log still holds records.
    if (int n = log.count(Subject::Page, Kind::Skipped); n > 0) {
        parts.push_back(counted(n, "page", "skipped"));
    }
    std::string text;
    for (const std::string& part : parts) {
        text += (text.empty() ? "" : ", ") + part;
    }
    return text;
}

std::string problemMessage(const ProblemLog& log, std::size_t maxLines) {
    const std::string summary = problemSummary(log);
    // An empty summary therefore gets the milder heading, and the uncounted records follow it as
    // notes.
    std::string text = summary.empty() ? "Everything was written, with these notes:"
                                       : "Not everything was written: " + summary + ".";
    text += "\n";
    const auto& problems = log.problems();
    for (std::size_t i = 0; i < problems.size() && i < maxLines; ++i) {
        text += "\n" + describeProblem(problems[i]);
    }
    // With 15 problems and maxLines 12, twelve are listed and the last line says "... and 3 more".
    if (problems.size() > maxLines) {
        text += "\n... and " + std::to_string(problems.size() - maxLines) + " more";
    }
    return text;
}

}  // namespace viewer::cli
