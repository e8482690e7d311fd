// The diagnosis in words: explain's report after its verdict line.
#include <iomanip>
#include <sstream>
#include <string>
#include <vector>

#include "explain/diagnosis.h"

namespace {
std::string pairText(const NodePair& a) { return std::to_string(a.first) + "-" + std::to_string(a.second); }

// Stops after `most` pairs but still tells the true count: 15 edges give the first twelve and then
// ", ... (15 in all)". An empty list gives an empty string, so the callers test for that before
// they write words around it.
std::string pairList(const std::vector<NodePair>& edges, std::size_t most = 12) {
  std::string s;
  for (std::size_t i = 0; i < edges.size() && i < most; i++) s += (i ? ", " : "") + pairText(edges[i]);
  if (edges.size() > most) s += ", ... (" + std::to_string(edges.size()) + " in all)";
  return s;
}

// Rounds for the reader only: 0.97^2 comes out as 0.940900, and a factor just short of 1 can print
// as 1.000000. Comparisons must use the double itself.
std::string sixDigits(double v) {
  std::ostringstream o;
  o << std::fixed << std::setprecision(6) << v;
  return o.str();
}

// A step of 0 means the failure belongs to the test case as a whole, and the step is then left
// out.
std::string placeOf(const Diagnosis& d) {
  return "test case " + std::to_string(d.tc) + (d.step > 0 ? ", step " + std::to_string(d.step) : "") + ": ";
}

// Words for the rules that a single step can break. failureText sends every rule without a case of
// its own here, and the last branch below takes whatever is not named before it, so a new Rule
// needs a case in one of the two or it is reported as erasing a missing edge.
std::string stepText(const Diagnosis& d) {
  std::ostringstream o;
  const NodePair drawn{d.drawEnd, d.drawTo}, erased{d.eraseEnd, d.eraseTo};
  switch (d.rule) {
    // These two return before the common opening, which tells where the pen's ends stand: a pen
    // that does not exist has no ends to tell.
    case Rule::noSuchPen:
      o << "pen " << d.pen << " does not exist (pens 1.." << d.pens << ")";
      return o.str();
    case Rule::noSuchNode:
      o << "pen " << d.pen << " moves to " << d.drawTo << " and " << d.eraseTo << ", but node " << d.badNode
        << " does not exist (nodes 1.." << d.nodes << ")";
      return o.str();
    default:
      break;
  }
  o << "pen " << d.pen << " (drawing end on " << d.drawEnd << ", erasing end on " << d.eraseEnd << ") moves to "
    << d.drawTo << " and " << d.eraseTo << ": ";
  // The wording follows the order of a step, drawing first and erasing second. A failed draw
  // therefore says nothing of the erasure, while a failed erasure first tells what was drawn.
  if (d.rule == Rule::drawStays)
    o << "its drawing end stays on " << d.drawEnd << ", so it draws nothing";
  else if (d.rule == Rule::drawExisting)
    o << "draws " << pairText(drawn) << ", which is already an edge";
  else if (d.rule == Rule::eraseStays)
    o << "it draws " << pairText(drawn) << ", then its erasing end stays on " << d.eraseEnd << ", so it erases nothing";
  else
    o << "it draws " << pairText(drawn) << ", then erases " << pairText(erased) << ", which is not an edge";
  return o.str();
}

// The widths 9, 7, 7, 11, 9 and 10 are those of the header's columns, so the header and the setw
// calls must change together. setw holds for one value only and is given anew for each.
void table(std::ostream& out, const Diagnosis& d) {
  out << "test case      n      k  reference        m    factor\n";
  for (const CaseRow& r : d.rows)
    out << std::setw(9) << r.tc << std::setw(7) << r.n << std::setw(7) << r.k << std::setw(11) << r.ref
        << std::setw(9) << r.m << std::setw(10) << sixDigits(r.factor) << "\n";
  if (d.unlisted == 0) return;
  out << d.unlisted << " more passing test case" << (d.unlisted == 1 ? " is" : "s are") << " not listed";
  // The tail is built from parts so that either count may be zero. With 5 unlisted, 2 missed and 1
  // below, it reads "5 more passing test cases are not listed; of them 2 missed the target and 1
  // reached it below full credit".
  if (d.unlistedMissed > 0 || d.unlistedBelow > 0) out << "; of them";
  if (d.unlistedMissed > 0) out << " " << d.unlistedMissed << " missed the target";
  if (d.unlistedMissed > 0 && d.unlistedBelow > 0) out << " and";
  if (d.unlistedBelow > 0) out << " " << d.unlistedBelow << " reached it below full credit";
  out << "\n";
}

// Falls back to the byte where the lines could not be counted, as with a pipe. The offset counts
// from 0 and the text from 1, hence the + 1.
std::string placeText(const ReadStop& r) {
  return r.counted ? "at line " + std::to_string(r.line) + ", column " + std::to_string(r.column)
                   : "at byte " + std::to_string(r.offset + 1);
}

// What the run was reading when the read failed, worded to follow "test case N: ". There is no
// default, so that a compiler can warn when a new Item is not handled.
std::string itemText(const Diagnosis& d) {
  switch (d.stopItem) {
    case Item::penCount: return "its pen count";
    case Item::stepCount: return "its step count";
    case Item::startNode: return "the start node of pen " + std::to_string(d.stopPen);
    case Item::pen: return "its pen";
    case Item::x: return "its x";
    case Item::y: return "its y";
    case Item::signature: break;
  }
  return "the signature";
}

// The output's failed read that the verdict came from, with what the run was reading there.
std::string readStopLine(const Diagnosis& d) {
  // A token longer than is shown is held only by its first bytes, so it is not compared with the
  // signature.
  const ReadStop& r = d.stop;
  // The closing signature met early: the output declares more than it holds.
  const bool early = r.kind == ReadStop::noNumber && !r.longer &&
                     isSignature(r.token.data(), static_cast<int>(r.token.size()));
  const std::string said = early ? "the output holds the signature " + placeText(r) + ", where a number should be"
                                 : stopText(r, "the output");
  // The signature belongs to no test case or step, so this returns before a place is built.
  // stopCase then tells how many test cases came before it.
  if (d.stopItem == Item::signature)
    return said + (d.stopCase < d.T ? ", after test case " + std::to_string(d.stopCase) + " of " + std::to_string(d.T)
                                    : ", where the closing signature should be");
  const std::string place =
      "test case " + std::to_string(d.stopCase) + (d.stopStep > 0 ? ", step " + std::to_string(d.stopStep) : "") + ": ";
  if (r.kind == ReadStop::ended) return said + " (" + place + itemText(d) + " is missing)";
  // The failed read began inside a token whose front the read before had taken as a number. For
  // `3.5` the checker takes 3, and the next read fails at the point: the message shows the whole
  // token and then the part taken.
  if (!r.taken.empty())
    return said + " (" + place + "the checker reads " + printable(r.taken, false) + " from it, then fails to read " + itemText(d) + ")";
  return said + " (" + place + itemText(d) + ")";
}

// Writes nothing for Rule::none, and otherwise whole lines. failureLine keeps only the first of
// them, so the main cause has to come first.
void failureText(std::ostream& out, const Diagnosis& d) {
  // Once a read of the output has failed, every later read leaves what the reads before left, so
  // the rule that then breaks is only a consequence: the failed read comes first.
  if (d.rule != Rule::none && d.stop.kind != ReadStop::none && d.stopStage != kOpening) {
    out << readStopLine(d) << "\n";
    // After the last test case the rule says nothing the failed read does not.
    if (d.stopItem == Item::signature) return;
    // No line break here: the rule's own sentence below completes this line.
    out << "the checker goes on with what the failed reads leave: ";
  }
  switch (d.rule) {
    case Rule::none:
      break;
    case Rule::casesShort:
      out << "only " << d.tc << " of " << d.T << " test cases could be checked: the output or the input ran out\n";
      break;
    // The output is called empty only once the cut and the read error are ruled out, since those
    // also leave no first token.
    case Rule::signatureMissing:
      if (d.stage == kOpening && d.outputCut)
        out << "the output's first token is missing: it is cut at 1 GiB, the most the checker reads\n";
      else if (d.stage == kOpening && d.outputUnreadable)
        out << "the output's first token is missing: the output cannot be read (a read error)\n";
      else if (d.stage == kOpening)
        out << "the output's first token is missing: the output is empty\n";
      else
        out << "after the last test case, the output ends, or has stopped being numbers, before the closing signature\n";
      break;
    case Rule::signatureWrong:
      out << (d.stage == kOpening ? "the output's first token is " : "after the last test case, the output holds ")
          << printable(d.token, d.tokenLonger) << " instead of the signature\n";
      break;
    // Both rules show the declared counts and differ only in the explanation. The limits stand in
    // the text as literals and have to follow any change of the checker's limits.
    case Rule::givenUp:
    case Rule::countOutside:
      out << placeOf(d) << "the output declares " << d.pens << " pens and " << d.steps << " steps: "
          << (d.rule == Rule::givenUp ? "-2 marks a test case the solution gave up on"
                                      : "a count must lie in 0..404 for pens and 0..100004 for steps")
          << "\n";
      break;
    case Rule::startOutside:
      out << placeOf(d) << "pen " << d.pen << " starts on node " << d.drawTo << ", which does not exist (nodes 1.."
          << d.nodes << ")\n";
      break;
    case Rule::targetMissed:
      out << placeOf(d) << "the final graph is not the target tree";
      if (!d.extra.empty()) out << ": it keeps " << pairList(d.extra) << ", which the target does not list";
      out << "\n";
      break;
    case Rule::recordsFull:
      out << placeOf(d)
          << "the lifetimes of the edges do not fit the timeline's records; only an input with more than 204 nodes can do that\n";
      break;
    // Moment 1 is the initial graph and moment 7 the graph after step 6. Each node is written with
    // a dash after it and the first is repeated to close the ring, so 3, 5, 8 gives 3-5-8-3. An
    // empty cycle prints 0 instead of reading an element that is not there.
    case Rule::cycle: {
      std::string path;
      for (int v : d.cycle) path += std::to_string(v) + "-";
      out << "test case " << d.tc << (d.moment == 1 ? ", before the first step" : ", after step " + std::to_string(d.moment - 1))
          << ": the graph holds the cycle " << path << (d.cycle.empty() ? 0 : d.cycle[0]) << "\n";
      break;
    }
    case Rule::penMismatch:
      out << placeOf(d) << "the output uses " << d.pens << (d.pens == 1 ? " pen" : " pens") << "; subtask 4 needs exactly the reference's " << d.ref << "\n";
      break;
    default:
      out << placeOf(d) << stepText(d) << "\n";
      break;
  }
}
}  // namespace

