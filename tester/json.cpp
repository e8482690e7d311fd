// The results as JSON, and the reader of such a file for --compare: a small reader of JSON's
// values, enough for what the tester writes and for the same file rewritten by other tools.
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>

#include "tester/tester.h"

namespace {
std::string quoted(const std::string& s) {
  std::string out = "\"";
  for (char ch : s) {
    // Where char is signed, a byte above 127 would be negative and pass the c < 32 test below, so
    // the comparison is made on the unsigned value.
    const unsigned char c = static_cast<unsigned char>(ch);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += ch;
    } else if (c < 32) {
      char esc[8];
      std::snprintf(esc, sizeof esc, "\\u%04x", c);
      out += esc;
    } else {
      out += ch;
    }
  }
  return out + "\"";
}

// Ten significant digits with no trailing zeros: 12.5 gives 12.5, 100.0 gives 100.
std::string number(double v) {
  char text[40];
  std::snprintf(text, sizeof text, "%.10g", v);
  return text;
}

// The kind says which of the other members counts. For a boolean only the kind is kept, not
// whether it was true or false.
struct Value {
  enum Kind { null, boolean, num, str, array, object } kind = null;
  double n = 0;
  std::string s;
  std::vector<Value> items;
  std::map<std::string, Value> fields;
};

// A recursive descent over the text with at_ as the one shared position: each reading method
// starts at its value's first byte and, on success, leaves at_ just past the last. A false return
// travels straight up to document, and error() then tells why.
class Reader {
 public:
  explicit Reader(const std::string& text) : t_(text) {}

  // The text must be one value with nothing but white space after it: "{} x" fails at byte 3.
  bool document(Value& v) {
    if (!value(v, 0)) return false;
    space();
    return at_ == t_.size() || fail("something follows the JSON value");
  }
  const std::string& error() const { return error_; }

 private:
  // Keeps the first error only, which is the innermost: when string() fails inside a key, object()
  // calls this again and the earlier sentence stands. It returns false so that callers can write
  // return fail(...).
  bool fail(const std::string& what) {
    if (error_.empty()) error_ = what + " at byte " + std::to_string(at_);
    return false;
  }
  void space() {
    while (at_ < t_.size() && (t_[at_] == ' ' || t_[at_] == '\n' || t_[at_] == '\r' || t_[at_] == '\t')) at_++;
  }
  // Moves at_ only on a match. The caller has made sure that at_ lies inside the text, since
  // compare throws when the position is past the end.
  bool word(const char* w) {
    const std::string s = w;
    if (t_.compare(at_, s.size(), s) != 0) return false;
    at_ += s.size();
    return true;
  }
  bool value(Value& v, int depth) {
    // The outermost value has depth 0 and each array or object adds one, so 65 brackets may be
    // open at once and a 66th is refused. This bounds the recursion, which would otherwise use up
    // the stack on a deeply nested file.
    if (depth > 64) return fail("values nested too deep");
    space();
    if (at_ >= t_.size()) return fail("the file ends where a value should be");
    const char c = t_[at_];
    if (c == '{') return object(v, depth);
    if (c == '[') return array(v, depth);
    if (c == '"') return v.kind = Value::str, string(v.s);
    if (word("true") || word("false")) return v.kind = Value::boolean, true;
    if (word("null")) return v.kind = Value::null, true;
    // Whatever is no bracket, quote or word is tried as a number; strtod's end pointer tells how
    // far it got, and no progress means there was no value here.
    const char* begin = t_.c_str() + at_;
    char* end = nullptr;
    v.n = std::strtod(begin, &end);
    if (end == begin) return fail("no JSON value");
    at_ += static_cast<std::size_t>(end - begin);
    v.kind = Value::num;
    return true;
  }
  // Expects at_ on the opening quote, which it skips without looking, and appends the unescaped
  // text to s.
  bool string(std::string& s) {
    at_++;
    while (at_ < t_.size() && t_[at_] != '"') {
      char c = t_[at_++];
      if (c == '\\') {
        if (at_ >= t_.size()) break;
        c = t_[at_++];
        if (c == 'u') {
          if (at_ + 4 > t_.size()) break;
          const unsigned long code = std::strtoul(t_.substr(at_, 4).c_str(), nullptr, 16);
          at_ += 4;
          // Only the control characters the tester escapes; anything wider keeps a stand-in.
          s += code < 128 ? static_cast<char>(code) : '?';
          continue;
        }
        c = c == 'n' ? '\n' : c == 't' ? '\t' : c == 'r' ? '\r' : c == 'b' ? '\b' : c == 'f' ? '\f' : c;
      }
      s += c;
    }
    if (at_ >= t_.size()) return fail("a string does not end");
    at_++;
    return true;
  }
  // The empty array is settled before the loop, because inside it a value must follow each comma:
  // "[1,]" fails with "no JSON value".
  bool array(Value& v, int depth) {
    v.kind = Value::array;
    at_++;
    space();
    if (at_ < t_.size() && t_[at_] == ']') return at_++, true;
    for (;;) {
      // The item is read in place. The reference to it holds through the nested call, which adds
      // only to the item's own lists, not to this one.
      v.items.emplace_back();
      if (!value(v.items.back(), depth + 1)) return false;
      space();
      if (at_ < t_.size() && t_[at_] == ',') {
        at_++;
        continue;
      }
      if (at_ < t_.size() && t_[at_] == ']') return at_++, true;
      return fail("an array's items are not separated by commas");
    }
  }
  bool object(Value& v, int depth) {
    v.kind = Value::object;
    at_++;
    space();
    if (at_ < t_.size() && t_[at_] == '}') return at_++, true;
    for (;;) {
      space();
      std::string key;
      // The quote is tested before string() is called, since string() skips its first byte unseen.
      if (at_ >= t_.size() || t_[at_] != '"' || !string(key)) return fail("an object's key is not a string");
      space();
      if (at_ >= t_.size() || t_[at_] != ':') return fail("no colon after an object's key");
      at_++;
      if (!value(v.fields[key], depth + 1)) return false;
      space();
      if (at_ < t_.size() && t_[at_] == ',') {
        at_++;
        continue;
      }
      if (at_ < t_.size() && t_[at_] == '}') return at_++, true;
      return fail("an object's fields are not separated by commas");
    }
  }

