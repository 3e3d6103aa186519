// The engine data folder: the prefix that texture loading and the model loader put before file
// names. It is kept as given (Windows-style "data\textures\"); files are opened through the
// system's file functions, which read every '\' as '/'.
#pragma once

#include <string>

void SetDataFolder(std::string folder);
const std::string& DataFolder();
