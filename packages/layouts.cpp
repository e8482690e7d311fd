// Each judging system's package: the Kattis format (with the demonstration submissions), the CMS
// task folder in the Italian YAML layout and the Polygon package.
#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <utility>

#include "packages/packages.h"
#include "packages/texts.h"

namespace pkg {
namespace {
// The same run with one more pen in every test case, which starts on node 1 and never moves: under
// subtask 3 that costs a factor of 0.97, so the run is accepted with less than the full score.
// Reads the canonical layout: the signature, per test case "k m", the start nodes (when k > 0) and
// m steps, the signature.
std::string withIdlePen(const std::string& output) {
  std::vector<std::string> l = lines(output);
  std::string out = l[0] + "\n";
  for (std::size_t i = 1; i + 1 < l.size();) {
    int k = 0, m = 0;
    std::sscanf(l[i++].c_str(), "%d %d", &k, &m);
    out += std::to_string(k + 1) + " " + std::to_string(m) + "\n";
    out += (k > 0 ? l[i++] + " " : "") + "1\n";
    for (int s = 0; s < m; s++) out += l[i++] + "\n";
  }
  return out + l.back() + "\n";
}

// Outputs that are rejected: a run that gives up on every test case (the counts -2), or one that
// stops before its closing signature.
std::string rejected(const Test& t, std::size_t index) {
  std::vector<std::string> l = lines(t.output);
  std::string out = l[0] + "\n";
  if (index % 2 == 0) {
    int T = 0;
    std::sscanf(lines(t.input)[1].c_str(), "%*d %d", &T);
    for (int c = 0; c < T; c++) out += "-2 -2\n";
    return out + l.back() + "\n";
  }
  return t.output.substr(0, t.output.size() - l.back().size() - 1);
}

// A program that prints, for the test file its input names, the output stored for it.
std::string submission(const std::string& about, const std::vector<Test>& all,
                       std::string (*outputOf)(const Test&, std::size_t)) {
  std::string stored;
  for (std::size_t i = 0; i < all.size(); i++)
    stored += "    {\"" + all[i].name + "\", R\"out(" + outputOf(all[i], i) + ")out\"},\n";
  return fill(kSubmission, {{"about", about}, {"stored", stored}});
}

// validate.cpp with the table of limits it includes written in place of the include, so that the
// package carries one file that a judge compiles alone.
std::string validatorAlone(std::string source) {
  const std::string include = "#include \"validate.h\"\n", pragma = "#pragma once\n";
  const std::size_t at = source.find(include);
  if (at == std::string::npos) throw std::runtime_error("validate.cpp does not include validate.h, the table of limits");
  std::string table = kValidateLimits;
  const std::size_t once = table.find(pragma);
  if (once != std::string::npos) table.erase(once, pragma.size());
  return source.replace(at, include.size(), table);
}
}  // namespace

void kattis(Files& out, const std::string& dir, const Sources& s, const std::string& validate, const std::string& checker) {
  auto put = [&](const std::string& path, std::string bytes) { out[dir + "/" + path] = {std::move(bytes)}; };
  // Kattis and DOMjudge show the statement, the sample's files and the attachments.
  auto show = [&](const std::string& path, std::string bytes) { out[dir + "/" + path] = {std::move(bytes), false, true}; };
  const std::string total = std::to_string(s.points[1] + s.points[2] + s.points[3] + s.points[4] + s.points[5]);
  put("problem.yaml", fill(kKattisProblem, {{"memory", std::to_string(kMemoryMiB)}, {"output", std::to_string(kOutputMiB)}}));
  // DOMjudge's time limit; the format's own comes from the submissions' times.
  put(".timelimit", std::to_string(kSeconds) + "\n");
  // DOMjudge's names for the problem, which it would otherwise take from the zip's file name.
  put("domjudge-problem.ini", fill(kKattisDomjudge, {{"name", s.name}}));
  show("problem_statement/problem.en.tex", statementTex(s.html));
  // DOMjudge shows a statement in PDF, HTML or text only.
  show("problem_statement/problem.pdf", s.pdf);
  put("data/testdata.yaml", fill(kKattisTestdata, {{"total", total}}));
  put("data/secret/testdata.yaml", fill(kKattisSecret, {{"total", total}}));
  std::map<int, int> files;  // per subtask
  for (const Test& t : s.all) files[t.subtask]++;
  for (const Test& t : s.all) {
    // An answer is a reference output where there is one (the checker takes its pen counts), else
    // the reference pen counts, which the setter's data holds.
    const std::string& answer = t.output.empty() ? t.answer : t.output;
    if (t.subtask == 0) {
      // problemtools refuses a sample whose answer the output validator does not accept as an
      // output, which a reference output alone, signed with the judges' token, is; and Kattis and
      // DOMjudge show the sample's files. Where there is no such output, or contestants may not
      // read the judges' token, the package has no sample: the statement shows it.
      if (t.output.empty() || !s.told.judgesTokenShown()) continue;
      show("data/sample/" + t.name + ".in", t.input);
      show("data/sample/" + t.name + ".ans", t.output);
      put("data/sample/testdata.yaml", kKattisSample);
      continue;
    }
    // A subtask of several files gives each a group of its own within the subtask's, which takes
    // the lowest of them: DOMjudge leaves a rejected file, which writes no score, out of a group's
    // lowest score, but scores a group whose one file is rejected 0.
    const std::string subtask = "data/secret/subtask" + std::to_string(t.subtask) + "/";
    const std::string group = files[t.subtask] > 1 ? subtask + t.name + "/" : subtask;
    const std::string yaml = fill(kKattisSubtask, {{"subtask", std::to_string(t.subtask)},
                                                   {"points", std::to_string(s.points[static_cast<std::size_t>(t.subtask)])}});
    put(group + t.name + ".in", t.input);
    put(group + t.name + ".ans", answer);
    put(group + "testdata.yaml", yaml);
    put(subtask + "testdata.yaml", yaml);
  }
  // Files the judging systems hand to contestants.
  if (!s.page.empty()) show("attachments/check.html", s.page);
  put("input_validators/validate.cpp", validatorAlone(validate));
  put("output_validators/checker-kattis.cpp", checker);
  if (!s.generated) {
    if (!s.solution.file.empty()) put("submissions/accepted/" + s.solution.file, s.solution.source);
    return;
  }
  put("submissions/accepted/accepted.cpp",
      submission("Each is the reference output: full score.", s.all, [](const Test& t, std::size_t) { return t.output; }));
  put("submissions/partially_accepted/partially_accepted.cpp",
      submission("Under subtask 3 each uses one pen more than the reference: 0.97 of its points.", s.all,
                 [](const Test& t, std::size_t) { return t.subtask == 3 ? withIdlePen(t.output) : t.output; }));
  put("submissions/wrong_answer/wrong_answer.cpp",
      submission("Each gives up (the counts -2) or stops before its closing signature.", s.all, rejected));
}

namespace {
// The groups as CMS's GroupMin takes them: [points, files] per group, the samples' first, each
// group the files of one subtask, which follow each other.
std::string cmsGroups(const Sources& s) {
  std::vector<std::pair<int, int>> groups;  // subtask, files
  for (const Test& t : s.all) {
    if (groups.empty() || groups.back().first != t.subtask) groups.push_back({t.subtask, 0});
    groups.back().second++;
  }
  std::string text = "[";
  for (const auto& [subtask, files] : groups)
    text += std::string(text.size() > 1 ? ", " : "") + "[" + std::to_string(s.points[static_cast<std::size_t>(subtask)]) + ", " +
            std::to_string(files) + "]";
  return text + "]";
}

// The number of samples, which come first and are the public test cases.
std::size_t samples(const Sources& s) {
  return static_cast<std::size_t>(std::count_if(s.all.begin(), s.all.end(), [](const Test& t) { return t.subtask == 0; }));
}
}  // namespace

void cms(Files& out, const std::string& dir, const Sources& s, const std::string& source, const std::string& checker) {
  auto put = [&](const std::string& path, std::string bytes) { out[dir + "/" + path] = {std::move(bytes)}; };
  auto show = [&](const std::string& path, std::string bytes) { out[dir + "/" + path] = {std::move(bytes), false, true}; };
  std::string open;
  for (std::size_t i = 0; i < samples(s); i++) open += (i > 0 ? "," : "") + std::to_string(i);
  put("task.yaml", fill(kCmsTask, {{"name", s.name}, {"seconds", std::to_string(kSeconds)}, {"memory", std::to_string(kMemoryMiB)},
                                   {"files", std::to_string(s.all.size())}, {"public", open}, {"groups", cmsGroups(s)}}));
  for (std::size_t i = 0; i < s.all.size(); i++) {
    put("input/input" + std::to_string(i) + ".txt", s.all[i].input);
    put("output/output" + std::to_string(i) + ".txt", s.all[i].answer);
  }
  show("statement/statement.pdf", s.pdf);
  // The Italian loader makes every file of att/ an attachment.
  if (!s.page.empty()) show("att/check.html", s.page);
  put("check/checker.cpp", source);
  out[dir + "/check/checker"] = {checker, true};
  put("README.md", fill(kCmsReadme, {{"name", s.name}}));
}

namespace {
// A file name's number, two digits at least.
std::string numbered(std::size_t i) {
  std::string n = std::to_string(i);
  return n.size() < 2 ? "0" + n : n;
}
}  // namespace

void polygon(Files& out, const std::string& dir, const Sources& s, const std::string& checker) {
  // Polygon shows the statement and the sample's test.
  auto put = [&](const std::string& path, std::string bytes, bool shown = false) {
    out[dir + "/" + path] = {std::move(bytes), false, shown};
  };
  std::string tests, groups;
  for (std::size_t i = 0; i < s.all.size(); i++) {
    const Test& t = s.all[i];
    const std::string group = std::to_string(t.subtask), points = std::to_string(s.points[static_cast<std::size_t>(t.subtask)]);
    put("tests/" + numbered(i + 1), t.input, t.subtask == 0);
    put("tests/" + numbered(i + 1) + ".a", t.answer, t.subtask == 0);
    tests += "                <test method=\"manual\" group=\"" + group + "\"" + (t.subtask == 0 ? " sample=\"true\"" : "") + "/>\n";
    if (i == 0 || s.all[i - 1].subtask != t.subtask)
      groups += "                <group name=\"" + group + "\" points=\"" + points + "\" points-policy=\"" +
                (t.subtask == 0 ? "each-test" : "complete-group") + "\" feedback-policy=\"complete\"/>\n";
  }
  put("problem.xml", fill(kPolygonProblem, {{"name", s.name}, {"milliseconds", std::to_string(kSeconds * 1000)},
                                            {"bytes", std::to_string(kMemoryMiB * 1024 * 1024)},
                                            {"files", std::to_string(s.all.size())}, {"tests", tests}, {"groups", groups}}));
  put("files/cms_conf.py", fill(kPolygonCmsConf, {{"groups", cmsGroups(s)}, {"files", std::to_string(s.all.size())},
                                                  {"samples", std::to_string(samples(s))}}));
  put("statements/.pdf/english/problem.pdf", s.pdf, true);
  put("check.cpp", checker);
  put("README.md", fill(kPolygonReadme, {{"name", s.name}}));
}
}  // namespace pkg
