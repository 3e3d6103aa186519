// A dialog box defined by a rules script: a title, texts and options that can be hidden.
#pragma once

#include <string>
#include <vector>

class Dialog {
 public:
  Dialog(int id, const char* title) : id(id), title(title ? title : "") {}

  int GetId() const { return id; }
  void AddText(const char* text) { texts.emplace_back(text ? text : ""); }
  void AddOption(const char* text) {
    options.emplace_back(text ? text : "");
    optionVisible.push_back(1);
  }
  // Sets option i's flag; nothing for an option that does not exist.
  void SetOptionVisible(int i, int v) {
    if (i >= 0 && i < GetOptionCount()) optionVisible[i] = v;
  }
  int GetOptionVisible(int i) const { return i >= 0 && i < GetOptionCount() ? optionVisible[i] : 0; }
  int VisibleOptionCount() const {
    int n = 0;
    for (int v : optionVisible) n += v != 0;
    return n;
  }
  int GetTextCount() const { return static_cast<int>(texts.size()); }
  int GetOptionCount() const { return static_cast<int>(options.size()); }
  std::string GetTitle() const { return title; }
  std::string GetText(int i) const { return i >= 0 && i < GetTextCount() ? texts[i] : std::string(); }
  std::string GetOption(int i) const { return i >= 0 && i < GetOptionCount() ? options[i] : std::string(); }

 private:
  int id;
  std::string title;
  std::vector<std::string> texts;
  std::vector<std::string> options;
  std::vector<int> optionVisible;
};
