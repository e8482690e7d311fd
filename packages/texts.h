// The packages' fixed texts, built into mkpackages from the files beside it (cmake/embed.cmake).
// Words in braces, such as {points}, are filled in by mkpackages.
#pragma once

extern const char kStatementHtml[];  // statement.html, the statement's source
extern const char kPoints[];         // points, the subtasks' points
extern const char kSubmission[];     // submission.cpp, the demonstration submissions' frame
extern const char kKattisProblem[], kKattisDomjudge[], kKattisTestdata[], kKattisSample[], kKattisSecret[], kKattisSubtask[];
extern const char kCmsTask[], kCmsReadme[];
extern const char kPolygonProblem[], kPolygonCmsConf[], kPolygonReadme[];
extern const char kValidateLimits[];  // validate/validate.h, the task's limits, written into the validator packages carry