// Explains why a row lost credit or missed its target, and returns an empty string when there is
// nothing to tell, which callers use to skip the row. The missed target is tested first, so its
// factor is never put down to pens or steps.
std::string rowNote(const Diagnosis& d, const CaseRow& r) {
  std::ostringstream out;
  out << "test case " << r.tc << ": ";
  if (!r.reached) {
    out << "the final graph is not the target tree";
    if (!r.extra.empty()) out << ": it keeps " << pairList(r.extra) << ", which the target does not list";
    if (!r.missing.empty()) out << (r.extra.empty() ? ": it lacks " : ", and lacks ") << pairList(r.missing);
    if (d.subtask == 4)
      out << "; under subtask 4 that costs the 33 points of the steps: factor " << sixDigits(r.factor);
    else
      out << "; subtask " << d.subtask << " does not count a missed target";
  } else if (r.factor < 1.0 && d.subtask == 3) {
    // With 5 pens against a reference of 3, beyond is 2 and the note ends in "factor 0.97^2 =
    // 0.940900". The power is only text: the value printed is the row's own factor.
    out << r.k << (r.k == 1 ? " pen, " : " pens, ") << r.beyond << " beyond the reference's " << r.ref
        << ": factor 0.97^" << r.beyond << " = " << sixDigits(r.factor);
  } else if (r.factor < 1.0 && d.subtask == 4) {
    // A block counts as soon as it is started: 12001 steps are 2001 beyond 10000, which makes two
    // blocks of 2000.
    out << r.m << " steps, " << r.beyond << " started block" << (r.beyond == 1 ? "" : "s")
        << " of 2000 beyond 10000: factor " << sixDigits(r.factor);
  } else {
    return "";
  }
  return out.str();
}

