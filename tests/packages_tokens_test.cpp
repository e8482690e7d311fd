// The judges' token kept from contestants: where their outputs are signed by a grader of the
// setter's, or by the grader and check page they are given, which write a public token, no file
// they are shown holds the judges' token in any form, and the statement, its sample and the page
// agree on the public one; settings that could not agree are refused.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/packages_harness.h"

namespace {
// The files each judging system shows contestants, by the start of their paths: the statements,
// the sample's files and the attachments (CMS shows its public test case's outcome only, but its
// files are listed too).
const char* const kShown[] = {"kattis/pens/problem_statement/", "kattis/pens/data/sample/", "kattis/pens/attachments/",
                              "cms/pens/statement/", "cms/pens/att/", "cms/pens/input/input0.txt",
                              "cms/pens/output/output0.txt", "polygon/pens/statements/", "polygon/pens/tests/01"};

// The forms in which a file might hold a token: as it is, in capitals, in UTF-16 either way round,
// as the hex of its bytes, and in base64 (a page carries its WebAssembly so) from each of the three
// places it can start within a group of three bytes, as the letters that its bytes alone decide.
std::vector<std::string> spellings(const std::string& token) {
  const auto byte = [](char c) { return static_cast<std::uint32_t>(static_cast<unsigned char>(c)); };
  std::string upper, le, be, hex;
  for (char c : token) {
    upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    le += std::string{c, '\0'};
    be += std::string{'\0', c};
    hex += "0123456789abcdef"[byte(c) >> 4];
    hex += "0123456789abcdef"[byte(c) & 15];
  }
  std::vector<std::string> all{token, upper, le, be, hex};
  const char* const k64 = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  for (std::size_t lead = 0; lead < 3; lead++) {
    const std::string bytes = std::string(lead, '\0') + token;
    std::string b64;
    for (std::size_t i = 0; i + 3 <= bytes.size(); i += 3) {
      const std::uint32_t v = byte(bytes[i]) << 16 | byte(bytes[i + 1]) << 8 | byte(bytes[i + 2]);
      for (int shift = 18; shift >= 0; shift -= 6) b64 += k64[v >> shift & 63];
    }
    all.push_back(b64.substr(lead == 0 ? 0 : 4));
  }
  return all;
}

// What a PDF says, where python3 is there to read it (empty without): the text its pages show,
// spelt out with each of its fonts' maps from glyphs to characters in turn (the pages name glyphs,
// and each font has a map of its own), white space left out, a line per map; then its streams
// inflated (Chromium compresses them).
std::string pdfText(const std::string& pdf) {
  if (std::string(PYTHON3).empty()) return "";
  const std::string script = scratch(
      "pdf-text.py",
      "import re, sys, zlib\n"
      "data = open(sys.argv[1], 'rb').read()\n"
      "streams = []\n"
      "for m in re.finditer(rb'stream\\r?\\n', data):\n"
      "    try:\n"
      "        streams.append(zlib.decompressobj().decompress(data[m.end():]))\n"
      "    except zlib.error:\n"
      "        pass\n"
      "maps = []\n"
      "for s in streams:\n"
      "    if b'beginbfchar' in s or b'beginbfrange' in s:\n"
      "        m = {}\n"
      "        for block in re.findall(rb'beginbfchar(.*?)endbfchar', s, re.S):\n"
      "            for g, u in re.findall(rb'<([0-9A-Fa-f]+)>\\s*<([0-9A-Fa-f]+)>', block):\n"
      "                m[int(g, 16)] = bytes.fromhex(u.decode()).decode('utf-16-be', 'replace')\n"
      "        for block in re.findall(rb'beginbfrange(.*?)endbfrange', s, re.S):\n"
      "            for a, b, u in re.findall(rb'<([0-9A-Fa-f]+)>\\s*<([0-9A-Fa-f]+)>\\s*<([0-9A-Fa-f]+)>', block):\n"
      "                for i in range(int(a, 16), int(b, 16) + 1):\n"
      "                    m[i] = chr(int(u, 16) + i - int(a, 16))\n"
      "        maps.append(m)\n"
      "shown = [h for s in streams if b'Tj' in s or b'TJ' in s for h in re.findall(rb'<([0-9A-Fa-f]*)>', s)]\n"
      "for m in maps:\n"
      "    text = ''\n"
      "    for h in shown:\n"
      "        for i in range(0, len(h) - 3, 4):\n"
      "            text += m.get(int(h[i:i + 4], 16), '')\n"
      "    print(''.join(text.split()))\n"
      "sys.stdout.flush()\n"
      "sys.stdout.buffer.write(b'\\n'.join(streams))\n");
  Outcome o = spawnProgram(PYTHON3, {"-B", script, pdf});
  EXPECT_EQ(o.status, 0) << o.err;
  return o.out;
}

// Where contestants are not to read the judges' token (their outputs signed by a grader of the
// setter's, or by the grader and check page they are given, which write a public token), no file
// they are shown holds it in any form, inside the zip and the PDF's streams too. With a public token
// the statement, its sample and the sample's verdict under a checker built with that token agree
// on it, and the judges' checker refuses that sample; the judges' own files still carry their token
// and score the accepted submission in full.
TEST(Packages, NoFileShownToContestantsHoldsTheJudgesToken) {
  struct Setting {
    const char* name;
    const char* tell;
    bool open;  // with a public token
  };
  for (const Setting& setting : {Setting{"public token", "yes", true}, Setting{"setter's grader", "no", false}}) {
    SCOPED_TRACE(setting.name);
    // The build's own contestants' page and its token where it has them; else a stand-in that holds
    // the public token, as the page does.
    const std::string open = !setting.open ? "" : std::string(PUBLIC_SIGNATURE).empty() ? publicFor(sig()) : PUBLIC_SIGNATURE;
    const std::string html = writeStatement(std::string("shown-") + setting.tell, sig(), setting.tell, open);
    const std::string pdf = scratch("shown.pdf", "%PDF-1.4 stand-in\n");
    if (!std::string(CHROMIUM).empty()) {
      Outcome printed = spawnProgram(PRINT_PDF, {CHROMIUM, html, pdf});
      ASSERT_EQ(printed.status, 0) << printed.err;
    }
    std::vector<std::string> more{"--statement", html, "--statement-pdf", pdf, "--tell-signature", setting.tell};
    if (setting.open) {
      const std::string page = std::string(PUBLIC_PAGE).empty()
                                   ? scratch("shown-check.html", "<!doctype html><script>const token = '" + open + "';</script>\n")
                                   : std::string(PUBLIC_PAGE);
      more.insert(more.end(), {"--public-signature", open, "--page", page});
    }
    const fs::path dir = freshFolder("shown");
    Outcome o = runPackages(dir, sig(), "pens", more);
    ASSERT_EQ(o.status, 0) << o.err;

    std::map<std::string, std::string> shown;
    for (const auto& [path, bytes] : tree(dir))
      for (const std::string start : kShown)
        if (path.rfind(start, 0) == 0) shown[path] = bytes;
    for (const auto& [name, entry] : unzipped(slurp((dir / "kattis/pens.zip").string())))
      if (shown.count("kattis/pens/" + name) > 0) shown["kattis/pens.zip: " + name] = entry.data;
    for (const char* statement : {"kattis/pens/problem_statement/problem.pdf", "cms/pens/statement/statement.pdf"})
      shown[std::string(statement) + ", its text"] = pdfText((dir / statement).string());
    // problemtools takes a sample only with an answer that the checker accepts as an output, which
    // needs the judges' token: the Kattis package has none, the statement shows it.
    EXPECT_FALSE(fs::exists(dir / "kattis/pens/data/sample")) << "the Kattis package has a sample";
    EXPECT_EQ(shown.count("cms/pens/input/input0.txt"), 1u);
    EXPECT_EQ(shown.count("kattis/pens.zip: attachments/check.html"), setting.open ? 1u : 0u);
    for (const auto& [path, bytes] : shown)
      for (const std::string& form : spellings(sig())) EXPECT_FALSE(holds(bytes, form)) << path << " holds the judges' token";

    // The judges' files keep their token and score the accepted submission in full, the sample too.
    const fs::path k = dir / kKattis;
    const std::string accepted = compiled((k / "submissions/accepted/accepted.cpp").string(), (dir / "accepted").string());
    for (const fs::path& in : files(k / "data", ".in")) {
      if (in.parent_path().filename() != "sample") {
        EXPECT_EQ(firstToken(slurp(fs::path(in).replace_extension(".ans").string())), sig()) << in;
      }
      Outcome run = spawnProgram(accepted, {}, in.string());
      const Judged j = kattis(KATTIS_SINGLE, in, scratch("output", run.out), flagsOf(in));
      EXPECT_EQ(j.status, 42) << in;
      EXPECT_DOUBLE_EQ(std::atof(j.score.c_str()), pointsOf(in)) << in;
    }
    if (!setting.open) continue;

    // What the statement gives is the public token, and the sample signed with it gets the verdict
    // the statement states from a checker with that token, and none from the judges'.
    const std::string text = slurp(html);
    EXPECT_TRUE(holds(text, "writes the token <code>" + open + "</code>")) << text;
    EXPECT_TRUE(holds(slurp((k / "problem_statement/problem.en.tex").string()), "writes the token \\texttt{" + open + "}"));
    const std::vector<std::string> pre = preBlocks(text);
    ASSERT_EQ(pre.size(), 2u);
    EXPECT_EQ(firstToken(pre[1]), open);
    if (!std::string(CHROMIUM).empty() && !std::string(PYTHON3).empty()) {
      EXPECT_TRUE(holds(pdfText((k / "problem_statement/problem.pdf").string()), open)) << "the PDF gives the public token";
    }
    const std::string contestants = compiled(KATTIS_SOURCE, (dir / "checker-public").string(), "-DCHECKER_SIGNATURE='\"" + open + "\"'");
    const fs::path sampleIn = scratch("sample.in", slurp((dir / kCms / "input/input0.txt").string()));
    scratch("sample.ans", slurp((dir / kCms / "output/output0.txt").string()));
    const std::string sampleOut = scratch("sample-output", pre[1]);
    const Judged home = kattis(contestants, sampleIn, sampleOut, {"score"});
    EXPECT_EQ(home.status, 42);
    EXPECT_TRUE(holds(text, "judges this output <em>Correct</em>,\nscore " + home.score.substr(0, home.score.find('\n')) + "."));
    EXPECT_EQ(kattis(KATTIS_SINGLE, sampleIn, sampleOut, {"score"}).status, 43);
  }
}

// Settings under which contestants would read one token and be judged by another are refused,
// with the reason, and nothing is written.
TEST(Packages, SettingsThatCannotAgreeAreRefused) {
  const struct {
    std::vector<std::string> more;
    const char* says;
  } refused[] = {
      {{"--public-signature", sig()}, "--public-signature is the judges' --signature"},
      {{"--public-signature", publicFor(sig()), "--tell-signature", "no"}, "--tell-signature no keeps the token out of the statement"},
      {{"--page", scratch("lone-check.html", "<!doctype html>\n")}, "--page needs --public-signature"},
      {{"--public-signature", publicFor(sig()).substr(1)}, "--public-signature takes 32 lowercase hexadecimal digits"},
  };
  for (const auto& r : refused) {
    const fs::path dir = freshFolder("refused");
    Outcome o = runPackages(dir, sig(), "pens", r.more);
    EXPECT_EQ(o.status, 1) << r.says;
    EXPECT_TRUE(holds(o.err, r.says)) << o.err;
    EXPECT_TRUE(fs::is_empty(dir)) << r.says;
  }
  // A statement that gives the judges' token cannot go into packages that keep it from contestants.
  const fs::path dir = freshFolder("refused");
  Outcome o = runPackages(dir, sig(), "pens", {"--public-signature", publicFor(sig())});
  EXPECT_EQ(o.status, 1);
  EXPECT_TRUE(holds(o.err, "kattis/pens/problem_statement/problem.en.tex holds the judges' signature token")) << o.err;
  EXPECT_TRUE(fs::is_empty(dir));
}
}  // namespace
