// Private-profile settings files (INI): "[section]" lines and "key=value" lines.
// Section and key names match without regard to ASCII case; names and values are
// trimmed of surrounding blanks; lines starting with ';' are comments.
// Files are opened through SysOpenFile, so "\" in their paths works.
#pragma once

// Copies the value of key in section into out (at most size - 1 characters and a NUL),
// or the default (null: empty) when the file, the section or the key is missing.
// Returns the number of characters copied.
int GetPrivateProfileString(const char* section, const char* key, const char* defaultValue,
                            char* out, int size, const char* file);

// The value's leading decimal integer (0 when it has no digits, clamped to the int range);
// the default when the file, the section or the key is missing or the value is empty.
int GetPrivateProfileInt(const char* section, const char* key, int defaultValue, const char* file);

// Settings a person may have mangled: a value that does not fit whole in out (more than
// size - 1 characters) reads as invalid, and the default is copied instead, as when the key is
// missing; a value cut short could name something else. Otherwise as GetPrivateProfileString.
int GetPrivateProfileWholeString(const char* section, const char* key, const char* defaultValue, char* out,
                                 int size, const char* file);

// The value's leading decimal integer when it lies in [lowest, highest]; the default when the
// file, the section or the key is missing, the value is empty or longer than any number of that
// range is written (blanks aside), or the number lies outside the range.
int GetPrivateProfileIntWithin(const char* section, const char* key, int defaultValue, int lowest, int highest,
                               const char* file);

// Sets key in section to value, creating the file, the section and the key as needed;
// every other line stays as it was. 1 on success, 0 on failure.
int WritePrivateProfileString(const char* section, const char* key, const char* value,
                              const char* file);