// Cuts failureText to its first line. Where the text is empty or has no line break, find gives
// npos and substr returns all of it.
std::string failureLine(const Diagnosis& d) {
  std::ostringstream out;
  failureText(out, d);
  const std::string text = out.str();
  return text.substr(0, text.find('\n'));
}

std::string reasonLine(const Diagnosis& d) {
  if (!accepted(d.verdict)) return failureLine(d);
  // The comparison is exact, so it finds a row only when d.ratio is the very value of that row's
  // factor; of equal rows the first is told. If none matches, the reason stays empty.
  if (d.ratio < 1.0)
    for (const CaseRow& r : d.rows)
      if (r.factor == d.ratio) return rowNote(d, r);
  return "";
}

std::string messageWithReason(const Diagnosis& d) {
  const std::string why = reasonLine(d);
  return why.empty() ? d.message : d.message + ": " + why;
}

std::string stopText(const ReadStop& r, const std::string& file) {
  const std::string token = file + "'s `" + printable(r.token, r.longer) + "` " + placeText(r);
  switch (r.kind) {
    case ReadStop::none: break;
    case ReadStop::ended:
      // No + 1 here: the offset of the first byte not there equals the number of bytes before it.
      if (!r.counted) return file + " ends after byte " + std::to_string(r.offset);
      return r.line > 0 ? file + " ends after line " + std::to_string(r.line) : file + " ends";
    case ReadStop::noNumber: return token + " is no number";
    case ReadStop::outOfRange: return token + " is a number outside the 32-bit range";
    case ReadStop::cut: return file + " is cut at 1 GiB, the most the checker reads";
    case ReadStop::unreadable: return file + " cannot be read past byte " + std::to_string(r.offset) + " (a read error)";
    case ReadStop::unplaced:
      return file + " stops being numbers at byte " + std::to_string(r.offset + 1) + " (a pipe, which cannot be read again to show it)";
  }
  return "";
}

