// The statement as contestants read it: statement.html filled in, and spelt in TeX for the Kattis
// format.
#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <utility>

#include "checker/checker.h"
#include "packages/packages.h"
#include "packages/texts.h"

namespace pkg {
static_assert(task::kFirstSubtask == 1 && kSubtasks == 5, "statement.html scores subtasks 1 to 5");
// The statement says that a count beyond its limits of k and m is judged Invalid operation, which is
// the checker's rule for counts beyond its tables; an input beyond its node table could not be judged.
static_assert(task::kMaxPens == kMaxPens && task::kMaxSteps == kMaxSteps, "k and m are limited by the checker's tables");
static_assert(task::kMaxNodes <= kMaxNodes, "n fits the checker's node table");

namespace {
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
}  // namespace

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
}  // namespace pkg
