// mkpackages: writes a ready problem package per judging system from the shipped example, generated
// test data and the texts built in from this folder: kattis/ (the Kattis problem package format,
// legacy version, for Kattis, problemtools and DOMjudge), kattis.zip (the same for DOMjudge's
// upload), cms/ (a CMS task folder in the Italian YAML layout) and polygon/ (a Polygon package).
// The same sources always give the same files.
//   mkpackages --example DIR --signature TOKEN --validate FILE --kattis FILE --cms FILE
//              --cms-checker EXE --testlib FILE --statement-pdf FILE OUT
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

#include "gen/gen.h"
#include "packages/texts.h"

namespace fs = std::filesystem;

namespace {
// One test file; its name is also the input's first token, by which the demonstration submissions
// find the output they print.
struct Test {
  std::string name;
  int subtask;  // 0: the sample, which weighs nothing
  std::string input, output, answer;  // output: a reference output, whose pen counts are the answer
};

// The limits every package states: CPU seconds and MiB of memory per test file.
constexpr int kSeconds = 2, kMemoryMiB = 256;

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
constexpr int kSubtasks = 5;

std::string slurp(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  if (!f) throw std::runtime_error("cannot read " + p.string());
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

void write(const fs::path& p, const std::string& text) {
  fs::create_directories(p.parent_path());
  std::ofstream f(p, std::ios::binary | std::ios::trunc);
  f << text;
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

// The statement's HTML body in TeX, for the Kattis format's statement: its few tags and entities
// spelt as TeX spells them.
std::string statementTex() {
  const std::string html = kStatementHtml;
  const std::size_t from = html.find("<body>") + 6;
  std::string tex = html.substr(from, html.find("</body>") - from);
  const std::pair<const char*, const char*> spelt[] = {
      {"%", "\\%"},          {"<h1>", "\\problemname{"}, {"</h1>", "}"},      {"<h2>", "\\section*{"},
      {"</h2>", "}"},        {"<p>", ""},                {"</p>", ""},        {"<var>", "\\("},
      {"</var>", "\\)"},     {"&hellip;", "\\ldots"},    {"&le;", "\\(\\le\\)"}, {"&minus;", "\\(-\\)"}};
  for (const auto& [from, to] : spelt) replaceAll(tex, from, to);
  return tex.substr(tex.find_first_not_of('\n'));
}

// A Zip archive of the files under dir, stored uncompressed, with a link's target file in its
// place: DOMjudge imports only zip files and would turn a kept link into the text of its target's
// path. Fixed times, so that the same files give the same archive.
std::string zipOf(const fs::path& dir) {
  std::uint32_t table[256];
  for (std::uint32_t n = 0; n < 256; n++) {
    std::uint32_t c = n;
    for (int b = 0; b < 8; b++) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
  std::vector<fs::path> files;
  for (const auto& e : fs::recursive_directory_iterator(dir))
    if (fs::is_regular_file(e.path())) files.push_back(e.path());
  std::sort(files.begin(), files.end());
  auto le = [](std::string& out, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; i++) out += static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  constexpr std::uint32_t kDosDate = (0 << 9) | (1 << 5) | 1;  // 1980-01-01
  std::string zip, central;
  for (const fs::path& f : files) {
    const std::string name = fs::relative(f, dir).generic_string(), data = slurp(f);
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
  const auto count = static_cast<std::uint32_t>(files.size());
  const auto at = static_cast<std::uint32_t>(zip.size()), length = static_cast<std::uint32_t>(central.size());
  zip += central;
  le(zip, 0x06054b50, 4), le(zip, 0, 2), le(zip, 0, 2), le(zip, count, 2), le(zip, count, 2);
  le(zip, length, 4), le(zip, at, 4), le(zip, 0, 2);
  return zip;
}

// What every package is written from.
struct Sources {
  std::vector<Test> all;
  std::vector<int> points;
  std::string pdf;
};

void kattis(const fs::path& dir, const Sources& s, const std::string& validate, const std::string& checker) {
  const std::string total = std::to_string(s.points[1] + s.points[2] + s.points[3] + s.points[4] + s.points[5]);
  write(dir / "problem.yaml", fill(kKattisProblem, {{"memory", std::to_string(kMemoryMiB)}}));
  // DOMjudge's time limit; the format's own comes from the submissions' times.
  write(dir / ".timelimit", std::to_string(kSeconds) + "\n");
  write(dir / "problem_statement" / "problem.en.tex", statementTex());
  // DOMjudge shows a statement in PDF, HTML or text only.
  write(dir / "problem_statement" / "problem.pdf", s.pdf);
  write(dir / "data" / "testdata.yaml", fill(kKattisTestdata, {{"total", total}}));
  write(dir / "data" / "sample" / "testdata.yaml", kKattisSample);
  write(dir / "data" / "secret" / "testdata.yaml", fill(kKattisSecret, {{"total", total}}));
  for (const Test& t : s.all) {
    const fs::path group = dir / "data" / (t.subtask == 0 ? fs::path("sample") : fs::path("secret") / t.name);
    write(group / (t.name + ".in"), t.input);
    write(group / (t.name + ".ans"), t.output);
    if (t.subtask > 0)
      write(group / "testdata.yaml", fill(kKattisSubtask, {{"subtask", std::to_string(t.subtask)},
                                                          {"points", std::to_string(s.points[static_cast<std::size_t>(t.subtask)])}}));
  }
  write(dir / "input_validators" / "validate.cpp", validate);
  write(dir / "output_validators" / "checker-kattis.cpp", checker);
  write(dir / "submissions" / "accepted" / "accepted.cpp",
        submission("Each is the reference output: full score.", s.all, [](const Test& t, std::size_t) { return t.output; }));
  write(dir / "submissions" / "partially_accepted" / "partially_accepted.cpp",
        submission("Under subtask 3 each uses one pen more than the reference: 0.97 of its points.", s.all,
                   [](const Test& t, std::size_t) { return t.subtask == 3 ? withIdlePen(t.output) : t.output; }));
  write(dir / "submissions" / "wrong_answer" / "wrong_answer.cpp",
        submission("Each gives up (the counts -2) or stops before its closing signature.", s.all, rejected));
}

// The groups as CMS's GroupMin takes them: [points, files] per group, the sample's first.
std::string cmsGroups(const Sources& s) {
  std::string groups = "[";
  for (const Test& t : s.all)
    groups += std::string(groups.size() > 1 ? ", " : "") + "[" + std::to_string(s.points[static_cast<std::size_t>(t.subtask)]) + ", 1]";
  return groups + "]";
}

void cms(const fs::path& dir, const Sources& s, const std::string& source, const fs::path& checker) {
  write(dir / "task.yaml", fill(kCmsTask, {{"seconds", std::to_string(kSeconds)}, {"memory", std::to_string(kMemoryMiB)},
                                           {"files", std::to_string(s.all.size())}, {"groups", cmsGroups(s)}}));
  for (std::size_t i = 0; i < s.all.size(); i++) {
    write(dir / "input" / ("input" + std::to_string(i) + ".txt"), s.all[i].input);
    write(dir / "output" / ("output" + std::to_string(i) + ".txt"), s.all[i].answer);
  }
  write(dir / "statement" / "statement.pdf", s.pdf);
  write(dir / "check" / "checker.cpp", source);
  fs::copy_file(checker, dir / "check" / "checker");
  fs::permissions(dir / "check" / "checker", fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                                 fs::perms::others_read | fs::perms::others_exec);
  write(dir / "README.md", kCmsReadme);
}

// A file name's number, two digits at least.
std::string numbered(std::size_t i) {
  std::string n = std::to_string(i);
  return n.size() < 2 ? "0" + n : n;
}

void polygon(const fs::path& dir, const Sources& s, const std::string& checker) {
  std::string tests, groups;
  for (std::size_t i = 0; i < s.all.size(); i++) {
    const Test& t = s.all[i];
    const std::string group = std::to_string(t.subtask), points = std::to_string(s.points[static_cast<std::size_t>(t.subtask)]);
    write(dir / "tests" / numbered(i + 1), t.input);
    write(dir / "tests" / (numbered(i + 1) + ".a"), t.answer);
    tests += "                <test method=\"manual\" group=\"" + group + "\"" + (t.subtask == 0 ? " sample=\"true\"" : "") + "/>\n";
    groups += "                <group name=\"" + group + "\" points=\"" + points + "\" points-policy=\"" +
              (t.subtask == 0 ? "each-test" : "complete-group") + "\" feedback-policy=\"complete\"/>\n";
  }
  write(dir / "problem.xml", fill(kPolygonProblem, {{"milliseconds", std::to_string(kSeconds * 1000)},
                                                    {"bytes", std::to_string(kMemoryMiB * 1024 * 1024)},
                                                    {"files", std::to_string(s.all.size())}, {"tests", tests}, {"groups", groups}}));
  write(dir / "files" / "cms_conf.py", fill(kPolygonCmsConf, {{"groups", cmsGroups(s)}}));
  write(dir / "statements" / ".pdf" / "english" / "problem.pdf", s.pdf);
  write(dir / "check.cpp", checker);
  write(dir / "README.md", kPolygonReadme);
}
}  // namespace

int main(int argc, char** argv) {
  std::map<std::string, std::string> opt;
  std::string out;
  for (int i = 1; i < argc; i++) {
    std::string a = argv[i];
    if (a.rfind("--", 0) == 0 && i + 1 < argc)
      opt[a.substr(2)] = argv[++i];
    else
      out = a;
  }
  for (const char* need : {"example", "signature", "validate", "kattis", "cms", "cms-checker", "testlib", "statement-pdf"})
    if (opt.count(need) == 0 || out.empty()) {
      std::cerr << "usage: mkpackages --example DIR --signature TOKEN --validate FILE --kattis FILE --cms FILE\n"
                   "                  --cms-checker EXE --testlib FILE --statement-pdf FILE OUT\n";
      return 2;
    }
  try {
    const Sources s{tests(opt["example"], opt["signature"]), subtaskPoints(), slurp(opt["statement-pdf"])};
    const fs::path root(out);
    for (const char* p : {"kattis", "kattis.zip", "cms", "polygon"}) fs::remove_all(root / p);
    kattis(root / "kattis", s, slurp(opt["validate"]), slurp(opt["kattis"]));
    write(root / "kattis.zip", zipOf(root / "kattis"));
    cms(root / "cms", s, slurp(opt["cms"]), opt["cms-checker"]);
    polygon(root / "polygon", s, slurp(opt["testlib"]));
  } catch (const std::exception& e) {
    std::cerr << "mkpackages: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
