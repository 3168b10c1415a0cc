#pragma once
// Seeds of the game's file targets (GameFileSeeds.cpp), written through `save` (target, name,
// bytes).

#include <functional>
#include <string>

void WriteGameFileSeeds(const std::function<void(const char*, const std::string&, const std::string&)>& save);
