/*
 * Collects check results and renders them twice from the same stored lines. Add tags each line
 * with the name of the section started last, so Section has to run before the lines that belong to
 * it. Console groups lines by matching that name, while Json writes sections and lines as two flat
 * arrays which a reader joins by it. The totals and the exit status are counted anew from the
 * stored lines at each call.
 */
#include "admin/check_report.h"

#include <cstdio>

#include "platform/text.h"

namespace vx::admin {

Fact Text(const char* name, std::string value) {
  Fact f;
  f.name = name;
  f.kind = Fact::Kind::kText;
  f.text = std::move(value);
  return f;
}

Fact Number(const char* name, std::int64_t value) {
  Fact f;
  f.name = name;
  f.kind = Fact::Kind::kNumber;
  f.number = value;
  return f;
}

Fact Bool(const char* name, bool value) {
  Fact f;
  f.name = name;
  f.kind = Fact::Kind::kBool;
  f.flag = value;
  return f;
}

void Report::Section(const char* name, const char* title) { sections_.push_back({name, title}); }

// The reference points into lines_, so a later Add can reallocate the vector and leave it
// dangling. Finish using it before adding another line.
Line& Report::Add(std::string id, Level level, std::string text, std::string advice,
                  std::vector<Fact> facts) {
  Line line;
  // A line added before the first Section gets an empty section name. It still counts in the
  // totals and appears in Json, but Console prints it only under a section whose name is also
  // empty.
  line.section = sections_.empty() ? std::string() : sections_.back().name;
  line.id = std::move(id);
  line.level = level;
  line.text = std::move(text);
  line.advice = std::move(advice);
  line.facts = std::move(facts);
  lines_.push_back(std::move(line));
  return lines_.back();
}

namespace {

int count(const std::vector<Line>& lines, Level level) {
  int n = 0;
  for (const Line& l : lines) n += l.level == level;
  return n;
}

const char* console_label(Level level) {
  switch (level) {
    case Level::kOk:
      return "正常";
    case Level::kWarning:
      return "警告";
    case Level::kProblem:
      return "问题";
  }
  return "";
}

const char* json_level(Level level) {
  switch (level) {
    case Level::kOk:
      return "ok";
    case Level::kWarning:
      return "warning";
    case Level::kProblem:
      return "problem";
  }
  return "";
}

// Conversion comes before escaping because the second byte of a GBK character can be 0x5C, the
// backslash. Escaping the GBK bytes would insert a backslash inside such a character.
std::string json_text(const std::string& gbk) { return JsonString(text::to_utf8(gbk)); }

}  // namespace

int Report::problems() const { return count(lines_, Level::kProblem); }
int Report::warnings() const { return count(lines_, Level::kWarning); }
int Report::ExitStatus() const { return problems() ? 1 : 0; }

std::string Report::Console() const {
  std::string out;
  for (const SectionTitle& s : sections_) {
    out += "[" + s.title + "]\n";
    for (const Line& l : lines_) {
      // Lines keep the order they were added in within a section. Two sections sharing a name
      // would each print all lines of that name.
      if (l.section != s.name) continue;
      out += "  ";
      out += console_label(l.level);
      out += "  " + l.text + "\n";
      if (!l.advice.empty()) out += "        处理: " + l.advice + "\n";
    }
  }
  char summary[160];
  if (problems()) {
    std::snprintf(summary, sizeof summary, "结论: %d 个问题, %d 个警告; 菜单缺少运行所需的条件\n",
                  problems(), warnings());
  } else {
    std::snprintf(summary, sizeof summary, "结论: 没有问题, %d 个警告; 菜单可以运行\n", warnings());
  }
  out += summary;
  return out;
}

std::string JsonString(const std::string& utf8) {
  std::string out = "\"";
  // Unsigned matters: as signed chars, UTF-8 bytes from 0x80 up would be negative and fall into
  // the control character branch below.
  for (unsigned char c : utf8) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (c < 0x20) {
          char escaped[8];
          std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
          out += escaped;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  return out + "\"";
}

std::string Report::Json() const {
  std::string out = "{\"encoding\":\"UTF-8\",\"status\":" + std::to_string(ExitStatus()) +
                    ",\"problems\":" + std::to_string(problems()) +
                    ",\"warnings\":" + std::to_string(warnings()) + ",\"sections\":[";
  for (std::size_t i = 0; i < sections_.size(); ++i) {
    if (i) out += ",";
    // The name skips the GBK conversion, so it must already be UTF-8 or plain ASCII.
    out += "{\"name\":" + JsonString(sections_[i].name) +
           ",\"title\":" + json_text(sections_[i].title) + "}";
  }
  out += "],\"lines\":[";
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    const Line& l = lines_[i];
    if (i) out += ",";
    out += "{\"section\":" + JsonString(l.section) + ",\"id\":" + json_text(l.id) +
           ",\"level\":\"" + json_level(l.level) + "\",\"text\":" + json_text(l.text) +
           ",\"advice\":" + json_text(l.advice) + ",\"facts\":{";
    for (std::size_t j = 0; j < l.facts.size(); ++j) {
      const Fact& f = l.facts[j];
      if (j) out += ",";
      out += JsonString(f.name) + ":";
      switch (f.kind) {
        case Fact::Kind::kText:
          out += json_text(f.text);
          break;
        case Fact::Kind::kNumber:
          out += std::to_string(f.number);
          break;
        case Fact::Kind::kBool:
          out += f.flag ? "true" : "false";
          break;
        // A Fact whose kind was never set lands here.
        case Fact::Kind::kNull:
          out += "null";
          break;
      }
    }
    out += "}}";
  }
  return out + "]}\n";
}

}  // namespace vx::admin