  // A reference, not a copy: the text must outlive the reader.
  const std::string& t_;
  std::size_t at_ = 0;
  std::string error_;
};

// Null both for a missing field and for one of another kind, so callers need one test. A value
// that is no object has no fields and gives null too. The pointer leads into v and lasts only as
// long as v does.
const Value* field(const Value& v, const char* name, Value::Kind kind) {
  const auto f = v.fields.find(name);
  return f != v.fields.end() && f->second.kind == kind ? &f->second : nullptr;
}
}  // namespace

// Expects results[i] to belong to tests[i], skipped tests included, though those are not written.
// A sample is written as subtask 0. The names file, score, subtask, got and total are the ones
// readEarlier looks up, so a change here needs one there.
std::string jsonText(const std::vector<Test>& tests, const std::vector<Result>& results,
                     const std::vector<SubtaskScore>& scores) {
  std::string out = "{\"files\": [";
  bool first = true;
  for (std::size_t i = 0; i < tests.size(); i++) {
    if (tests[i].skipped) continue;
    const Result& r = results[i];
    // The separator goes before each entry but the first, so no comma trails the last one and an
    // empty list is still valid JSON.
    out += first ? "\n" : ",\n";
    first = false;
    out += "  {\"file\": " + quoted(tests[i].name) + ", \"subtask\": " + std::to_string(tests[i].sample ? 0 : tests[i].subtask) +
           ", \"message\": " + quoted(r.message) + ", \"score\": " + quoted(r.score) + ", \"status\": " +
           quoted(r.status) + ", \"seconds\": " + number(r.seconds) + "}";
  }
  out += "],\n\"subtasks\": [";
  double total = 0;
  first = true;
  for (const SubtaskScore& s : scores) {
    out += first ? "\n" : ",\n";
    first = false;
    out += "  {\"subtask\": " + std::to_string(s.subtask) + ", \"points\": " + std::to_string(s.points) +
           ", \"got\": " + number(s.got) + "}";
    total += s.got;
  }
  return out + "],\n\"total\": " + number(total) + "}\n";
}

// Fills e from a text written by jsonText; fields it does not look up are ignored. On false, error
// holds the reason and e may already hold some of the files or subtasks.
bool readEarlier(const std::string& text, Earlier& e, std::string& error) {
  Reader reader(text);
  Value doc;
  if (!reader.document(doc)) {
    error = reader.error();
    return false;
  }
  const Value* files = field(doc, "files", Value::array);
  const Value* subtasks = field(doc, "subtasks", Value::array);
  const Value* total = field(doc, "total", Value::num);
  if (doc.kind != Value::object || files == nullptr || subtasks == nullptr || total == nullptr) {
    error = "it is no object with the tester's files, subtasks and total";
    return false;
  }
  for (const Value& f : files->items) {
    const Value* name = field(f, "file", Value::str);
    const Value* score = field(f, "score", Value::str);
    if (name == nullptr || score == nullptr) {
      error = "one of its files has no file name or no score line";
      return false;
    }
    // The score stays text, as the report both shows it and takes its number from it.
    e.files.emplace_back(name->s, score->s);
  }
  for (const Value& s : subtasks->items) {
    const Value* subtask = field(s, "subtask", Value::num);
    const Value* got = field(s, "got", Value::num);
    if (subtask == nullptr || got == nullptr) {
      error = "one of its subtasks has no number or no points got";
      return false;
    }
    e.subtasks.emplace_back(static_cast<int>(subtask->n), got->n);
  }
  e.total = total->n;
  return true;
}
