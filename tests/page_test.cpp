// The replay page, opened in a real browser (headless Chromium) at chosen moments: what it draws
// must be what the run did at that moment.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>

#include "tests/harness.h"
#include "tests/model.h"
#include "explain/explain.h"
#include "explain/history.h"

namespace {
std::string chromium() {
  const char* path = std::getenv("PATH");
  std::istringstream dirs(path != nullptr ? path : "");
  for (std::string dir; std::getline(dirs, dir, ':');)
    if (!dir.empty() && access((dir + "/chromium").c_str(), X_OK) == 0) return dir + "/chromium";
  return "";
}

// The page's DOM after its script ran, as headless Chromium dumps it.
std::string dumpDom(const std::string& browser, const std::string& page, const std::string& fragment) {
  char tmpl[] = "/tmp/page-test-profile-XXXXXX";
  std::string profile = mkdtemp(tmpl) != nullptr ? tmpl : "";
  std::vector<std::string> args{"--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking",
                                "--disable-component-update", "--disable-sync", "--user-data-dir=" + profile};
  if (geteuid() == 0) args.push_back("--no-sandbox");
  args.push_back("--dump-dom");
  args.push_back("file://" + page + fragment);
  Outcome o = runProgram(browser, args, scratch("browser.score", ""));
  std::error_code ignored;
  std::filesystem::remove_all(profile, ignored);
  return o.out;
}

struct Element {
  std::string name;
  std::map<std::string, std::string> attr;
  bool has(const std::string& cls) const {
    auto it = attr.find("class");
    if (it == attr.end()) return false;
    std::istringstream words(it->second);
    for (std::string w; words >> w;)
      if (w == cls) return true;
    return false;
  }
};

// The start tags of an HTML text with their attributes, entities in values resolved.
std::vector<Element> elements(const std::string& html) {
  std::vector<Element> all;
  for (std::size_t i = html.find('<'); i != std::string::npos; i = html.find('<', i + 1)) {
    std::size_t j = i + 1;
    if (j >= html.size() || !std::isalpha(static_cast<unsigned char>(html[j]))) continue;
    Element el;
    while (j < html.size() && (std::isalnum(static_cast<unsigned char>(html[j])) || html[j] == '-')) el.name += html[j++];
    for (;;) {
      while (j < html.size() && std::isspace(static_cast<unsigned char>(html[j]))) j++;
      if (j >= html.size() || html[j] == '>' || html[j] == '/') break;
      std::string name, value;
      while (j < html.size() && html[j] != '=' && html[j] != '>' && !std::isspace(static_cast<unsigned char>(html[j])))
        name += html[j++];
      if (j < html.size() && html[j] == '=' && j + 1 < html.size() && html[j + 1] == '"') {
        std::size_t end = html.find('"', j + 2);
        value = html.substr(j + 2, end - j - 2);
        j = end + 1;
      }
      for (auto [from, to] : {std::pair<const char*, const char*>{"&quot;", "\""}, {"&lt;", "<"}, {"&gt;", ">"}, {"&amp;", "&"}})
        for (std::size_t at; (at = value.find(from)) != std::string::npos;) value.replace(at, std::strlen(from), to);
      el.attr[name] = value;
    }
    all.push_back(el);
  }
  return all;
}

// The data-edge values of the elements with class cls, sorted and joined by spaces.
std::string edgesWith(const std::vector<Element>& els, const std::string& cls) {
  std::set<std::string> found;
  for (const Element& el : els)
    if (el.has(cls) && el.attr.count("data-edge")) found.insert(el.attr.at("data-edge"));
  std::string s;
  for (const std::string& e : found) s += (s.empty() ? "" : " ") + e;
  return s;
}

// Pen ends as "d1@3" (drawing end of pen 1 on node 3) and "e1@2", sorted and joined.
std::string pensOf(const std::vector<Element>& els) {
  std::set<std::string> found;
  for (const Element& el : els)
    for (auto [cls, mark] : {std::pair<const char*, const char*>{"draw-end", "d"}, {"erase-end", "e"}})
      if (el.has(cls)) found.insert(mark + el.attr.at("data-pen") + "@" + el.attr.at("data-node"));
  std::string s;
  for (const std::string& e : found) s += (s.empty() ? "" : " ") + e;
  return s;
}

// The text of the paragraph with the given id.
std::string textOf(const std::string& dom, const std::string& id) {
  std::size_t at = dom.find("id=\"" + id + "\"");
  if (at == std::string::npos) return "";
  std::size_t from = dom.find('>', at) + 1;
  return dom.substr(from, dom.find("</p>", from) - from);
}

struct Seen {
  const char* fragment;
  const char* place;  // data-case and data-moment, "C/T"
  const char* edges;  // every element of class edge
  const char* drawn;
  const char* ghost;
  const char* marked;  // "cycle: ...", "extra: ...", "missing: ...", "refused: ...", "attempt: ..."
  const char* pens;
  const char* note;  // a part of the note, or "" for none
};

struct PageCase {
  const char* name;
  const char* fixture;  // a folder of the fixture table, or nullptr for the texts
  std::string input, output, answer;
  const char* verdict;
  std::vector<Seen> seen;
  const char* dropped = "";  // a part of the line on the passing test cases not drawn, "" for none
};

std::string marks(const std::vector<Element>& els) {
  std::string s;
  for (const char* cls : {"cycle", "extra", "missing", "refused", "attempt"}) {
    std::string found = edgesWith(els, cls);
    if (!found.empty()) s += (s.empty() ? "" : "; ") + std::string(cls) + ": " + found;
  }
  return s;
}

TEST(ReplayPage, DrawsWhatTheRunDidAtEachMoment) {
  const std::string browser = chromium();
  if (browser.empty()) GTEST_SKIP() << "chromium is not on the PATH: the replay page cannot be opened (apt-get install chromium)";
  const std::string s = sig() + "\n";
  const std::vector<PageCase> table = {
      // Initial path 1-2-3; pen 1 on 3 draws 3-1 and erases 3-2.
      {"passing", "worked-example", "", "", "", "Correct",
       {{"#case=1&moment=1", "1/1", "1-2 2-3", "", "", "", "d1@3 e1@3", ""},
        {"#case=1&moment=2", "1/2", "1-2 1-3", "1-3", "2-3", "", "d1@1 e1@2", ""}}},
      // Step 1 only moves the ends; step 2 draws 3-2, which is there: refused, moments 1..2 shown.
      {"refused step", "step-draw-existing-edge", "", "", "", "Invalid operation",
       {{"#case=1&moment=9", "1/2", "1-2 2-3", "", "", "refused: 2-3", "d1@3 e1@3", "draws 3-2, which is already an edge"},
        {"#case=1&moment=1", "1/1", "1-2 2-3", "", "", "", "d1@3 e1@3", "draws 3-2"}}},
      // Step 1 closes the cycle 1-2-3 (moment 2); step 2 opens it again.
      {"cycle at one moment", "cycle-at-one-moment", "", "", "", "Invalid operation",
       {{"", "1/2", "1-2 1-3 2-3", "1-3", "3-4", "cycle: 1-2 1-3 2-3", "d1@1 d2@2 e1@4 e2@2", "the graph holds the cycle 3-1-2-3"},
        {"#case=1&moment=3", "1/3", "1-3 2-3 2-4", "2-4", "1-2", "", "d1@1 d2@4 e1@4 e2@1", "cycle"}}},
      // Subtask 4, no steps: the final graph keeps 2-3 and lacks 1-3.
      {"missed target under subtask 4", nullptr, "x 4 1\n3\n1 2\n2 3\n1 2\n1 3\n", s + "1 0\n2\n" + s, "1\n",
       "Partially correct",
       {{"#case=1&moment=1", "1/1", "1-2 2-3", "", "", "extra: 2-3; missing: 1-3", "d1@2 e1@2",
         "it keeps 2-3, which the target does not list, and lacks 1-3"}}},
      // T = 2: the second test case's drawing end stays on node 1. The page opens on it.
      {"two test cases", "second-case-fails", "", "", "", "Invalid operation",
       {{"", "2/1", "1-2", "", "", "", "d1@1 e1@1", "its drawing end stays on 1"},
        {"#case=1&moment=2", "1/2", "1-2 1-3", "1-3", "2-3", "", "d1@1 e1@2", ""}}},
      // A token that would be markup: the page shows it as text and draws no test case.
      {"bad signature", nullptr, "x 1 1\n2\n1 2\n1 2\n", "</script><img id=\"pwn\" src=x>&amp;\n", "0\n",
       "Invalid signature", {{"#case=1&moment=1", "0/0", "", "", "", "", "", ""}}},
      // 150 one-node test cases: the first 100 are drawn; a view of test case 130 opens the first.
      {"many test cases", "many-cases-lowest-late", "", "", "", "Partially correct",
       {{"#case=130&moment=1", "1/1", "", "", "", "", "d1@1 e1@1", ""}},
       "50 passing test cases are not drawn, from test case 101 on"},
  };
  for (const PageCase& c : table) {
    std::string dir = c.fixture != nullptr ? fixtureDir(c.fixture) : "";
    std::string in = c.fixture ? dir + "/input" : scratch("page-in", c.input);
    std::string out = c.fixture ? dir + "/output" : scratch("page-out", c.output);
    std::string ans = c.fixture ? dir + "/answer" : scratch("page-ans", c.answer);
    std::string page = scratch(testName(c.name) + ".html", "");
    std::vector<std::string> args{"explain", in, out, ans, "--html", page};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(&a[0]);
    std::ostringstream told, err;
    explain(static_cast<int>(argv.size()), argv.data(), told, err);
    const std::string source = slurp(page);
    EXPECT_EQ(source.find("<img"), std::string::npos) << c.name;
    for (const Seen& w : c.seen) {
      const std::string dom = dumpDom(browser, page, w.fragment);
      const std::vector<Element> els = elements(dom);
      const std::string at = std::string(c.name) + " " + w.fragment;
      const Element* view = nullptr;
      for (const Element& el : els)
        if (el.attr.count("data-verdict")) view = &el;
      ASSERT_NE(view, nullptr) << at << "\n" << dom;
      EXPECT_EQ(view->attr.at("data-verdict"), c.verdict) << at;
      EXPECT_EQ(view->attr.at("data-case") + "/" + view->attr.at("data-moment"), w.place) << at;
      EXPECT_EQ(edgesWith(els, "edge"), w.edges) << at;
      EXPECT_EQ(edgesWith(els, "drawn"), w.drawn) << at;
      EXPECT_EQ(edgesWith(els, "ghost"), w.ghost) << at;
      EXPECT_EQ(marks(els), w.marked) << at;
      EXPECT_EQ(pensOf(els), w.pens) << at;
      for (const Element& el : els) {
        EXPECT_FALSE(el.has("edge") && (el.has("ghost") || el.has("missing"))) << at;
        EXPECT_FALSE(el.attr.count("id") && el.attr.at("id") == "pwn") << at;
      }
      const std::string dropped = textOf(dom, "dropped");
      if (*c.dropped == '\0')
        EXPECT_EQ(dropped, "") << at;
      else
        EXPECT_NE(dropped.find(c.dropped), std::string::npos) << at << ": " << dropped;
      const std::string note = textOf(dom, "note");
      if (*w.note == '\0')
        EXPECT_EQ(note, "") << at;
      else
        EXPECT_NE(note.find(w.note), std::string::npos) << at << ": " << note;
    }
  }
}

// A page for every fixture, bad files included, with the verdict the checker gives.
TEST(ReplayPage, IsWrittenForEveryFixture) {
  for (const Fixture& f : fixtures()) {
    const std::string page = scratch("fixture.html", "");
    std::vector<std::string> args{"explain", f.dir + "/input", f.dir + "/output", f.dir + "/answer", "--html", page};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(&a[0]);
    std::ostringstream told, err;
    explain(static_cast<int>(argv.size()), argv.data(), told, err);
    const std::string expected = slurp(f.dir + "/expected");
    const std::string message = expected.substr(0, expected.find('\n'));
    EXPECT_NE(slurp(page).find("data-verdict=\"" + message + "\""), std::string::npos) << f.name;
    EXPECT_EQ(err.str(), "") << f.name;
  }
}

// The diagnosis of a generated run, with the run kept as the page gets it.
Diagnosis diagnoseKeeping(const Triple& run, History& kept) {
  const std::string in = scratch("kept-in", run.input);
  openFile(inf, in.c_str());
  openText(ouf, run.output.data(), run.output.size());
  openText(ans, run.answer.data(), run.answer.size());
  Diagnosis d = diagnose(in.c_str(), keepHistory(kept));
  finishHistory(kept, d);
  return d;
}

// What the page is given of each test case, the graph's changes per step as the timeline holds
// them and the pens' positions, against a plain replay of the generated files.
TEST(ReplayPage, KeepsEachStepAsTheFilesHaveIt) {
  int compared = 0;
  for (std::uint64_t seed = 1; seed <= 600; seed++) {
    GenPlan plan = drawPlan(seed);
    const Fault kinds[] = {Fault::none, Fault::cycle, Fault::missTarget};
    plan.fault = kinds[seed % 3];
    Triple run = generate(plan);
    History kept;
    Diagnosis d = diagnoseKeeping(run, kept);

    std::istringstream input(run.input), output(run.output);
    std::string token;
    int subtask = 0, T = 0;
    input >> token >> subtask >> T;
    output >> token;
    std::size_t next = 0;
    for (int t = 1; t <= T && next < kept.cases.size(); t++) {
      int n = 0, k = 0, m = 0;
      input >> n;
      std::set<NodePair> graph, initial;
      for (int j = 1, u, v; j < n && input >> u >> v;) j++, graph.insert(std::minmax(u, v));
      for (int j = 1, u, v; j < n && input >> u >> v;) j++;
      output >> k >> m;
      std::vector<int> draw(static_cast<std::size_t>(k + 1)), erase(draw);
      for (int i = 1; i <= k; i++) output >> draw[static_cast<std::size_t>(i)], erase[static_cast<std::size_t>(i)] = draw[static_cast<std::size_t>(i)];
      std::vector<std::array<int, 3>> steps(static_cast<std::size_t>(std::max(m, 0)));
      for (auto& st : steps) output >> st[0] >> st[1] >> st[2];
      const CaseHistory& c = kept.cases[next];
      if (c.tc != t) continue;
      next++;
      const std::string at = describe(plan) + ", test case " + std::to_string(t);
      EXPECT_EQ(std::vector<NodePair>(graph.begin(), graph.end()), c.initial) << at;
      EXPECT_EQ(std::vector<int>(draw.begin() + 1, draw.end()), c.starts) << at;
      ASSERT_EQ(c.moves.size(), static_cast<std::size_t>(c.last - 1)) << at;
      for (std::size_t s = 0; s < c.moves.size(); s++) {
        auto [i, x, y] = steps[s];
        int& p = draw[static_cast<std::size_t>(i)];
        int& q = erase[static_cast<std::size_t>(i)];
        const bool only = (p == q && x == y) || (p == y && q == x);
        const Move& mv = c.moves[s];
        const NodePair none{0, 0};
        EXPECT_EQ(mv.pen, i) << at << ", step " << s + 1;
        EXPECT_EQ(mv.drawAt, x) << at << ", step " << s + 1;
        EXPECT_EQ(mv.eraseAt, y) << at << ", step " << s + 1;
        ASSERT_EQ(mv.drawn, only ? none : NodePair(std::minmax(p, x))) << at << ", step " << s + 1;
        ASSERT_EQ(mv.erased, only ? none : NodePair(std::minmax(q, y))) << at << ", step " << s + 1;
        p = x, q = y;
      }
      compared++;
    }
  }
  EXPECT_GT(compared, 400);
}

// However many test cases a run declares and however long they are, the page keeps the failing
// one, the first passing one that missed its target, and the passing ones in order while they fit
// its limits; the rest it counts. Nine test cases of 30,000 steps: six fit the steps.
TEST(ReplayPage, KeepsTheFailureAndWhatFitsItsLimits) {
  GenPlan nine;
  nine.n = 6, nine.k = 2, nine.m = 30000, nine.T = 9;
  GenPlan failsLast = nine, failsNext = nine, missesLate = nine, oneNode;
  failsLast.fault = failsNext.fault = Fault::badStep;
  failsLast.seed = 6;  // test case 9 fails
  failsNext.seed = 2;  // test case 7 fails
  missesLate.fault = Fault::missTarget, missesLate.subtask = 5, missesLate.seed = 9;  // test case 8 misses its target
  oneNode.n = 1, oneNode.k = 1, oneNode.m = 0, oneNode.T = kKeptCases + 50;
  std::vector<int> firstSix{1, 2, 3, 4, 5, 6}, firstCases;
  for (int t = 1; t <= kKeptCases; t++) firstCases.push_back(t);
  struct Budget {
    const char* name;
    GenPlan plan;
    std::vector<int> kept;
    long long dropped;
    int firstDropped;
  };
  const Budget table[] = {
      {"passing runs fill the steps", nine, firstSix, 3, 7},
      {"the failing test case beyond them", failsLast, {1, 2, 3, 4, 5, 6, 9}, 2, 7},
      {"the failing test case right after them", failsNext, {1, 2, 3, 4, 5, 6, 7}, 0, 0},
      {"the first missed target beyond them", missesLate, {1, 2, 3, 4, 5, 6, 8}, 2, 7},
      {"small test cases fill the count", oneNode, firstCases, 50, kKeptCases + 1},
  };
  for (const Budget& b : table) {
    Triple run = generate(b.plan);
    History kept;
    Diagnosis d = diagnoseKeeping(run, kept);
    std::vector<int> tcs;
    long long passingSteps = 0;
    for (const CaseHistory& c : kept.cases) {
      tcs.push_back(c.tc);
      if (accepted(d.verdict) || c.tc != d.tc) passingSteps += static_cast<long long>(c.moves.size());
      EXPECT_EQ(c.moves.size(), static_cast<std::size_t>(c.last - 1)) << b.name << ", test case " << c.tc;
    }
    EXPECT_EQ(tcs, b.kept) << b.name;
    EXPECT_EQ(kept.dropped, b.dropped) << b.name;
    EXPECT_EQ(kept.firstDropped, b.firstDropped) << b.name;
    EXPECT_LE(passingSteps, kKeptSteps + kMaxSteps) << b.name;
  }
}

}  // namespace