// Makes a token fit for one line of a message: a byte outside 33..126 becomes \x and two hex
// digits, so a line feed shows as \x0a.
std::string printable(const std::string& token, bool longer) {
  std::ostringstream o;
  for (char ch : token) {
    // Without this cast a byte above 127 could be a negative char and print as eight hex digits
    // instead of two.
    unsigned char c = static_cast<unsigned char>(ch);
    if (c >= 33 && c < 127)
      o << ch;
    else
      o << "\\x" << std::hex << std::setw(2) << std::setfill('0') << static_cast<int>(c) << std::dec;
  }
  if (longer) o << "...";
  return o.str();
}

std::string verdictLine(const Diagnosis& d) { return "verdict: " + d.message + " (" + d.score + ")"; }

// An accepted run gets the table and a note for each row that has one, a refused run the failure
// alone. The warnings follow in both cases.
std::string reasonText(const Diagnosis& d) {
  std::ostringstream out;
  if (accepted(d.verdict)) {
    table(out, d);
    for (const CaseRow& r : d.rows) {
      std::string note = rowNote(d, r);
      if (!note.empty()) out << note << "\n";
    }
  } else {
    failureText(out, d);
  }
  for (const std::string& w : d.warnings) out << "warning: " << w << "\n";
  return out.str();
}
