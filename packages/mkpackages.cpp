// mkpackages: writes a ready problem package per judging system from the shipped example, generated
// test data and the texts built in from this folder, each named after the problem: kattis/NAME
// (the Kattis problem package format, legacy version, for Kattis, problemtools and DOMjudge),
// kattis/NAME.zip (the same for DOMjudge's upload), cms/NAME (a CMS task folder in the Italian YAML
// layout) and polygon/NAME (a Polygon package). It also fills in the statement, which is printed to
// PDF between the two steps. The same sources always give the same files.
//   mkpackages statement --example DIR --signature TOKEN --tell-signature yes|no
//              [--public-signature TOKEN] OUT.html
//   mkpackages packages --name NAME --example DIR --signature TOKEN --statement FILE.html
//              --statement-pdf FILE --validate FILE --kattis FILE --cms FILE --cms-checker EXE
//              --testlib FILE [--tell-signature yes|no] [--public-signature TOKEN [--page FILE.html]] OUT
// --signature is the judges' token, in every stored output the judges' checkers read. With
// --tell-signature no, or with --public-signature (the token of the grader and the check page
// contestants are given), no file contestants are shown holds it. --page adds that check page to
// the files the Kattis format and CMS hand them.
// The packages are written only when OUT does not already hold exactly these files, with their
// modes, none older than what they are made from; then OUT's kattis, cms and polygon folders are
// replaced whole.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "checker/checker.h"
#include "gen/gen.h"
#include "packages/texts.h"
#include "validate/validate.h"

namespace fs = std::filesystem;

