#include "platform/sys/profile.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/sys/files.h"

namespace {
// One line of the file: [start, end) is its text without the line end; next starts the following one.
struct Line {
  size_t start, end, next;
};

Line LineAt(const std::string& text, size_t start) {
  size_t end = text.find('\n', start);
  size_t next = end == std::string::npos ? text.size() : end + 1;
  if (end == std::string::npos) end = text.size();
  if (end > start && text[end - 1] == '\r') --end;
  return {start, end, next};
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

bool SameName(std::string_view a, const char* b) {
  size_t length = std::strlen(b);
  if (a.size() != length) return false;
  for (size_t i = 0; i < length; ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

// The name of a "[name]" line; false for any other line.
bool SectionLine(std::string_view line, std::string_view* name) {
  line = Trim(line);
  if (line.empty() || line.front() != '[') return false;
  line.remove_prefix(1);
  size_t close = line.find(']');
  *name = Trim(line.substr(0, close));
  return true;
}

// Where the key and the value of a "key=value" line lie, relative to the line's start.
bool KeyLine(std::string_view line, std::string_view* key, size_t* valueStart, size_t* valueEnd) {
  std::string_view trimmed = Trim(line);
  if (trimmed.empty() || trimmed.front() == ';') return false;
  size_t equals = line.find('=');
  if (equals == std::string_view::npos) return false;
  *key = Trim(line.substr(0, equals));
  std::string_view value = Trim(line.substr(equals + 1));
  *valueStart = value.empty() ? equals + 1 : static_cast<size_t>(value.data() - line.data());
  *valueEnd = *valueStart + value.size();
  return true;
}

// Where key lies in section: found tells what exists; when the key is missing,
// insertAt is where its line goes (after the section's last key line).
struct Place {
  bool sectionFound = false, keyFound = false;
  size_t insertAt = 0, valueStart = 0, valueEnd = 0;
};

Place Find(const std::string& text, const char* section, const char* key) {
  Place place;
  bool inSection = false;
  for (size_t start = 0; start < text.size();) {
    Line line = LineAt(text, start);
    std::string_view view(text.data() + line.start, line.end - line.start);
    std::string_view name;
    size_t valueStart, valueEnd;
    if (SectionLine(view, &name)) {
      if (inSection) break;  // the section ends at the next one; the first one counts
      inSection = SameName(name, section);
      if (inSection) {
        place.sectionFound = true;
        place.insertAt = line.next;
      }
    } else if (inSection && KeyLine(view, &name, &valueStart, &valueEnd)) {
      place.insertAt = line.next;
      if (SameName(name, key)) {
        place.keyFound = true;
        place.valueStart = line.start + valueStart;
        place.valueEnd = line.start + valueEnd;
        return place;
      }
    }
    start = line.next;
  }
  return place;
}

// The whole file; false when it cannot be read.
bool ReadWholeFile(const char* file, std::string* text) {
  FILE* f = SysOpenFile(file, "rb");
  if (!f) return false;
  char chunk[4096];
  size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) text->append(chunk, n);
  bool ok = !std::ferror(f);
  std::fclose(f);
  return ok;
}

// The value of key in section; false when the file, section or key is missing.
bool LookUp(const char* section, const char* key, const char* file, std::string* value) {
  std::string text;
  if (!section || !key || !ReadWholeFile(file, &text)) return false;
  Place place = Find(text, section, key);
  if (!place.keyFound) return false;
  *value = text.substr(place.valueStart, place.valueEnd - place.valueStart);
  return true;
}

// Copies at most size - 1 characters of value and a NUL into out; the count copied.
int CopyCut(const std::string& value, char* out, int size) {
  const size_t length = std::min(value.size(), static_cast<size_t>(size - 1));
  std::memcpy(out, value.data(), length);
  out[length] = 0;
  return static_cast<int>(length);
}
}  // namespace

int GetPrivateProfileString(const char* section, const char* key, const char* defaultValue,
                            char* out, int size, const char* file) {
  if (!out || size <= 0) return 0;
  std::string value;
  if (!LookUp(section, key, file, &value)) value = defaultValue ? defaultValue : "";
  return CopyCut(value, out, size);
}

int GetPrivateProfileInt(const char* section, const char* key, int defaultValue, const char* file) {
  std::string value;
  if (!LookUp(section, key, file, &value) || value.empty()) return defaultValue;
  long number = std::strtol(value.c_str(), nullptr, 10);
  if (number > INT_MAX) return INT_MAX;
  if (number < INT_MIN) return INT_MIN;
  return static_cast<int>(number);
}

int GetPrivateProfileWholeString(const char* section, const char* key, const char* defaultValue, char* out,
                                 int size, const char* file) {
  if (!out || size <= 0) return 0;
  std::string value;
  if (!LookUp(section, key, file, &value) || value.size() >= static_cast<size_t>(size))
    value = defaultValue ? defaultValue : "";
  return CopyCut(value, out, size);
}

int GetPrivateProfileIntWithin(const char* section, const char* key, int defaultValue, int lowest, int highest,
                               const char* file) {
  // "-2147483648" and a few letters of unit after it, as in "1024px".
  constexpr size_t kLongestNumber = 16;
  std::string value;
  if (!LookUp(section, key, file, &value) || value.empty() || value.size() > kLongestNumber) return defaultValue;
  errno = 0;
  const long long number = std::strtoll(value.c_str(), nullptr, 10);
  if (errno == ERANGE || number < lowest || number > highest) return defaultValue;
  return static_cast<int>(number);
}

int WritePrivateProfileString(const char* section, const char* key, const char* value,
                              const char* file) {
  if (!section || !key || !value || !file) return 0;
  std::string text;
  ReadWholeFile(file, &text);  // a missing file starts empty
  Line first = LineAt(text, 0);
  const char* lineEnd = first.end + 1 < first.next ? "\r\n" : "\n";

  Place place = Find(text, section, key);
  if (place.keyFound) {
    text.replace(place.valueStart, place.valueEnd - place.valueStart, value);
  } else {
    std::string keyLine = std::string(key) + "=" + value + lineEnd;
    if (place.sectionFound) {
      // A section ending the file without a line end gets one before the new key.
      if (place.insertAt == text.size() && !text.empty() && text.back() != '\n')
        keyLine = lineEnd + keyLine;
      text.insert(place.insertAt, keyLine);
    } else {
      if (!text.empty() && text.back() != '\n') text += lineEnd;
      text += "[" + std::string(section) + "]" + lineEnd + keyLine;
    }
  }

  FILE* f = SysOpenFile(file, "wb");
  if (!f) return 0;
  bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  ok = std::fclose(f) == 0 && ok;
  return ok ? 1 : 0;
}
