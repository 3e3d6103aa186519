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

// Sets key in section to value, creating the file, the section and the key as needed;
// every other line stays as it was. 1 on success, 0 on failure.
int WritePrivateProfileString(const char* section, const char* key, const char* value,
                              const char* file);