namespace {
// One test file; its name is also the input's first token, by which the demonstration submissions
// find the output they print.
struct Test {
  std::string name;
  int subtask;  // 0: the sample, which weighs nothing
  std::string input, output, answer;  // output: a reference output, whose pen counts are the answer
};

// The limits every package states: CPU seconds and MiB of memory per test file, and MiB of output
// where the format has an output limit. The largest legal output (T = 10, m = 100,004) is about
// 10.7 MB.
constexpr int kSeconds = 2, kMemoryMiB = 256, kOutputMiB = 16;

// The generated test cases: a few per subtask, small enough for the submissions to carry all their
// outputs, with the node and pen counts at the tables' limits among them. A subtask's test cases
// are one file: the checker scores a file by its lowest test case, which is a subtask's rule, and
// DOMjudge leaves a rejected file out of a group's lowest score.
struct Planned {
  int subtask, n, k, m, T;
};
const Planned kPlans[] = {
    {1, 8, 1, 12, 3},   {1, 204, 3, 150, 1}, {2, 20, 2, 40, 3},  {2, 60, 6, 90, 2},
    {3, 15, 3, 30, 3},  {3, 120, 5, 100, 2}, {4, 30, 2, 60, 3},  {4, 204, 404, 60, 1},
    {5, 1, 0, 0, 2},    {5, 40, 4, 80, 2},
};
// The statement's table has a row for each subtask, and packages/points a line.
constexpr int kSubtasks = static_cast<int>(task::kLastSubtask);
static_assert(task::kFirstSubtask == 1 && kSubtasks == 5, "statement.html scores subtasks 1 to 5");
// The statement says that a count beyond its limits of k and m is judged Invalid operation, which is
// the checker's rule for counts beyond its tables; an input beyond its node table could not be judged.
static_assert(task::kMaxPens == kMaxPens && task::kMaxSteps == kMaxSteps, "k and m are limited by the checker's tables");
static_assert(task::kMaxNodes <= kMaxNodes, "n fits the checker's node table");

std::string slurp(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  if (!f) throw std::runtime_error("cannot read " + p.string());
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// A file of the packages: its bytes, and whether it is a program. Programs get mode 0755, other
// files 0644 and folders 0755, whatever the umask: a judging system copies the modes it finds.
struct File {
  std::string bytes;
  bool program = false;
  bool shown = false;  // the judging system shows it to contestants
};
// The files by their paths under the output folder, such as "cms/pens/task.yaml".
using Files = std::map<std::string, File>;

constexpr fs::perms kFileMode = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                fs::perms::others_read;
constexpr fs::perms kProgramMode = kFileMode | fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;

void writeFile(const fs::path& p, const std::string& text) {
  std::ofstream f(p, std::ios::binary | std::ios::trunc);
  f << text;
  f.close();
  if (!f) throw std::runtime_error("cannot write " + p.string());
}

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> all;
  std::istringstream s(text);
  for (std::string l; std::getline(s, l);) all.push_back(l);
  return all;
}

// Replaces every `from` in text by `to`, never within what it put there.
void replaceAll(std::string& text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

// A number as the statement writes it, its digits in groups of three: 100,004.
std::string grouped(long long number) {
  std::string digits = std::to_string(number);
  for (std::size_t at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, ",");
  return digits;
}

// text with every {word} of `with` replaced by its value.
std::string fill(std::string text, const std::map<std::string, std::string>& with) {
  for (const auto& [word, value] : with) replaceAll(text, "{" + word + "}", value);
  return text;
}

// The subtasks' points from the table in `points`; subtask 4's are fixed by its scoring.
std::vector<int> subtaskPoints() {
  std::vector<int> points(kSubtasks + 1, -1);
  for (const std::string& line : lines(kPoints)) {
    int subtask = 0, p = -1;
    if (line[0] != '#' && std::sscanf(line.c_str(), "%d %d", &subtask, &p) == 2 && subtask >= 1 && subtask <= kSubtasks)
      points[static_cast<std::size_t>(subtask)] = p;
  }
  for (int subtask = 1; subtask <= kSubtasks; subtask++)
    if (points[static_cast<std::size_t>(subtask)] < 0)
      throw std::runtime_error("packages/points gives subtask " + std::to_string(subtask) + " no points");
  if (points[4] != 37) throw std::runtime_error("packages/points: subtask 4 is worth 37 points, 4 for the pens and 33 for the steps");
  points[0] = 0;
  return points;
}

// The lines between the signatures of an output in the canonical layout, which has the signature
// alone on its first and last lines.
std::string betweenSignatures(const std::string& output) {
  const std::size_t from = output.find('\n') + 1, to = output.rfind('\n', output.size() - 2) + 1;
  return output.substr(from, to - from);
}

// The same output with `signature` in place of its own.
std::string resigned(const std::string& output, const std::string& signature) {
  return signature + "\n" + betweenSignatures(output) + signature + "\n";
}

// The test cases of several canonical runs of one subtask as one run named `name`.
Test joined(const std::string& name, int subtask, const std::vector<Triple>& runs) {
  Test t{name, subtask, "", "", ""};
  std::string cases, steps;
  int T = 0;
  for (const Triple& r : runs) {
    const std::vector<std::string> head = lines(r.input);
    int part = 0;
    std::sscanf(head[1].c_str(), "%*d %d", &part);
    T += part;
    const std::size_t body = r.input.find('\n', r.input.find('\n') + 1) + 1;
    cases += r.input.substr(body);
    steps += betweenSignatures(r.output);
    t.answer += r.answer;
  }
  t.input = name + "\n" + std::to_string(subtask) + " " + std::to_string(T) + "\n" + cases;
  const std::string sig = lines(runs[0].output)[0];
  t.output = sig + "\n" + steps + sig + "\n";
  return t;
}

std::vector<Test> tests(const fs::path& example, const std::string& signature) {
  std::vector<Test> all;
  // The shipped example is the sample, its first token renamed after its file.
  std::string in = slurp(example / "input");
  all.push_back({"worked", 0, "worked" + in.substr(in.find('\n')), slurp(example / "output"), slurp(example / "answer")});
  std::uint64_t seed = 1;
  for (int subtask = 1; subtask <= kSubtasks; subtask++) {
    const std::string name = "subtask" + std::to_string(subtask);
    std::vector<Triple> runs;
    for (const Planned& p : kPlans) {
      if (p.subtask != subtask) continue;
      GenPlan g;
      g.subtask = p.subtask;
      g.n = p.n;
      g.k = p.k;
      g.m = p.m;
      g.T = p.T;
      g.seed = seed++;
      g.canonical = true;
      g.token = name;
      runs.push_back(generate(g));
    }
    all.push_back(joined(name, subtask, runs));
  }
  for (Test& t : all) t.output = resigned(t.output, signature);
  return all;
}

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

// The text with the blocks `<!--if WORD-->...<!--end-->` of the kept words kept and those of the
// other words dropped, their markers removed.
std::string choose(std::string text, const std::vector<std::string>& kept, const std::vector<std::string>& dropped) {
  std::vector<std::string> words = kept;
  words.insert(words.end(), dropped.begin(), dropped.end());
  for (const std::string& word : words) {
    const bool keep = std::find(kept.begin(), kept.end(), word) != kept.end();
    const std::string open = "<!--if " + word + "-->\n", close = "<!--end-->\n";
    for (std::size_t at = text.find(open); at != std::string::npos; at = text.find(open, at)) {
      const std::size_t end = text.find(close, at);
      if (end == std::string::npos) throw std::runtime_error("statement.html: <!--if " + word + "--> has no <!--end-->");
      if (keep)
        text.erase(end, close.size()).erase(at, open.size());
      else
        text.erase(at, end + close.size() - at);
    }
  }
  return text;
}

// Which token contestants read in the statement and its sample: the judges' own, when they write
// their outputs with it; none, when a grader of the setter's writes it for them (SIGNATURE holds
// its place in the sample); or, when they are given a grader and a check page of their own, the
// public token those write, never the judges'.
struct Told {
  std::string judges;  // CHECKER_SIGNATURE, which the judges' checkers take
  bool tell = true;    // the statement gives a token
  std::string open;    // the public token; empty: none
  std::string shown() const { return !open.empty() ? open : tell ? judges : "SIGNATURE"; }
  // Whether the files contestants are shown may hold the judges' token.
  bool judgesTokenShown() const { return open.empty() && tell; }
};

// The statement as contestants read it: statement.html with the token they are told, the limits,
// the points and the sample with the verdict the checker gives it.
std::string statementHtml(const Test& sample, const std::vector<int>& points, const Told& told,
                          const std::vector<std::string>& verdict) {
  int subtask = 0;
  std::sscanf(lines(sample.input)[1].c_str(), "%d", &subtask);
  std::map<std::string, std::string> with = {
      {"signature", told.shown()},
      {"seconds", std::to_string(kSeconds)},
      {"memory", std::to_string(kMemoryMiB)},
      {"output", std::to_string(kOutputMiB)},
      {"max-tests", grouped(task::kMaxTests)},
      {"max-nodes", grouped(task::kMaxNodes)},
      {"max-pens", grouped(task::kMaxPens)},
      {"max-steps", grouped(task::kMaxSteps)},
      {"sample-subtask", std::to_string(subtask)},
      {"sample-input", sample.input},
      {"sample-output", resigned(sample.output, told.shown())},
      {"sample-reference", lines(sample.answer)[0]},
      {"sample-message", verdict.at(0)},
      {"sample-score", verdict.at(1)}};
  for (int s = 1; s <= kSubtasks; s++) with["points" + std::to_string(s)] = std::to_string(points[static_cast<std::size_t>(s)]);
  std::vector<std::string> kept, dropped;
  for (const char* word : {"signature", "grader", "public"}) {
    const std::string w = word;
    const bool keep = w == "signature" ? told.judgesTokenShown() : w == "grader" ? !told.judgesTokenShown() : !told.open.empty();
    (keep ? kept : dropped).push_back(w);
  }
  return fill(choose(kStatementHtml, kept, dropped), with);
}

// The statement's HTML body in TeX, for the Kattis format's statement: its few tags and entities
// spelt as TeX spells them. The one table has three columns, the last one a paragraph.
std::string statementTex(const std::string& html) {
  const std::size_t from = html.find("<body>") + 6;
  std::string tex = html.substr(from, html.find("</body>") - from);
  // An exponent is spelt in math mode whole, its variables and minus signs plain there: plasTeX,
  // which makes the Kattis format's HTML, renders \textsuperscript as plain text.
  for (std::size_t at = tex.find("<sup>"); at != std::string::npos; at = tex.find("<sup>", at)) {
    const std::size_t end = tex.find("</sup>", at);
    std::string power = tex.substr(at + 5, end - at - 5);
    for (const char* tag : {"<var>", "</var>"}) replaceAll(power, tag, "");
    replaceAll(power, "&minus;", "-");
    tex.replace(at, end + 6 - at, "\\(^{" + power + "}\\)");
  }
  const std::pair<const char*, const char*> spelt[] = {
      {"%", "\\%"},
      {"<h1>", "\\problemname{"},
      {"</h1>", "}"},
      {"<h2>", "\\section*{"},
      {"</h2>", "}"},
      {"<p>", ""},
      {"</p>", ""},
      {"<var>", "\\("},
      {"</var>", "\\)"},
      {"<em>", "\\emph{"},
      {"</em>", "}"},
      {"<code>", "\\texttt{"},
      {"</code>", "}"},
      {"<pre>", "\\begin{verbatim}\n"},
      {"</pre>", "\\end{verbatim}"},
      {"<ul>", "\\begin{itemize}"},
      {"</ul>", "\\end{itemize}"},
      {"<li>", "\\item "},
      {"</li>", ""},
      {"<table>", "\\begin{center}\n\\begin{tabular}{llp{0.7\\textwidth}}"},
      {"</table>", "\\end{tabular}\n\\end{center}"},
      {"</th><th>", "} & \\textbf{"},
      {"</td><td>", " & "},
      {"<th>", "\\textbf{"},
      {"</th>", "}"},
      {"<tr>", ""},
      {"</tr>", " \\\\[0.3em]"},
      {"<td>", ""},
      {"</td>", ""},
      {"&hellip;", "\\ldots{}"},
      {"&le;", "\\(\\le\\)"},
      {"&minus;", "\\(-\\)"},
      {"&times;", "\\(\\times\\)"},
      {"&gt;", "\\(>\\)"},
      {"&lceil;", "\\(\\lceil\\)"},
      {"&rceil;", "\\(\\rceil\\)"}};
  for (const auto& [from, to] : spelt) replaceAll(tex, from, to);
  return tex.substr(tex.find_first_not_of('\n'));
}

// A Zip archive of the files under the folder `dir` of the packages, stored uncompressed, every
// entry a regular file (DOMjudge imports only zip files, and would turn a link into the text of its
// target's path). Fixed times, so that the same files give the same archive.
std::string zipOf(const Files& all, const std::string& dir) {
  std::uint32_t table[256];
  for (std::uint32_t n = 0; n < 256; n++) {
    std::uint32_t c = n;
    for (int b = 0; b < 8; b++) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
  auto le = [](std::string& out, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; i++) out += static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  constexpr std::uint32_t kDosDate = (0 << 9) | (1 << 5) | 1;  // 1980-01-01
  std::string zip, central;
  std::uint32_t count = 0;
  for (const auto& [path, file] : all) {
    if (path.rfind(dir + "/", 0) != 0) continue;
    const std::string name = path.substr(dir.size() + 1), &data = file.bytes;
    count++;
    std::uint32_t crc = 0xFFFFFFFFu;
    for (char ch : data) crc = table[(crc ^ static_cast<unsigned char>(ch)) & 0xFF] ^ (crc >> 8);
    crc ^= 0xFFFFFFFFu;
    const auto size = static_cast<std::uint32_t>(data.size()), offset = static_cast<std::uint32_t>(zip.size());
    const auto nameSize = static_cast<std::uint32_t>(name.size());
    le(zip, 0x04034b50, 4), le(zip, 20, 2), le(zip, 0, 2), le(zip, 0, 2), le(zip, 0, 2), le(zip, kDosDate, 2);
    le(zip, crc, 4), le(zip, size, 4), le(zip, size, 4), le(zip, nameSize, 2), le(zip, 0, 2);
    zip += name + data;
    le(central, 0x02014b50, 4), le(central, 0x0314, 2), le(central, 20, 2), le(central, 0, 2), le(central, 0, 2);
    le(central, 0, 2), le(central, kDosDate, 2), le(central, crc, 4), le(central, size, 4), le(central, size, 4);
    le(central, nameSize, 2), le(central, 0, 2), le(central, 0, 2), le(central, 0, 2), le(central, 0, 2);
    le(central, 0100644u << 16, 4), le(central, offset, 4);
    central += name;
  }
  const auto at = static_cast<std::uint32_t>(zip.size()), length = static_cast<std::uint32_t>(central.size());
  zip += central;
  le(zip, 0x06054b50, 4), le(zip, 0, 2), le(zip, 0, 2), le(zip, count, 2), le(zip, count, 2);
  le(zip, length, 4), le(zip, at, 4), le(zip, 0, 2);
  return zip;
}

// What every package is written from.
struct Sources {
  std::string name;  // the problem's short name
  std::vector<Test> all;
  std::vector<int> points;
  std::string html, pdf;  // the statement
  std::string page;       // the check page for contestants, with the public token; empty: none
  Told told;
};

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
  put("data/sample/testdata.yaml", kKattisSample);
  put("data/secret/testdata.yaml", fill(kKattisSecret, {{"total", total}}));
  for (const Test& t : s.all) {
    const std::string group = t.subtask == 0 ? "data/sample/" : "data/secret/" + t.name + "/";
    if (t.subtask == 0) {
      // The sample's answer is shown: where contestants may not read the judges' token it is the
      // reference pen count alone, which the checker takes as well as a reference output.
      show(group + t.name + ".in", t.input);
      show(group + t.name + ".ans", s.told.judgesTokenShown() ? t.output : t.answer);
      continue;
    }
    put(group + t.name + ".in", t.input);
    put(group + t.name + ".ans", t.output);
    put(group + "testdata.yaml", fill(kKattisSubtask, {{"subtask", std::to_string(t.subtask)},
                                                       {"points", std::to_string(s.points[static_cast<std::size_t>(t.subtask)])}}));
  }
  // Files the judging systems hand to contestants.
  if (!s.page.empty()) show("attachments/check.html", s.page);
  put("input_validators/validate.cpp", validatorAlone(validate));
  put("output_validators/checker-kattis.cpp", checker);
  put("submissions/accepted/accepted.cpp",
      submission("Each is the reference output: full score.", s.all, [](const Test& t, std::size_t) { return t.output; }));
  put("submissions/partially_accepted/partially_accepted.cpp",
      submission("Under subtask 3 each uses one pen more than the reference: 0.97 of its points.", s.all,
                 [](const Test& t, std::size_t) { return t.subtask == 3 ? withIdlePen(t.output) : t.output; }));
  put("submissions/wrong_answer/wrong_answer.cpp",
      submission("Each gives up (the counts -2) or stops before its closing signature.", s.all, rejected));
}

// The groups as CMS's GroupMin takes them: [points, files] per group, the sample's first.
std::string cmsGroups(const Sources& s) {
  std::string groups = "[";
  for (const Test& t : s.all)
    groups += std::string(groups.size() > 1 ? ", " : "") + "[" + std::to_string(s.points[static_cast<std::size_t>(t.subtask)]) + ", 1]";
  return groups + "]";
}

void cms(Files& out, const std::string& dir, const Sources& s, const std::string& source, const std::string& checker) {
  auto put = [&](const std::string& path, std::string bytes) { out[dir + "/" + path] = {std::move(bytes)}; };
  auto show = [&](const std::string& path, std::string bytes) { out[dir + "/" + path] = {std::move(bytes), false, true}; };
  put("task.yaml", fill(kCmsTask, {{"name", s.name}, {"seconds", std::to_string(kSeconds)}, {"memory", std::to_string(kMemoryMiB)},
                                   {"files", std::to_string(s.all.size())}, {"groups", cmsGroups(s)}}));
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

// A file name's number, two digits at least.
std::string numbered(std::size_t i) {
  std::string n = std::to_string(i);
  return n.size() < 2 ? "0" + n : n;
}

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
    groups += "                <group name=\"" + group + "\" points=\"" + points + "\" points-policy=\"" +
              (t.subtask == 0 ? "each-test" : "complete-group") + "\" feedback-policy=\"complete\"/>\n";
  }
  put("problem.xml", fill(kPolygonProblem, {{"name", s.name}, {"milliseconds", std::to_string(kSeconds * 1000)},
                                            {"bytes", std::to_string(kMemoryMiB * 1024 * 1024)},
                                            {"files", std::to_string(s.all.size())}, {"tests", tests}, {"groups", groups}}));
  put("files/cms_conf.py", fill(kPolygonCmsConf, {{"groups", cmsGroups(s)}, {"files", std::to_string(s.all.size())}}));
  put("statements/.pdf/english/problem.pdf", s.pdf, true);
  put("check.cpp", checker);
  put("README.md", fill(kPolygonReadme, {{"name", s.name}}));
}

// The folders of the packages, each written whole: the first part of every path.
std::vector<std::string> tops(const Files& all) {
  std::vector<std::string> found;
  for (const auto& [path, file] : all) {
    const std::string top = path.substr(0, path.find('/'));
    if (std::find(found.begin(), found.end(), top) == found.end()) found.push_back(top);
  }
  return found;
}

// Whether root already holds the packages: under their folders exactly these files and the
// folders that hold them, with their modes and bytes, no file older than `newest`.
bool upToDate(const fs::path& root, const Files& all, fs::file_time_type newest) {
  std::map<std::string, fs::perms> want, found;
  for (const auto& [path, file] : all) {
    want[path] = file.program ? kProgramMode : kFileMode;
    for (std::size_t at = path.find('/'); at != std::string::npos; at = path.find('/', at + 1)) want[path.substr(0, at)] = kProgramMode;
  }
  std::error_code failed;
  for (const std::string& top : tops(all)) {
    const fs::file_status st = fs::symlink_status(root / top, failed);
    if (!fs::is_directory(st)) return false;
    found[top] = st.permissions();
    for (fs::recursive_directory_iterator e(root / top, failed), end; !failed && e != end; e.increment(failed)) {
      const std::string path = fs::relative(e->path(), root).generic_string();
      const fs::file_status s = e->symlink_status(failed);
      if (failed || !(fs::is_directory(s) || fs::is_regular_file(s))) return false;
      found[path] = s.permissions();
      if (fs::is_regular_file(s)) {
        const auto it = all.find(path);
        if (it == all.end() || e->last_write_time() < newest || slurp(e->path()) != it->second.bytes) return false;
      }
    }
    if (failed) return false;
  }
  return found == want;
}

// Replaces the packages' folders under root by the files, with fixed modes.
void writeAll(const fs::path& root, const Files& all) {
  fs::create_directories(root);
  fs::permissions(root, kProgramMode);
  for (const std::string& top : tops(all)) fs::remove_all(root / top);
  for (const auto& [path, file] : all) {
    fs::path folder = root;
    for (std::size_t from = 0, at = path.find('/'); at != std::string::npos; from = at + 1, at = path.find('/', from)) {
      folder /= path.substr(from, at - from);
      if (fs::create_directory(folder)) fs::permissions(folder, kProgramMode);
    }
    writeFile(root / path, file.bytes);
    fs::permissions(root / path, file.program ? kProgramMode : kFileMode);
  }
}

// The newest modification time of the files the packages are made from, this program (which holds
// the fixed texts) among them.
fs::file_time_type newestOf(const std::vector<fs::path>& sources) {
  fs::file_time_type newest = fs::last_write_time("/proc/self/exe");
  for (const fs::path& p : sources) newest = std::max(newest, fs::last_write_time(p));
  return newest;
}

// The token settings both jobs take: --signature, --tell-signature yes|no (yes where not given) and
// --public-signature, refusing those that would show contestants one token and judge another.
Told toldOf(std::map<std::string, std::string>& opt) {
  Told told;
  told.judges = opt["signature"];
  const std::string tell = opt.count("tell-signature") > 0 ? opt["tell-signature"] : "yes";
  if (tell != "yes" && tell != "no") throw std::runtime_error("--tell-signature takes yes or no");
  told.tell = tell == "yes";
  if (opt.count("public-signature") == 0) return told;
  told.open = opt["public-signature"];
  if (told.open.size() != 32 || told.open.find_first_not_of("0123456789abcdef") != std::string::npos)
    throw std::runtime_error("--public-signature takes 32 lowercase hexadecimal digits, got '" + told.open + "'");
  if (told.open == told.judges)
    throw std::runtime_error("--public-signature is the judges' --signature: contestants would be handed the judges' token");
  if (!told.tell)
    throw std::runtime_error("--tell-signature no keeps the token out of the statement, but with --public-signature contestants "
                             "check their outputs with that token, which the statement then gives");
  return told;
}

int statement(std::map<std::string, std::string>& opt, const std::string& out) {
  const Told told = toldOf(opt);
  const fs::path example = opt["example"];
  const std::vector<Test> all = tests(example, told.judges);
  writeFile(out, statementHtml(all[0], subtaskPoints(), told, lines(slurp(example / "expected"))));
  return 0;
}

int packages(std::map<std::string, std::string>& opt, const std::string& out) {
  const std::string name = opt["name"];
  if (name.empty() || name.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789") != std::string::npos)
    throw std::runtime_error("--name takes lowercase letters and digits (problemtools' rule for a short name)");
  const fs::path example = opt["example"];
  const Told told = toldOf(opt);
  // The page checks outputs signed with the public token, and the statement must say so.
  if (opt.count("page") > 0 && told.open.empty()) throw std::runtime_error("--page needs --public-signature, the token the page was built with");
  const std::string page = opt.count("page") > 0 ? slurp(opt["page"]) : "";
  const Sources s{name, tests(example, told.judges), subtaskPoints(), slurp(opt["statement"]), slurp(opt["statement-pdf"]),
                  page, told};
  Files all;
  kattis(all, "kattis/" + name, s, slurp(opt["validate"]), slurp(opt["kattis"]));
  all["kattis/" + name + ".zip"] = {zipOf(all, "kattis/" + name)};
  cms(all, "cms/" + name, s, slurp(opt["cms"]), slurp(opt["cms-checker"]));
  polygon(all, "polygon/" + name, s, slurp(opt["testlib"]));
  // A statement or page made for other settings could still carry the judges' token.
  if (!told.judgesTokenShown())
    for (const auto& [path, file] : all)
      if (file.shown && file.bytes.find(told.judges) != std::string::npos)
        throw std::runtime_error(path + " holds the judges' signature token, which contestants are shown, and these settings keep "
                                 "it from them");
  std::vector<fs::path> sources;
  for (const char* f : {"input", "output", "answer"}) sources.push_back(example / f);
  for (const char* o : {"statement", "statement-pdf", "validate", "kattis", "cms", "cms-checker", "testlib"}) sources.push_back(opt[o]);
  if (opt.count("page") > 0) sources.push_back(opt["page"]);
  if (upToDate(out, all, newestOf(sources))) return 0;
  writeAll(out, all);
  std::cout << "mkpackages: wrote " << (fs::path(out) / "{kattis,cms,polygon}" / name).string() << " and "
            << (fs::path(out) / "kattis" / (name + ".zip")).string() << "\n";
  return 0;
}
}  // namespace

int main(int argc, char** argv) {
  const std::string job = argc > 1 ? argv[1] : "";
  const std::vector<const char*> need =
      job == "statement" ? std::vector<const char*>{"example", "signature", "tell-signature"}
                         : std::vector<const char*>{"name", "example", "signature", "statement", "statement-pdf", "validate",
                                                    "kattis", "cms", "cms-checker", "testlib"};
  std::map<std::string, std::string> opt;
  std::string out;
  for (int i = 2; i < argc; i++) {
    std::string a = argv[i];
    if (a.rfind("--", 0) == 0 && i + 1 < argc)
      opt[a.substr(2)] = argv[++i];
    else
      out = a;
  }
  bool usable = (job == "statement" || job == "packages") && !out.empty();
  for (const char* o : need) usable = usable && opt.count(o) > 0;
  if (!usable) {
    std::cerr << "usage: mkpackages statement --example DIR --signature TOKEN --tell-signature yes|no\n"
                 "                  [--public-signature TOKEN] OUT.html\n"
                 "       mkpackages packages --name NAME --example DIR --signature TOKEN --statement FILE.html\n"
                 "                  --statement-pdf FILE --validate FILE --kattis FILE --cms FILE --cms-checker EXE\n"
                 "                  --testlib FILE [--tell-signature yes|no] [--public-signature TOKEN [--page FILE.html]] OUT\n";
    return 2;
  }
  try {
    return job == "statement" ? statement(opt, out) : packages(opt, out);
  } catch (const std::exception& e) {
    std::cerr << "mkpackages: " << e.what() << "\n";
    return 1;
  }
}
